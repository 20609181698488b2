-- vek 1.0 to 1.1: the functions IMMUTABLE, now that the data is fixed for
-- the server's life; vek_possible.
\echo Use "ALTER EXTENSION vek UPDATE TO '1.1'" to load this file. \quit

ALTER FUNCTION vek_check(text) IMMUTABLE;
ALTER FUNCTION vek_valid(text) IMMUTABLE;
ALTER FUNCTION vek_today(text) IMMUTABLE;
ALTER FUNCTION vek_data_date() IMMUTABLE;

CREATE FUNCTION vek_possible(text) RETURNS boolean
  AS 'MODULE_PATHNAME', 'pg_vek_possible' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;
