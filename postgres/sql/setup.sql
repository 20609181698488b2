-- postgres/README.md's set-up as written there: its postgresql.conf lines, a restart,
-- CREATE EXTENSION; only the folder's name is changed, to a copy of the
-- dated fixture the server can read. Before, the module refuses to load.
-- Then the setting is the server's: no session changes it. The suites
-- that follow run on the shipped data.
\getenv abs_srcdir PG_ABS_SRCDIR
\set shipped :abs_srcdir '/../data'
\set scratch `mktemp -d`
\set data :scratch '/data'
\setenv VEK_SCRATCH :scratch
\! chmod 755 "$VEK_SCRATCH" && mkdir "$VEK_SCRATCH/data" && cp "$PG_ABS_SRCDIR"/../tests/vectors/fixture/* "$VEK_SCRATCH/data/"

-- Loaded in a backend, its data could differ from another backend's.
LOAD 'vek';
CREATE EXTENSION vek;

-- postgres/README.md's fenced block that holds shared_preload_libraries = 'vek'.
SELECT current_setting('config_file') AS config_file \gset
\setenv VEK_CONFIG :config_file
\! awk '/^```/ { if (inside && block ~ /shared_preload_libraries = .vek./) printf "%s", block; inside = !inside; block = ""; next } inside { block = block $0 "\n" }' "$PG_ABS_SRCDIR/README.md" | sed "s|'/srv/vek/data'|'$VEK_SCRATCH/data'|" >>"$VEK_CONFIG"
\! "$VEK_RESTART"
\c
CREATE EXTENSION vek;
SELECT current_setting('vek.data_directory') = :'data' AS read_at_start;
SET datestyle = ISO;
SELECT vek_data_date(), (vek_check('123-45-6789')).place;
-- The default is the installed data's folder, fixed at build time.
SELECT boot_val ~ '^/.*/share/vek$' AS installed_data, context FROM pg_settings
WHERE name = 'vek.data_directory';

-- No session changes it, however it tries.
SET vek.data_directory = :'shipped';
BEGIN;
SET LOCAL vek.data_directory = :'shipped';
ROLLBACK;
SELECT set_config('vek.data_directory', :'shipped', false);
\set regress_db :DBNAME
ALTER DATABASE :"regress_db" SET vek.data_directory = :'shipped';
-- ALTER SYSTEM, for the next start, takes only absolute paths: a relative
-- one would be read from the cluster's folder.
ALTER SYSTEM SET vek.data_directory = 'data';
ALTER SYSTEM SET vek.data_directory = '';
-- Renamed or changed, the files are still the ones read at start.
\! mv "$VEK_SCRATCH/data" "$VEK_SCRATCH/gone"
\c
SET datestyle = ISO;
SELECT vek_data_date(), (vek_check('123-45-6789')).place;
\! rm -rf "$VEK_SCRATCH"

-- The shipped data, for the suites that follow.
\set restart_on :abs_srcdir '/sql/restart_on.sql'
\set data :shipped
\set session 'SET datestyle = ISO;'
\i :restart_on
SELECT current_setting('vek.data_directory') = :'shipped' AS on_shipped_data, vek_data_date();
