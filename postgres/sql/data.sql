-- vek.data_directory: the paths it takes and who may set it; the data sets
-- vek refuses, each an ERROR with vek's message after which the backend goes
-- on; answers that follow the setting.
SET datestyle = ISO;
\getenv abs_srcdir PG_ABS_SRCDIR
\getenv abs_builddir PG_ABS_BUILDDIR
\set shipped :abs_srcdir '/../data'
\set fixture :abs_srcdir '/../tests/vectors/fixture'
\set undated :abs_srcdir '/../tests/vectors/undated'
\set made :abs_builddir '/made'

-- The setting is the module's: it is there once the module is loaded.
LOAD 'vek';
-- The default is the installed data's folder, fixed at build time.
SELECT current_setting('vek.data_directory') ~ '^/.*/share/vek$' AS installed_data;

-- Only absolute paths: a relative one would be read from the cluster's folder.
SET vek.data_directory = 'data';
SET vek.data_directory = '';

-- Only a superuser sets it; anyone checks numbers.
SET vek.data_directory = :'shipped';
CREATE ROLE regress_vek_user;
SET ROLE regress_vek_user;
SET vek.data_directory = '/tmp';
SELECT vek_valid('001-08-1234');
RESET ROLE;
DROP ROLE regress_vek_user;

-- What opening the data in a directory gives: its refusal's SQLSTATE and
-- message, the directory's path shown as DIR.
CREATE FUNCTION opening(directory text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('vek.data_directory', directory, true);
  PERFORM vek_valid('001-08-1234');
  RETURN 'opened';
EXCEPTION WHEN OTHERS THEN
  RETURN SQLSTATE || ' ' || replace(SQLERRM, directory, 'DIR');
END $$;
SELECT c.name, opening(c.directory)
FROM (VALUES ('the shipped data', :'shipped'),
             ('the dated fixture', :'fixture'),
             ('the fixture without its dating file', :'undated'),
             ('a missing directory', :'made' || '/none'),
             ('a file, not a directory', :'shipped' || '/VEKHIGH.DAT'),
             ('no pocketbook list', :'made' || '/no-pocketbook-list'),
             ('a short high-group file', :'made' || '/short-high-group-file'),
             ('a dating file one byte long', :'made' || '/long-dating-file'),
             ('a dating file of other lists', :'made' || '/other-lists')) AS c(name, directory);

-- Refused at the top level, again on the next use, and the backend goes on
-- with the next data it is given.
SET vek.data_directory = :'shipped';
SELECT vek_valid('001-08-1234');
\set VERBOSITY sqlstate
\set short :made '/short-high-group-file'
SET vek.data_directory = :'short';
SELECT vek_valid('001-08-1234');
SELECT vek_valid('001-08-1234');
\set VERBOSITY default
SET vek.data_directory = :'fixture';
SELECT vek_valid('005-05-0006'), vek_data_date();

-- The answers follow the setting, whichever data was open before.
CREATE FUNCTION on_data(directory text, number text,
                        OUT answer vek_answer, OUT valid boolean, OUT data_date date)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('vek.data_directory', directory, true);
  answer := vek_check(number);
  valid := vek_valid(number);
  data_date := vek_data_date();
END $$;
SELECT c.name, (o.answer).verdict, (o.answer).reasons, (o.answer).place,
       (o.answer).first_year, (o.answer).today, (o.answer).issued_by, o.valid, o.data_date
FROM (VALUES ('the shipped data', :'shipped'),
             ('the dated fixture', :'fixture'),
             ('the fixture without its dating file', :'undated'),
             ('a high-group file whose header is no date', :'made' || '/header-not-a-date'),
             ('the shipped data again', :'shipped')) AS c(name, directory),
     LATERAL on_data(c.directory, '005-05-0006') o;
-- SET LOCAL, and its end.
SET vek.data_directory = :'shipped';
BEGIN;
SET LOCAL vek.data_directory = :'undated';
SELECT vek_today('001-08-1234');
ROLLBACK;
SELECT vek_today('001-08-1234');
