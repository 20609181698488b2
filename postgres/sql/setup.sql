-- README's steps that set vek.data_directory for every session, as written
-- there, in a fresh session that has not loaded the module; then a new
-- session answers from that folder. Only the folder's name is changed, to
-- a copy of the dated fixture the server can read.
\getenv abs_srcdir PG_ABS_SRCDIR
\set scratch `mktemp -d`
\set data :scratch '/data'
\setenv VEK_SCRATCH :scratch
\! chmod 755 "$VEK_SCRATCH" && mkdir "$VEK_SCRATCH/data" && cp "$PG_ABS_SRCDIR"/../tests/vectors/fixture/* "$VEK_SCRATCH/data/"
-- The README's fenced block that holds ALTER SYSTEM SET vek.data_directory.
\! awk '/^```/ { if (inside && block ~ /ALTER SYSTEM SET vek[.]data_directory/) printf "%s", block; inside = !inside; block = ""; next } inside { block = block $0 "\n" }' "$PG_ABS_SRCDIR/../README.md" | sed "s|'/srv/vek/data'|'$VEK_SCRATCH/data'|" >"$VEK_SCRATCH/steps.sql"
\set steps :scratch '/steps.sql'
\c
SELECT count(*) AS vek_modules_loaded FROM pg_settings WHERE name LIKE 'vek.%';
\set ECHO none
\i :steps
\set ECHO all
\c
SELECT current_setting('vek.data_directory') = :'data' AS set_for_new_sessions;
SET datestyle = ISO;
SELECT vek_data_date(), (vek_check('123-45-6789')).place;
ALTER SYSTEM RESET vek.data_directory;
SELECT pg_reload_conf();
\! rm -rf "$VEK_SCRATCH"
