-- The data sets vek refuses at server start: each a WARNING in the
-- server's log, then an ERROR with vek's message at every call, after which
-- the backend goes on; the answers on each data set it takes. Anyone may
-- check numbers.
\getenv abs_srcdir PG_ABS_SRCDIR
\getenv abs_builddir PG_ABS_BUILDDIR
\set shipped :abs_srcdir '/../data'
\set fixture :abs_srcdir '/../tests/vectors/fixture'
\set undated :abs_srcdir '/../tests/vectors/undated'
\set made :abs_builddir '/made'
\set restart_on :abs_srcdir '/sql/restart_on.sql'
\set case :abs_srcdir '/sql/data_case.sql'
\set session 'SET datestyle = ISO;'
SET datestyle = ISO;

CREATE ROLE regress_vek_user;
SET ROLE regress_vek_user;
SELECT vek_valid('001-08-1234'), vek_possible('001-08-1234');
RESET ROLE;
DROP ROLE regress_vek_user;

-- What the data answers for 005-05-0006, or its refusal's SQLSTATE and
-- message, the directory's path shown as DIR.
CREATE FUNCTION answers_on_data(OUT refused text, OUT verdict text, OUT reasons text[],
  OUT place text, OUT first_year int, OUT today text, OUT possible boolean, OUT issued_by date,
  OUT valid boolean, OUT data_date date)
LANGUAGE plpgsql AS $$
DECLARE
  answer vek_answer;
BEGIN
  answer := vek_check('005-05-0006');
  verdict := answer.verdict; reasons := answer.reasons; place := answer.place;
  first_year := answer.first_year; today := answer.today; issued_by := answer.issued_by;
  possible := vek_possible('005-05-0006');
  valid := vek_valid('005-05-0006');
  data_date := vek_data_date();
EXCEPTION WHEN OTHERS THEN
  refused := SQLSTATE || ' ' || replace(SQLERRM, current_setting('vek.data_directory'), 'DIR');
END $$;

\set name 'the dated fixture'
\set data :fixture
\i :case
\set name 'the fixture without its dating file'
\set data :undated
\i :case
\set name 'a high-group file whose header is no date'
\set data :made '/header-not-a-date'
\i :case
\set name 'a missing directory'
\set data :made '/none'
\i :case
\set name 'a file, not a directory'
\set data :shipped '/VEKHIGH.DAT'
\i :case
\set name 'no pocketbook list'
\set data :made '/no-pocketbook-list'
\i :case
\set name 'a dating file one byte long'
\set data :made '/long-dating-file'
\i :case
\set name 'a dating file of other lists'
\set data :made '/other-lists'
\i :case
\set name 'a short high-group file'
\set data :made '/short-high-group-file'
\i :case
-- Refused at each call; the backend goes on.
\set VERBOSITY sqlstate
SELECT vek_valid('001-08-1234');
SELECT vek_possible('001-08-1234');
\set VERBOSITY default
SELECT 1 AS goes_on;
-- Each refusal was a warning in the server's log as it started.
\getenv server_log VEK_SERVER_LOG
SELECT replace(replace(m[1], :'made', 'MADE'), :'shipped', 'SHIPPED') AS logged
FROM regexp_matches(pg_read_file(:'server_log'), 'WARNING:  (vek cannot use its data: [^\n]*)', 'g') AS m;
-- The shipped data, for the suites that follow.
\set name 'the shipped data'
\set data :shipped
\i :case
