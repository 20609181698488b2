-- Included: the server restarted with vek.data_directory = :'data', as
-- ALTER SYSTEM sets it, and a new session, which runs :session.
ALTER SYSTEM SET vek.data_directory = :'data';
\! "$VEK_RESTART"
\c
:session
