-- Included by data: the server restarted on :data, then what its data
-- answers for 005-05-0006, or its refusal.
\i :restart_on
SELECT :'name' AS data, a.* FROM answers_on_data() a;
