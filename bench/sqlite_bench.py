"""vek.so in SQLite: count(*) over a table of ROWS numbers in mixed
spellings, WHERE vek_valid(ssn) against WHERE length(ssn) = 11 in the same
query shape, the two alternating, the median of RUNS runs each; in one
in-memory database, by Debian's python3 and libsqlite3.

    sqlite_bench.py MODULE DATA [ROWS] [RUNS] [--whole]

--whole times vek_check and vek_answers over the same rows too.
"""

import sqlite3
import statistics
import sys
import time

module, data = sys.argv[1], sys.argv[2]
numbers = [a for a in sys.argv[3:] if not a.startswith("--")]
rows = int(numbers[0]) if numbers else 10_000_000
runs = int(numbers[1]) if len(numbers) > 1 else 5

db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(module)
db.execute("SELECT vek_open(?)", (data,))
db.execute("""
CREATE TABLE numbers AS
WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < ?1 - 1),
  parts AS (SELECT n, printf('%03d', abs(random()) % 800) AS a,
                   printf('%02d', abs(random()) % 100) AS g,
                   printf('%04d', abs(random()) % 10000) AS s FROM k)
SELECT CASE n % 5 WHEN 0 THEN a || '-' || g || '-' || s WHEN 1 THEN a || g || s
                  WHEN 2 THEN a || ' ' || g || ' ' || s
                  WHEN 3 THEN ' ' || a || '-' || g || '-' || s || ' '
                  ELSE a || '/' || g || '/' || s END AS ssn
FROM parts""", (rows,))

queries = {"vek_valid": "SELECT count(*) FROM numbers WHERE vek_valid(ssn)",
           "length": "SELECT count(*) FROM numbers WHERE length(ssn) = 11"}
# The whole answer, for a figure beside them (no target): the JSON line, and
# the table read back from it.
whole = {"vek_check": "SELECT count(*) FROM numbers WHERE vek_check(ssn) IS NOT NULL",
         "vek_answers": "SELECT count(*) FROM numbers, vek_answers(ssn) WHERE verdict = 'valid'"}
if "--whole" in sys.argv:
    queries.update(whole)
times = {name: [] for name in queries}
counts = {}
for _ in range(runs):
    for name, sql in queries.items():
        started = time.perf_counter()
        counts[name] = db.execute(sql).fetchone()[0]
        times[name].append(time.perf_counter() - started)
medians = {name: statistics.median(t) * 1000 for name, t in times.items()}
print("the extension in SQLite %s: count(*) over %d numbers in mixed spellings, "
      "median of %d runs each:" % (sqlite3.sqlite_version, rows, runs))
for name, sql in queries.items():
    print("  %-40s %9.1f ms  %9d rows  %12.0f rows/s"
          % (sql.split("WHERE ")[1], medians[name], counts[name], rows / medians[name] * 1000))
ratio = medians["vek_valid"] / medians["length"]
print("  vek_valid / length: %.2f (target at most 2: %s)"
      % (ratio, "met" if ratio <= 2 else "MISSED"))
