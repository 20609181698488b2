-- (vek_check(s)).field, planned as vek_check(s, field), that field alone,
-- and vek_check(column) in FROM as the subquery of such fields: every field
-- of every vector row as the whole answer gives it, on each set's data;
-- NULL in, NULL out; in FROM, on refused data, the refusal still; the
-- expression indexes, partial indexes and partition keys written with a
-- field still matched; views as written; and a C function of another
-- signature on the module's vek_check refused.
\getenv abs_srcdir PG_ABS_SRCDIR
\getenv abs_builddir PG_ABS_BUILDDIR
\set vectors :abs_srcdir '/../tests/vectors/'
\set restart_on :abs_srcdir '/sql/restart_on.sql'
\set session 'SET datestyle = ISO;'
:session

EXPLAIN (VERBOSE, COSTS OFF)
SELECT (vek_check(text)).verdict, (vek_check(text)).number, (vek_check(text)).issued_by
FROM vector_input;
-- In FROM, of a column: only the fields used are made.
EXPLAIN (VERBOSE, COSTS OFF)
SELECT a.verdict, a.today FROM vector_input, vek_check(text) AS a WHERE a.area = 1;
-- Not the whole answer, nor vek_check in FROM WITH ORDINALITY.
EXPLAIN (VERBOSE, COSTS OFF)
SELECT vek_check(text) AS whole, o.ordinality
FROM vector_input, vek_check(text) WITH ORDINALITY AS o;

-- Each field alone, and each of (vek_check(text)).*, against the vectors.
CREATE VIEW field_answer AS
SELECT w.set, w.line, w.answer AS want,
       ROW((vek_check(i.text)).verdict, (vek_check(i.text)).reasons, (vek_check(i.text)).area,
           (vek_check(i.text)).grp, (vek_check(i.text)).serial, (vek_check(i.text)).number,
           (vek_check(i.text)).place, (vek_check(i.text)).first_year,
           (vek_check(i.text)).last_year, (vek_check(i.text)).today,
           (vek_check(i.text)).issued_after, (vek_check(i.text)).issued_by)::vek_answer AS fields,
       ROW((vek_check(i.text)).*)::vek_answer AS star, a AS in_from
FROM vector_want w JOIN vector_input i USING (line), LATERAL vek_check(i.text) AS a;
\set compare 'SELECT :''set'' AS set, count(*) AS rows, count(*) FILTER (WHERE fields IS DISTINCT FROM want) AS fields_differ, count(*) FILTER (WHERE star IS DISTINCT FROM want) AS star_differs, count(*) FILTER (WHERE in_from IS DISTINCT FROM want) AS in_from_differs FROM field_answer WHERE set = :''set'';'
\set set shipped
:compare
\set data :vectors 'fixture'
\set set fixture
\i :restart_on
:compare
\set data :vectors 'undated'
\set set undated
\i :restart_on
:compare
\set data :abs_srcdir '/../data'
\i :restart_on
-- The view is kept as it was written.
SELECT pg_get_viewdef('field_answer') ~ '\(vek_check\(i\.text\)\)\.verdict' AS as_written;
DROP VIEW field_answer;

-- NULL in, NULL out, field by field; the whole answer NULL too.
SELECT t IS NULL AS given_null, (vek_check(t)).verdict, (vek_check(t)).reasons,
       (vek_check(t)).area, (vek_check(t)).today, (vek_check(t)).issued_by,
       vek_check(t) IS NULL AS whole_null, count(vek_check(t)) AS whole_counted
FROM (VALUES ('001-08-1234'), (NULL)) AS v(t) GROUP BY t ORDER BY t;
-- In FROM, NULL's row is kept, its fields NULL.
SELECT t IS NULL AS given_null, a.verdict, a.today, a IS NULL AS fields_null
FROM (VALUES ('001-08-1234'), (NULL)) AS v(t), vek_check(t) AS a ORDER BY t;

-- Refused data: in FROM too, an ERROR, though no field is used.
\set data :abs_builddir '/made/short-high-group-file'
\i :restart_on
\set VERBOSITY sqlstate
SELECT count(*) FROM (VALUES ('001-08-1234'), ('x')) AS v(t), vek_check(t) AS a;
SELECT count(*) FROM (VALUES ('001-08-1234'), ('x')) AS v(t), vek_check(t) AS a WHERE a.area = 1;
\set VERBOSITY default
\set data :abs_srcdir '/../data'
\i :restart_on

-- An expression index, a partial index and a partition key written with
-- a field: queries written the same way still use them, with the same rows.
CREATE TABLE person (id int, ssn text) PARTITION BY LIST (((vek_check(ssn)).verdict));
CREATE TABLE person_valid PARTITION OF person FOR VALUES IN ('valid');
CREATE TABLE person_other PARTITION OF person DEFAULT;
INSERT INTO person
SELECT k, format('%s-%s-%s', lpad((k % 1000)::text, 3, '0'), lpad((k % 97)::text, 2, '0'),
                 lpad((k % 9973)::text, 4, '0'))
FROM generate_series(1, 20000) k;
CREATE INDEX person_number ON person (((vek_check(ssn)).number));
CREATE INDEX person_issued ON person (id) WHERE (vek_check(ssn)).today = 'issued';
ANALYZE person;
\set queries 'SELECT count(*), sum(id) FROM person WHERE (vek_check(ssn)).number = ''001-01-0001''; SELECT count(*), sum(id) FROM person WHERE (vek_check(ssn)).today = ''issued'' AND id < 100; SELECT count(*), sum(id) FROM person WHERE (vek_check(ssn)).verdict = ''valid'';'
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM person WHERE (vek_check(ssn)).number = '001-01-0001';
EXPLAIN (COSTS OFF) SELECT id FROM person WHERE (vek_check(ssn)).today = 'issued' AND id < 100;
:queries
RESET enable_seqscan;
EXPLAIN (COSTS OFF) SELECT count(*) FROM person WHERE (vek_check(ssn)).verdict = 'valid';
SET enable_indexscan = off;
SET enable_bitmapscan = off;
SET enable_partition_pruning = off;
:queries
RESET enable_indexscan;
RESET enable_bitmapscan;
RESET enable_partition_pruning;
DROP TABLE person;

-- Only the planner calls vek_check with a field: a C function of another
-- signature on it is refused, not answered from.
CREATE FUNCTION other_check(text, int) RETURNS vek_answer
  AS '$libdir/vek', 'pg_vek_check' LANGUAGE C STRICT IMMUTABLE;
CREATE FUNCTION other_field(text, int) RETURNS text
  AS '$libdir/vek', 'pg_vek_check' LANGUAGE C STRICT IMMUTABLE;
SELECT other_check(t, 1) FROM (VALUES ('001-08-1234')) AS v(t);
SELECT other_field(t, 2) FROM (VALUES ('001-08-1234')) AS v(t);
SELECT other_field(t, 13) FROM (VALUES ('001-08-1234')) AS v(t);
SELECT other_field(t, 1) FROM (VALUES ('001-08-1234')) AS v(t);
DROP FUNCTION other_check(text, int);
DROP FUNCTION other_field(text, int);
