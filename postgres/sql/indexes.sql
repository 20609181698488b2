-- What IMMUTABLE is for: an expression index that queries use, a partial
-- index, a generated column, a CHECK (vek_possible(ssn)) constraint, each
-- answering as the functions do; NULL passes the CHECK, as SQL's CHECK
-- lets it. Then the data changed and the server restarted: an index gives
-- its old answers until REINDEX.
\getenv abs_srcdir PG_ABS_SRCDIR
\set shipped :abs_srcdir '/../data'
\set fixture :abs_srcdir '/../tests/vectors/fixture'
\set restart_on :abs_srcdir '/sql/restart_on.sql'
\set session 'SET datestyle = ISO;'
:session

-- Numbers of every kind: every area, a few groups and serials.
CREATE TABLE person (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, ssn text,
                     today text GENERATED ALWAYS AS (vek_today(ssn)) STORED);
INSERT INTO person (ssn)
SELECT format('%s-%s-%s', lpad(a::text, 3, '0'), lpad(g::text, 2, '0'), lpad(s::text, 4, '0'))
FROM generate_series(0, 999) a, generate_series(0, 99, 33) g, (VALUES (0), (4320), (4329)) s(s);
INSERT INTO person (ssn) VALUES ('987-65-4320'), ('987-65-4329'), ('078-05-1120'), (NULL), ('12-345');
CREATE INDEX person_today ON person (vek_today(ssn));
CREATE INDEX person_cannot_be ON person (id) WHERE NOT vek_possible(ssn);
ANALYZE person;

-- Through the indexes, and without them: the same rows.
\set through 'SELECT count(*) AS rows, sum(id) AS ids FROM person WHERE vek_today(ssn) = ''misused''; SELECT count(*) AS rows, sum(id) AS ids FROM person WHERE vek_possible(ssn); SELECT count(*) AS rows, sum(id) AS ids FROM person WHERE NOT vek_possible(ssn);'
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM person WHERE vek_today(ssn) = 'misused';
EXPLAIN (COSTS OFF) SELECT id FROM person WHERE NOT vek_possible(ssn);
:through
SELECT ssn, today FROM person WHERE vek_today(ssn) = 'misused' ORDER BY id;
RESET enable_seqscan;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM person WHERE vek_today(ssn) = 'misused';
:through
RESET enable_indexscan;
RESET enable_bitmapscan;
-- The generated column is vek_today's answer.
SELECT count(*) FILTER (WHERE today IS DISTINCT FROM vek_today(ssn)) AS generated_differs,
       count(*) FILTER (WHERE today IS NULL) AS generated_null FROM person;

-- Only numbers that can be Social Security Numbers today, and NULL.
CREATE TABLE employee (name text, ssn text CHECK (vek_possible(ssn)));
INSERT INTO employee VALUES ('Fay', '000-12-3456');
CREATE FUNCTION hiring(name text, ssn text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO employee VALUES (name, ssn);
  RETURN 'taken';
EXCEPTION WHEN check_violation THEN
  RETURN 'refused';
END $$;
SELECT c.why, c.ssn, hiring(c.why, c.ssn)
FROM (VALUES ('assignable today', '773-01-0001'), ('issued', '001-08-1234'),
             ('issued, though not valid in 2011''s lists', '772-01-0001'),
             ('no such area', '000-12-3456'), ('no such group', '123-00-4567'),
             ('no such serial', '123-45-0000'), ('area 666', '666-12-3456'),
             ('misused, the first', '987-65-4320'), ('misused, the last', '987-65-4329'),
             ('the pocketbook number', '078-05-1120'), ('an ITIN', '900-70-1234'),
             ('too few digits', '12-345'), ('empty', ''), ('not given', NULL)) AS c(why, ssn);
SELECT name, ssn FROM employee ORDER BY name;
DROP FUNCTION hiring(text, text);
DROP TABLE employee;
DROP TABLE person;

-- An index built on the shipped data, the server restarted on the fixture,
-- where 123-45-6789 is valid: the index answers as the data it was built
-- on until REINDEX.
CREATE TABLE number (ssn text);
INSERT INTO number SELECT '123-45-6789' FROM generate_series(1, 1000);
INSERT INTO number SELECT '001-08-1234' FROM generate_series(1, 1000);
CREATE INDEX number_valid ON number (vek_valid(ssn));
ANALYZE number;
\set data :fixture
\i :restart_on
\set valid_rows 'SET enable_seqscan = off; SELECT count(*) AS through_the_index FROM number WHERE vek_valid(ssn); RESET enable_seqscan; SET enable_indexscan = off; SET enable_bitmapscan = off; SELECT count(*) AS without_it FROM number WHERE vek_valid(ssn); RESET enable_indexscan; RESET enable_bitmapscan;'
:valid_rows
REINDEX INDEX number_valid;
:valid_rows
\set data :shipped
\i :restart_on
REINDEX INDEX number_valid;
:valid_rows
DROP TABLE number;
