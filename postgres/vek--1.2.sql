-- vek 1.2: libvek's answers as SQL functions.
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

-- A number found in a text: where (in characters, from 1, as strpos gives
-- it), as it stands, its digits as ddd-dd-dddd, vek's answer, the score of
-- the words before it and those words' rules, and whether it is taken for a
-- number (a score of 0 or more, and possible today).
CREATE TYPE vek_found AS (
  position int,
  text text,
  number text,
  today text,
  verdict text,
  reasons text[],
  score int,
  words text[],
  taken boolean
);

-- The numbers in a text, as vekfind finds them: those taken for numbers,
-- or with every, every candidate.
CREATE FUNCTION vek_find(text, every boolean DEFAULT false) RETURNS SETOF vek_found
  AS 'MODULE_PATHNAME', 'pg_vek_find' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;

-- The text with each number vek_find gives hidden in its own spelling,
-- ***-**-1234, or with all, all nine digits; every other character kept.
CREATE FUNCTION vek_redact(text, "all" boolean DEFAULT false) RETURNS text
  AS 'MODULE_PATHNAME', 'pg_vek_redact' LANGUAGE C STRICT IMMUTABLE PARALLEL SAFE;
