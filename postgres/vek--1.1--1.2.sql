-- vek 1.1 to 1.2: vek_find and vek_redact, finding numbers in a text.
\echo Use "ALTER EXTENSION vek UPDATE TO '1.2'" to load this file. \quit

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
