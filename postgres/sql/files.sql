-- Data files in a folder of its own, changed under a session: new files
-- renamed in are the next transaction's, and a query's workers answer from
-- its leader's files or the query fails; places that are no UTF-8 come back
-- valid; VEKHIGH.DAT headers that are no date.
SET datestyle = ISO;
\getenv abs_srcdir PG_ABS_SRCDIR
\set shipped :abs_srcdir '/../data'
\set fixture :abs_srcdir '/../tests/vectors/fixture'
-- A scratch folder that the server, run as another user, can read.
\set scratch `mktemp -d`
\setenv VEK_SCRATCH :scratch
\setenv VEK_SHIPPED :shipped
\setenv VEK_FIXTURE :fixture
\! chmod 755 "$VEK_SCRATCH" && mkdir "$VEK_SCRATCH/swap" && cp "$VEK_SHIPPED"/VEK*.* "$VEK_SHIPPED"/FAKEVEKS.LST "$VEK_SCRATCH/swap/"
\set swap :scratch '/swap'

-- Texts whose answers differ between the shipped data and the fixture.
CREATE TABLE swap_input AS
SELECT format('%s-%s-%s', lpad(a::text, 3, '0'), lpad(g::text, 2, '0'), '6789') AS text
FROM generate_series(1, 160) a, generate_series(1, 99, 7) g;
-- How many are valid, counted by the leader alone, then by workers alone,
-- each query a transaction of its own.
\set counts 'SELECT count(*) FILTER (WHERE vek_valid(text)) AS by_the_leader FROM swap_input; SET force_parallel_mode = on; SET parallel_leader_participation = off; SELECT count(*) FILTER (WHERE vek_valid(text)) AS by_workers FROM swap_input; RESET force_parallel_mode; RESET parallel_leader_participation;'
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 4;
SET force_parallel_mode = on;
SET parallel_leader_participation = off;
EXPLAIN (COSTS OFF) SELECT count(*) FILTER (WHERE vek_valid(text)) FROM swap_input;
RESET force_parallel_mode;
RESET parallel_leader_participation;

SET vek.data_directory = :'swap';
:counts
-- The fixture's files renamed in, one by one, as a careful update does.
\! for f in VEKHIGH.DAT FAKEVEKS.LST VEKWHERE.LST VEKWHEN.DAT VEKDATES.DAT; do cp "$VEK_FIXTURE/$f" "$VEK_SCRATCH/swap/$f.new" && mv "$VEK_SCRATCH/swap/$f.new" "$VEK_SCRATCH/swap/$f"; done
-- The next transaction's leader and workers alike answer from them.
:counts
SELECT vek_data_date(), (vek_check('123-45-6789')).place;

-- Files renamed in during a transaction: its leader keeps the ones it
-- answers from, and a worker that finds others fails the query.
BEGIN;
SELECT vek_valid('123-45-6789');
\! for f in VEKHIGH.DAT FAKEVEKS.LST VEKWHERE.LST VEKWHEN.DAT VEKDATES.DAT; do cp "$VEK_SHIPPED/$f" "$VEK_SCRATCH/swap/$f.new" && mv "$VEK_SCRATCH/swap/$f.new" "$VEK_SCRATCH/swap/$f"; done
SELECT vek_valid('123-45-6789'), count(*) FILTER (WHERE vek_valid(text)) FROM swap_input;
SET LOCAL force_parallel_mode = on;
SET LOCAL parallel_leader_participation = off;
\set VERBOSITY terse
SELECT count(*) FILTER (WHERE vek_valid(text)) FROM swap_input;
\set VERBOSITY default
ROLLBACK;
-- The next transaction answers from the shipped files again, in each.
:counts
-- A file written over in place is another file too.
\! cp "$VEK_FIXTURE/VEKWHERE.LST" "$VEK_SCRATCH/swap/VEKWHERE.LST"
SELECT (vek_check('700-01-0001')).place;
-- Files refused now: an ERROR, not the old answers.
\! head -c 100 "$VEK_SHIPPED/VEKHIGH.DAT" >"$VEK_SCRATCH/swap/VEKHIGH.DAT.new" && mv "$VEK_SCRATCH/swap/VEKHIGH.DAT.new" "$VEK_SCRATCH/swap/VEKHIGH.DAT"
\set VERBOSITY sqlstate
SELECT vek_valid('001-08-1234');
\set VERBOSITY default
DROP TABLE swap_input;

-- A place as vekscan's rows show it: U+FFFD for each byte that starts no
-- character of UTF-8; valid text, which upper() and convert_to() take.
\! mkdir "$VEK_SCRATCH/places" && cp "$VEK_FIXTURE"/* "$VEK_SCRATCH/places/" && printf '001:003:New \377\376 Hamp\303\n004:007:Ma\342\202ine \355\240\200\n050:134:Nouveau \303\251 \360\237\230\200\n135:158:\300\257 \364\220\200\200\n700:728:Qu\303\251bec\n' >"$VEK_SCRATCH/places/VEKWHERE.LST"
\set places :scratch '/places'
SET vek.data_directory = :'places';
SELECT c.text, a.place, upper(a.place), octet_length(a.place), encode(convert_to(a.place, 'UTF8'), 'hex')
FROM (VALUES ('001-01-0001'), ('004-01-0001'), ('050-01-0001'), ('135-01-0001'), ('700-01-0001')) AS c(text),
     LATERAL vek_check(c.text) a;
-- In a LATIN1 database, in LATIN1; U+FFFD, which LATIN1 lacks, an ERROR.
\set regress_db :DBNAME
CREATE DATABASE regress_vek_latin1 TEMPLATE template0 ENCODING 'LATIN1' LOCALE 'C';
\c regress_vek_latin1
CREATE EXTENSION vek;
SET vek.data_directory = :'places';
SELECT octet_length(a.place), encode(convert_to(a.place, 'LATIN1'), 'hex') FROM vek_check('700-01-0001') a;
SELECT octet_length(a.place) FROM vek_check('001-01-0001') a;
\c :regress_db
DROP DATABASE regress_vek_latin1;

-- VEKHIGH.DAT's header as vek_data_date reads it: a date, or NULL.
SET datestyle = ISO;
\! n=0; for h in 20110624 20120229 20110229 20110230 20110431 20111301 20110000 '2011 6 2' +2011062 2011062x; do n=$((n+1)); d="$VEK_SCRATCH/header-$n"; mkdir "$d" && cp "$VEK_SHIPPED"/FAKEVEKS.LST "$VEK_SHIPPED"/VEKWHERE.LST "$VEK_SHIPPED"/VEKWHEN.DAT "$d/" && { printf '%s' "$h"; tail -c +9 "$VEK_SHIPPED/VEKHIGH.DAT"; } >"$d/VEKHIGH.DAT"; done
CREATE FUNCTION data_date_in(directory text) RETURNS date LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('vek.data_directory', directory, true);
  RETURN vek_data_date();
END $$;
SELECT h.header, data_date_in(:'scratch' || '/header-' || h.n) AS data_date
FROM (VALUES (1, '20110624'), (2, '20120229'), (3, '20110229'), (4, '20110230'), (5, '20110431'),
             (6, '20111301'), (7, '20110000'), (8, '2011 6 2'), (9, '+2011062'),
             (10, '2011062x')) AS h(n, header);
DROP FUNCTION data_date_in(text);
RESET vek.data_directory;
\! rm -rf "$VEK_SCRATCH"
