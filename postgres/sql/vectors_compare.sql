-- Included by vectors and parallel: set :set's rows against the answers on
-- the data in :data.
SET vek.data_directory = :'data';
SELECT :'set' AS set, count(*) AS rows,
       count(*) FILTER (WHERE got IS DISTINCT FROM want) AS differences,
       count(*) FILTER (WHERE valid IS DISTINCT FROM ((want).verdict = 'valid')) AS valid_differs,
       count(*) FILTER (WHERE today IS DISTINCT FROM (want).today) AS today_differs
FROM vector_answer WHERE set = :'set';
SELECT line, text, want, got FROM vector_answer
WHERE set = :'set' AND (got IS DISTINCT FROM want OR valid IS DISTINCT FROM ((want).verdict = 'valid')
                        OR today IS DISTINCT FROM (want).today)
ORDER BY line LIMIT 10;
