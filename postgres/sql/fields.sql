-- Each field of vek_check's answer, with vek_valid, vek_today and
-- vek_possible beside it, for a table of cases on the shipped data; NULL,
-- empty text and a megabyte of text; what the functions are declared to
-- be, installed and updated from 1.0.
SET datestyle = ISO;

SELECT c.text, a.verdict, a.reasons, a.area, a.grp, a.serial, a.number,
       vek_valid(c.text) AS valid
FROM (VALUES ('001-08-1234'), ('001081234'), (' 001 08 1234 '), ('001/08/1234'),
             ('000-00-0000'), ('123-00-4567'), ('123-45-0000'), ('729-12-3456'),
             ('666-12-3456'), ('123-45-6789'), ('078-05-1120'), ('900-70-1234'),
             ('12-345-678'), ('1234567890'), ('abc'), ('')) AS c(text),
     LATERAL vek_check(c.text) a;

SELECT c.text, a.place, a.first_year, a.last_year, a.today, a.issued_after, a.issued_by,
       vek_today(c.text) AS today_alone, vek_possible(c.text) AS possible
FROM (VALUES ('001-08-1234'), ('586-12-3456'), ('718-18-0719'), ('729-12-3456'),
             ('666-12-3456'), ('123-45-6789'), ('078-05-1120'), ('900-70-1234'),
             ('773-01-0001'), ('987-65-4320'), ('987-65-4329'), ('000-12-3456'),
             ('abc')) AS c(text),
     LATERAL vek_check(c.text) a;

-- NULL in, NULL out.
SELECT vek_check(NULL) IS NULL AS check_null, vek_valid(NULL) IS NULL AS valid_null,
       vek_today(NULL) IS NULL AS today_null, vek_possible(NULL) IS NULL AS possible_null;

-- A megabyte of text, stored (so compressed, and read back whole).
CREATE TABLE megabyte (name text, text text);
INSERT INTO megabyte VALUES
  ('a number, then a megabyte of spaces', '001-08-1234' || repeat(' ', 1048576)),
  ('a megabyte of spaces, then a number', repeat(' ', 1048576) || '001-08-1234'),
  ('a number, then a megabyte of letters', '001-08-1234' || repeat('x', 1048576)),
  ('a megabyte of digits', repeat('1', 1048576));
SELECT name, length(text), (vek_check(text)).verdict, (vek_check(text)).number,
       vek_valid(text), vek_today(text), vek_possible(text)
FROM megabyte;
DROP TABLE megabyte;

SELECT vek_data_date();

SELECT p.oid::regprocedure AS function, pg_get_function_result(p.oid) AS result,
       p.provolatile, p.proparallel, p.proisstrict
FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.deptype = 'e'
WHERE d.refobjid = (SELECT oid FROM pg_extension WHERE extname = 'vek')
ORDER BY p.proname;

SELECT extversion FROM pg_extension WHERE extname = 'vek';
ALTER EXTENSION vek UPDATE;

-- 1.0, updated, has the functions of a fresh install.
\set regress_db :DBNAME
CREATE DATABASE regress_vek_update;
\c regress_vek_update
CREATE EXTENSION vek VERSION '1.0';
SELECT p.proname, p.provolatile FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.deptype = 'e'
WHERE d.refobjid = (SELECT oid FROM pg_extension WHERE extname = 'vek') ORDER BY p.proname;
ALTER EXTENSION vek UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'vek';
CREATE TEMP TABLE updated AS
SELECT p.oid::regprocedure::text AS function, pg_get_function_result(p.oid) AS result,
       p.provolatile, p.proparallel, p.proisstrict, p.prosrc
FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.deptype = 'e'
WHERE d.refobjid = (SELECT oid FROM pg_extension WHERE extname = 'vek');
DROP EXTENSION vek;
CREATE EXTENSION vek;
SELECT count(*) AS differ FROM (
  (SELECT * FROM updated EXCEPT
   SELECT p.oid::regprocedure::text, pg_get_function_result(p.oid), p.provolatile, p.proparallel,
          p.proisstrict, p.prosrc
   FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.deptype = 'e'
   WHERE d.refobjid = (SELECT oid FROM pg_extension WHERE extname = 'vek'))
  UNION ALL
  (SELECT p.oid::regprocedure::text, pg_get_function_result(p.oid), p.provolatile, p.proparallel,
          p.proisstrict, p.prosrc
   FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.deptype = 'e'
   WHERE d.refobjid = (SELECT oid FROM pg_extension WHERE extname = 'vek')
   EXCEPT SELECT * FROM updated)) AS d;
\c :regress_db
DROP DATABASE regress_vek_update;
