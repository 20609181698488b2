-- Included by vectors and parallel: set :set's rows against the answers on
-- the data in :data, read by a server started on it.
\i :restart_on
SELECT current_setting('vek.data_directory') = :'data' AS started_on_it;
SELECT :'set' AS set, count(*) AS rows,
       count(*) FILTER (WHERE got IS DISTINCT FROM want) AS differences,
       count(*) FILTER (WHERE valid IS DISTINCT FROM ((want).verdict = 'valid')) AS valid_differs,
       count(*) FILTER (WHERE today IS DISTINCT FROM (want).today) AS today_differs,
       count(*) FILTER (WHERE possible IS DISTINCT FROM want_possible) AS possible_differs
FROM vector_answer WHERE set = :'set';
SELECT line, text, want, got, want_possible, possible FROM vector_answer
WHERE set = :'set' AND (got IS DISTINCT FROM want OR valid IS DISTINCT FROM ((want).verdict = 'valid')
                        OR today IS DISTINCT FROM (want).today OR possible IS DISTINCT FROM want_possible)
ORDER BY line LIMIT 10;
