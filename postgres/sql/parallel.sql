-- A parallel plan gives the same answers: the vectors compared again with
-- every check in a worker, the leader taking no rows, on each set's data:
-- the workers answer from the data their server was started on.
\set session 'SET datestyle = ISO; SET force_parallel_mode = on; SET parallel_leader_participation = off; SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0; SET max_parallel_workers_per_gather = 4;'
:session
\getenv abs_srcdir PG_ABS_SRCDIR
\set vectors :abs_srcdir '/../tests/vectors/'
\set compare :abs_srcdir '/sql/vectors_compare.sql'
\set restart_on :abs_srcdir '/sql/restart_on.sql'

EXPLAIN (COSTS OFF) SELECT count(*) FROM vector_input WHERE vek_valid(text);
EXPLAIN (COSTS OFF) SELECT count(*) FROM vector_input WHERE vek_possible(text);

\set data :abs_srcdir '/../data'
\set set shipped
\i :compare
\set data :vectors 'fixture'
\set set fixture
\i :compare
\set data :vectors 'undated'
\set set undated
\i :compare
\set data :abs_srcdir '/../data'
\set session 'SET datestyle = ISO;'
\i :restart_on
