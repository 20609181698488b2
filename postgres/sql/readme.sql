-- README's SQL examples for PostgreSQL, run in a database of their own on
-- the shipped data: psql prints what they show, or the differences are here.
\getenv abs_srcdir PG_ABS_SRCDIR
CREATE DATABASE regress_vek_readme;
\set scratch `mktemp -d`
\setenv VEK_SCRATCH :scratch
\set compared `"$PG_ABS_SRCDIR/readme-examples" "$PG_ABS_SRCDIR/../README.md" regress_vek_readme "$VEK_SCRATCH" 2>&1`
\echo :compared
\! rm -rf "$VEK_SCRATCH"
DROP DATABASE regress_vek_readme;
