-- The conformance vectors of tests/vectors: vekscan's rows for 4,003 texts
-- on the shipped data, the dated fixture and the fixture without its dating
-- file, loaded with COPY and compared with vek_check's answers field by
-- field, and with vek_valid's, vek_today's and vek_possible's, the server
-- restarted on each set's data. Zero differences, or a fault.
SET datestyle = ISO;
\getenv abs_srcdir PG_ABS_SRCDIR
\set vectors :abs_srcdir '/../tests/vectors/'
\set inputs :vectors 'inputs.txt'

-- The texts as they are, one a line: CSV with a delimiter and a quote that
-- no line holds, so that no byte of a line is taken for anything else.
CREATE TABLE vector_input (line int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, text text);
COPY vector_input (text) FROM :'inputs'
  WITH (FORMAT csv, DELIMITER E'\x1f', QUOTE E'\x1e', FORCE_NOT_NULL (text));

-- vekscan's rows: its TSV escapes are COPY's own.
CREATE TABLE vector_row (set text, line int, input text, number text, verdict text, reasons text,
  area text, grp text, serial text, place text, years text, today text, possible text,
  issued_after text, issued_by text, PRIMARY KEY (set, line));
CREATE TABLE rows_in (LIKE vector_row);
ALTER TABLE rows_in DROP COLUMN set;
\set rows :vectors 'shipped.tsv'
COPY rows_in FROM :'rows' WITH (FORMAT text, HEADER true);
INSERT INTO vector_row SELECT 'shipped', * FROM rows_in;
TRUNCATE rows_in;
\set rows :vectors 'fixture.tsv'
COPY rows_in FROM :'rows' WITH (FORMAT text, HEADER true);
INSERT INTO vector_row SELECT 'fixture', * FROM rows_in;
TRUNCATE rows_in;
\set rows :vectors 'undated.tsv'
COPY rows_in FROM :'rows' WITH (FORMAT text, HEADER true);
INSERT INTO vector_row SELECT 'undated', * FROM rows_in;
DROP TABLE rows_in;

-- Each row's fields as vek_check gives them: numbers for the digit fields,
-- the years' range split, the reasons an array, empty fields NULL.
CREATE VIEW vector_want AS
SELECT set, line, input,
       ROW(verdict, string_to_array(reasons, ','), NULLIF(area, '')::int,
           NULLIF(grp, '')::int, NULLIF(serial, '')::int,
           NULLIF(number, ''),
           NULLIF(place, ''), NULLIF(split_part(years, '-', 1), '')::int,
           NULLIF(coalesce(NULLIF(split_part(years, '-', 2), ''), split_part(years, '-', 1)), '')::int,
           today, NULLIF(issued_after, '')::date, NULLIF(issued_by, '')::date)::vek_answer AS answer,
       CASE possible WHEN 'yes' THEN true WHEN 'no' THEN false END AS possible
FROM vector_row;

-- Each row's answer on the data in use, beside what the row says.
CREATE VIEW vector_answer AS
SELECT w.set, w.line, i.text, w.answer AS want, vek_check(i.text) AS got,
       vek_valid(i.text) AS valid, vek_today(i.text) AS today,
       w.possible AS want_possible, vek_possible(i.text) AS possible
FROM vector_want w JOIN vector_input i USING (line);

-- Every row is of its line's text, as vekscan shows it: a longer text's
-- first 256 bytes, then "...".
SELECT w.set, count(*) AS rows,
       count(*) FILTER (WHERE octet_length(i.text) > 256) AS shown_cut,
       count(*) FILTER (WHERE convert_to(w.input, 'UTF8') <>
                              CASE WHEN octet_length(i.text) > 256
                                   THEN substring(convert_to(i.text, 'UTF8') FROM 1 FOR 256) || '...'::bytea
                                   ELSE convert_to(i.text, 'UTF8') END) AS other_text
FROM vector_want w JOIN vector_input i USING (line)
GROUP BY w.set ORDER BY w.set;

-- Every row says yes or no.
SELECT count(*) FILTER (WHERE possible IS NULL) AS possible_neither FROM vector_want;

\set compare :abs_srcdir '/sql/vectors_compare.sql'
\set restart_on :abs_srcdir '/sql/restart_on.sql'
\set session 'SET datestyle = ISO;'
\set data :abs_srcdir '/../data'
\set set shipped
\i :compare
\set data :vectors 'fixture'
\set set fixture
\i :compare
\set data :vectors 'undated'
\set set undated
\i :compare
-- The shipped data again, for the suites that follow.
\set data :abs_srcdir '/../data'
\i :restart_on
