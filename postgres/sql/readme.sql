-- The SQL examples of postgres/README.md, and the short one of README.md's
-- section "In PostgreSQL", each document's in a database of its own on the
-- shipped data: psql prints what they show, or the differences are here.
\getenv abs_srcdir PG_ABS_SRCDIR
\set scratch `mktemp -d`
\setenv VEK_SCRATCH :scratch
CREATE DATABASE regress_vek_readme;
\echo postgres/README.md
\set compared `"$PG_ABS_SRCDIR/readme-examples" "$PG_ABS_SRCDIR/README.md" regress_vek_readme "$VEK_SCRATCH" 2>&1`
\echo :compared
DROP DATABASE regress_vek_readme;
CREATE DATABASE regress_vek_readme;
\echo README.md, In PostgreSQL
\set compared `"$PG_ABS_SRCDIR/readme-examples" "$PG_ABS_SRCDIR/../README.md" regress_vek_readme "$VEK_SCRATCH" "In PostgreSQL" 2>&1`
\echo :compared
DROP DATABASE regress_vek_readme;
\! rm -rf "$VEK_SCRATCH"
