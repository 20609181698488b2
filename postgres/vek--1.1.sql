-- vek 1.1: libvek's answers as SQL functions.
\echo Use "CREATE EXTENSION vek" to load this file. \quit

-- vekscan's columns, with the fields as numbers and the dates as dates.
CREATE TYPE vek_answer AS (
  verdict text,         -- valid, not-valid or malformed
  reasons text[],       -- of area, group, serial, not-issued, pocketbook; empty when none failed;
                        -- when malformed, one of blank, too-few-digits, too-many-digits
  area int,             -- the fields, NULL when malformed
  grp int,
  serial int,
  number text,          -- ddd-dd-dddd, NULL when malformed
  place text,           -- where numbers of its area were issued, when vek tells
  first_year int,       -- the years numbers of its area and group were issued, when vek tells
  last_year int,
  today text,           -- malformed, impossible, misused, itin, issued, assignable or unknown
  issued_after date,    -- an issued number's group: first issued after this list's date
  issued_by date        -- and all of it issued by this one
);

-- IMMUTABLE, for indexes, generated columns and CHECK constraints: the data
-- is read once, at server start (vek.data_directory), for the server's life.
-- An index built on them is rebuilt (REINDEX) after the data is changed.
CREATE FUNCTION vek_check(text) RETURNS vek_answer
  AS 'MODULE_PATHNAME', 'pg_vek_check' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION vek_valid(text) RETURNS boolean
  AS 'MODULE_PATHNAME', 'pg_vek_valid' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION vek_today(text) RETURNS text
  AS 'MODULE_PATHNAME', 'pg_vek_today' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

-- Whether it can be a Social Security Number today: issued or assignable,
-- or (data without its dating file) valid. libvek's rule, as vekscan's.
CREATE FUNCTION vek_possible(text) RETURNS boolean
  AS 'MODULE_PATHNAME', 'pg_vek_possible' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

-- The date of the data's last SSA list; NULL when its header is no date.
CREATE FUNCTION vek_data_date() RETURNS date
  AS 'MODULE_PATHNAME', 'pg_vek_data_date' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;
