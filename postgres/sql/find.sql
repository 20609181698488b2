-- vek_find and vek_redact held to the finding vectors of tests/vectors/find
-- on the shipped data: each text's finds (every candidate, in order, with
-- its line and byte offset) and its two redacted copies; vek_find's default
-- is the finds the copies hide. Zero differences, or a fault. Then
-- positions in characters, NULL, and what the functions are declared.
\getenv abs_srcdir PG_ABS_SRCDIR
\set finds :abs_srcdir '/../tests/vectors/find/'
\pset format unaligned
\pset tuples_only on
CREATE TABLE find_text (name text PRIMARY KEY, body text, redacted text, redacted_all text);
INSERT INTO find_text
SELECT left(f, -4), convert_from(pg_read_binary_file(:'finds' || f), 'UTF8'),
       convert_from(pg_read_binary_file(:'finds' || 'redacted/' || f), 'UTF8'),
       convert_from(pg_read_binary_file(:'finds' || 'redacted/' || left(f, -4) || '.all.txt'), 'UTF8')
FROM pg_ls_dir(:'finds') AS f WHERE f LIKE '%.txt';
-- The vectors' rows, after their header, in their order.
CREATE VIEW find_want AS
SELECT left(f, -4) AS name, t.n - 1 AS k, split_part(t.l, E'\t', 1)::int AS line,
       split_part(t.l, E'\t', 2)::int AS byte_offset, split_part(t.l, E'\t', 3) AS text,
       split_part(t.l, E'\t', 4) AS number, split_part(t.l, E'\t', 5) AS today,
       split_part(t.l, E'\t', 6) AS verdict, split_part(t.l, E'\t', 7) AS reasons,
       split_part(t.l, E'\t', 8)::int AS score, split_part(t.l, E'\t', 9) AS words
FROM pg_ls_dir(:'finds') AS f,
     string_to_table(convert_from(pg_read_binary_file(:'finds' || f), 'UTF8'), E'\n')
       WITH ORDINALITY AS t(l, n)
WHERE f LIKE '%.tsv' AND t.n > 1 AND t.l <> '';
-- vek_find's, the line and byte offset from the text before each: LF, CR LF
-- and a CR alone end a line.
CREATE VIEW find_got AS
SELECT t.name, f.k, 1 + length(b) - length(replace(b, E'\n', '')) + length(b) - length(replace(b, E'\r', ''))
         - (length(b) - length(replace(b, E'\r\n', ''))) / 2 AS line,
       octet_length(b) AS byte_offset, f.text, f.number, f.today, f.verdict,
       array_to_string(f.reasons, ',') AS reasons, f.score, array_to_string(f.words, ',') AS words
FROM find_text t, vek_find(t.body, true) WITH ORDINALITY AS f(position, text, number, today, verdict,
                                                                 reasons, score, words, taken, k),
     LATERAL (SELECT left(t.body, f.position - 1) AS b) AS before;
-- Each text: its finds wanted and got, the rows that differ, and whether
-- its copies are the vectors'.
SELECT t.name, (SELECT count(*) FROM find_want w WHERE w.name = t.name) AS want,
       (SELECT count(*) FROM find_got g WHERE g.name = t.name) AS got,
       (SELECT count(*) FROM ((SELECT * FROM find_want WHERE name = t.name
                               EXCEPT ALL SELECT * FROM find_got WHERE name = t.name)
                              UNION ALL
                              (SELECT * FROM find_got WHERE name = t.name
                               EXCEPT ALL SELECT * FROM find_want WHERE name = t.name)) AS d) AS differ,
       vek_redact(t.body) = t.redacted AS redacted, vek_redact(t.body, true) = t.redacted_all AS redacted_all
FROM find_text t ORDER BY t.name;
-- vek_find's default, and its taken, are the finds the copy hides.
SELECT t.name,
       (SELECT array_agg(f.position ORDER BY f.position) FROM vek_find(t.body) f) AS default_finds,
       (SELECT array_agg(f.position ORDER BY f.position) FROM vek_find(t.body, true) f WHERE f.taken) AS taken,
       (SELECT array_agg(f.position ORDER BY f.position) FROM vek_find(t.body, true) f
        WHERE substr(t.redacted_all, f.position, 1) <> substr(t.body, f.position, 1)) AS hidden
FROM find_text t ORDER BY t.name;
DROP VIEW find_got, find_want;
DROP TABLE find_text;

-- Positions count characters, as strpos does; the rest of the text stays.
SELECT position, text, score, words, taken FROM vek_find('é ü SSN 001-01-0002; tel 002-02-0003', true);
SELECT vek_redact('é ü SSN 001-01-0002; tel 002-02-0003'), vek_redact('€ 001 01 0002', true);
SELECT count(*) FROM vek_find(repeat('SSN 001-01-0002 ', 1000));
SELECT vek_redact(NULL) IS NULL, count(*) FROM vek_find(NULL);
SELECT count(*), vek_redact('') FROM vek_find('');
SELECT p.oid::regprocedure AS function, pg_get_function_result(p.oid) AS result,
       p.provolatile, p.proparallel, p.proisstrict, p.proretset
FROM pg_proc p WHERE p.proname IN ('vek_find', 'vek_redact') ORDER BY p.proname;
\pset tuples_only off
\pset format aligned
