-- Data files in a folder of their own, changed under a running server: the
-- server answers from the files it read at start, in its leader and its
-- workers, in every session, until it is restarted; places that are no
-- UTF-8 come back valid; VEKHIGH.DAT headers that are no date.
\getenv abs_srcdir PG_ABS_SRCDIR
\set shipped :abs_srcdir '/../data'
\set fixture :abs_srcdir '/../tests/vectors/fixture'
\set restart_on :abs_srcdir '/sql/restart_on.sql'
\set session 'SET datestyle = ISO; SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0; SET max_parallel_workers_per_gather = 4;'
:session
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
-- How many are valid, counted by the leader alone, then by workers alone.
\set counts 'SELECT count(*) FILTER (WHERE vek_valid(text)) AS by_the_leader FROM swap_input; SET force_parallel_mode = on; SET parallel_leader_participation = off; SELECT count(*) FILTER (WHERE vek_valid(text)) AS by_workers FROM swap_input; RESET force_parallel_mode; RESET parallel_leader_participation;'
SET force_parallel_mode = on;
SET parallel_leader_participation = off;
EXPLAIN (COSTS OFF) SELECT count(*) FILTER (WHERE vek_valid(text)) FROM swap_input;
RESET force_parallel_mode;
RESET parallel_leader_participation;

\set data :swap
\i :restart_on
:counts
-- The fixture's files renamed in, one by one, as a careful update does:
-- a new session of the same server answers from the files it read at start.
\! for f in VEKHIGH.DAT FAKEVEKS.LST VEKWHERE.LST VEKWHEN.DAT VEKDATES.DAT; do cp "$VEK_FIXTURE/$f" "$VEK_SCRATCH/swap/$f.new" && mv "$VEK_SCRATCH/swap/$f.new" "$VEK_SCRATCH/swap/$f"; done
\c
:session
:counts
SELECT vek_data_date(), (vek_check('123-45-6789')).place;
-- Restarted, it answers from them, leader and workers alike.
\! "$VEK_RESTART"
\c
:session
:counts
SELECT vek_data_date(), (vek_check('123-45-6789')).place;
-- Files it would refuse, written in: the same answers until the restart,
-- an ERROR after it, never the old answers.
\! head -c 100 "$VEK_SHIPPED/VEKHIGH.DAT" >"$VEK_SCRATCH/swap/VEKHIGH.DAT"
\c
:session
SELECT vek_valid('123-45-6789');
\! "$VEK_RESTART"
\c
\set VERBOSITY sqlstate
SELECT vek_valid('123-45-6789');
\set VERBOSITY default
DROP TABLE swap_input;

-- A place as vekscan's rows show it: U+FFFD for each byte that starts no
-- character of UTF-8; valid text, which upper() and convert_to() take.
\! mkdir "$VEK_SCRATCH/places" && cp "$VEK_FIXTURE"/* "$VEK_SCRATCH/places/" && printf '001:003:New \377\376 Hamp\303\n004:007:Ma\342\202ine \355\240\200\n050:134:Nouveau \303\251 \360\237\230\200\n135:158:\300\257 \364\220\200\200\n700:728:Qu\303\251bec\n' >"$VEK_SCRATCH/places/VEKWHERE.LST"
\set data :scratch '/places'
\i :restart_on
SELECT c.text, a.place, upper(a.place), octet_length(a.place), encode(convert_to(a.place, 'UTF8'), 'hex')
FROM (VALUES ('001-01-0001'), ('004-01-0001'), ('050-01-0001'), ('135-01-0001'), ('700-01-0001')) AS c(text),
     LATERAL vek_check(c.text) a;
-- In a LATIN1 database, in LATIN1; U+FFFD, which LATIN1 lacks, an ERROR.
\set regress_db :DBNAME
CREATE DATABASE regress_vek_latin1 TEMPLATE template0 ENCODING 'LATIN1' LOCALE 'C';
\c regress_vek_latin1
CREATE EXTENSION vek;
SELECT octet_length(a.place), encode(convert_to(a.place, 'LATIN1'), 'hex') FROM vek_check('700-01-0001') a;
SELECT octet_length(a.place) FROM vek_check('001-01-0001') a;
\c :regress_db
DROP DATABASE regress_vek_latin1;

-- VEKHIGH.DAT's header as vek_data_date reads it: a date, or NULL.
\! n=0; for h in 20110624 20120229 20110229 20110230 20110431 20111301 20110000 '2011 6 2' +2011062 2011062x; do n=$((n+1)); d="$VEK_SCRATCH/header-$n"; mkdir "$d" && cp "$VEK_SHIPPED"/FAKEVEKS.LST "$VEK_SHIPPED"/VEKWHERE.LST "$VEK_SHIPPED"/VEKWHEN.DAT "$d/" && { printf '%s' "$h"; tail -c +9 "$VEK_SHIPPED/VEKHIGH.DAT"; } >"$d/VEKHIGH.DAT"; done
\set session 'SET datestyle = ISO;'
CREATE TABLE header_date (header text, data_date date);
\set header_case 'INSERT INTO header_date VALUES (:''header'', vek_data_date());'
\set data :scratch '/header-1'
\set header 20110624
\i :restart_on
:header_case
\set data :scratch '/header-2'
\set header 20120229
\i :restart_on
:header_case
\set data :scratch '/header-3'
\set header 20110229
\i :restart_on
:header_case
\set data :scratch '/header-4'
\set header 20110230
\i :restart_on
:header_case
\set data :scratch '/header-5'
\set header 20110431
\i :restart_on
:header_case
\set data :scratch '/header-6'
\set header 20111301
\i :restart_on
:header_case
\set data :scratch '/header-7'
\set header 20110000
\i :restart_on
:header_case
\set data :scratch '/header-8'
\set header '2011 6 2'
\i :restart_on
:header_case
\set data :scratch '/header-9'
\set header +2011062
\i :restart_on
:header_case
\set data :scratch '/header-10'
\set header 2011062x
\i :restart_on
:header_case
SELECT * FROM header_date;
DROP TABLE header_date;

-- The shipped data, for the suites that follow.
\set data :shipped
\i :restart_on
\! rm -rf "$VEK_SCRATCH"
