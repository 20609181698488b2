#!/usr/bin/env bash
# vekfind's speed, in one run beside its yardsticks: 1 GB of log-like text
# with few numbers, vekfind -q -s (one thread) against grep -c -E for
# ddd-dd-dddd, and against itself on all cores; then one number a line,
# vekfind -q -s -j 1 against vekscan -j 1 -q.
# The texts are made in a tmpfs and removed after. Median of RUNS runs each,
# taken in turn.
#
#   bench/find_speed.sh BUILD_DIR     (RUNS=3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
runs=${RUNS:-3}
work=$(mktemp -d "${TMPFS:-/dev/shm}/vekfind-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A 4 MiB block of log lines, a number in one line of 5000, repeated to 1 GiB.
/usr/bin/python3 - "$work/block" <<'PY'
import random, sys
r = random.Random(7)
out = []
size = 0
n = 0
while size < 4 * 1024 * 1024:
    n += 1
    stamp = "2026-%02d-%02dT%02d:%02d:%02d.%03dZ" % (r.randrange(1, 13), r.randrange(1, 29), r.randrange(24),
                                                   r.randrange(60), r.randrange(60), r.randrange(1000))
    tail = "ssn=%03d-%02d-%04d" % (r.randrange(1, 600), r.randrange(1, 99), r.randrange(1, 9999)) if n % 5000 == 0 \
        else "latency=%dms bytes=%d status=200 path=/api/v2/items/%d" % (r.randrange(900), r.randrange(10**6), r.randrange(10**5))
    line = "%s INFO pid=%d host=web-%02d request id=%08x %s\n" % (stamp, r.randrange(100, 99999), r.randrange(40), r.getrandbits(32), tail)
    out.append(line)
    size += len(line)
open(sys.argv[1], "w").write("".join(out))
PY
for _ in $(seq 256); do cat "$work/block"; done >"$work/log.txt"
rm "$work/block"
# One number a line, 20 million of them.
awk 'BEGIN { for (k = 0; k < 20000000; k++) printf "%03d-%02d-%04d\n", 1 + k % 665, 1 + k % 99, 1 + k % 9999 }' >"$work/numbers.txt"

# The median of RUNS runs of each command, taken in turn; prints seconds.
median() {
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
time_of() {
  local start end
  start=$(date +%s.%N)
  # Into a file, not /dev/null: grep takes /dev/null for -q and stops at the first match.
  "$@" >"$work/out" 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
compare() {
  local title=$1 size=$2 a_name=$3 b_name=$4
  shift 4
  local -a a b
  local split
  for ((split = 1; split <= $#; split++)); do [ "${!split}" = "--" ] && break; done
  a=("${@:1:split-1}")
  b=("${@:split+1}")
  : >"$work/a" && : >"$work/b"
  for _ in $(seq "$runs"); do
    time_of "${a[@]}" >>"$work/a"
    time_of "${b[@]}" >>"$work/b"
  done
  local ta tb
  ta=$(median <"$work/a")
  tb=$(median <"$work/b")
  echo "$title ($size):"
  printf '  %-34s %7.3f s  %7.0f MB/s\n' "$a_name" "$ta" "$(echo "$size_mb / $ta" | bc -l)"
  printf '  %-34s %7.3f s  %7.0f MB/s\n' "$b_name" "$tb" "$(echo "$size_mb / $tb" | bc -l)"
  printf '  %s / %s: %.2f\n' "${a_name%% *}" "${b_name%% *}" "$(echo "$ta / $tb" | bc -l)"
}
size_mb=$(($(wc -c <"$work/log.txt") / 1000000))
echo "vekfind's count of finds: $("$build/vekfind" -d data -q -s "$work/log.txt" 2>&1 | tail -1)"
echo "grep's count of lines: $(grep -c -E '[0-9]{3}-[0-9]{2}-[0-9]{4}' "$work/log.txt")"
compare "log-like text, few numbers" "${size_mb} MB" "vekfind -q -s (one thread)" "grep -c -E ddd-dd-dddd" \
  "$build/vekfind" -d data -q -s -j 1 "$work/log.txt" -- grep -c -E '[0-9]{3}-[0-9]{2}-[0-9]{4}' "$work/log.txt"
compare "log-like text, few numbers" "${size_mb} MB" "vekfind -q -s (all cores)" "vekfind -q -s -j 1" \
  "$build/vekfind" -d data -q -s "$work/log.txt" -- "$build/vekfind" -d data -q -s -j 1 "$work/log.txt"
size_mb=$(($(wc -c <"$work/numbers.txt") / 1000000))
compare "one number a line, 20 million" "${size_mb} MB" "vekfind -q -s (one thread)" "vekscan -j 1 -q" \
  "$build/vekfind" -d data -q -s -j 1 "$work/numbers.txt" -- "$build/vekscan" -d data -j 1 -q "$work/numbers.txt"
