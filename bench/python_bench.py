"""The Python package against python-stdnum's is_valid, in one process on
the same numbers: a loop of check, and check_all on the whole list, each
per number, with _vek and without it. Rounds alternate the three; the median of each is reported,
timed as timeit does (the garbage collector off) and again with it on: a
million answers are a million tracked tuples, which its passes walk, while
is_valid's booleans are not.

Then pandas: check_column on a Series of the same texts against
Series.str.match of the number's shape on it, and against check_column's
frame made from the answers in Python (DataFrame.from_records, as before
_vek wrote its columns), alternating, the median of each.

    python3 bench/python_bench.py NUMBERS DATA_DIR [ROUNDS]
"""

import gc
import statistics
import sys
import time

from stdnum.us import ssn

import vek


def main() -> None:
    numbers, data_dir = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with open(numbers, encoding="utf-8") as f:
        texts = f.read().splitlines()
    data = vek.open(data_dir)
    check, is_valid = data.check, ssn.is_valid
    built = vek._built

    def in_python(way):
        """way, with the answers built by the package's Python instead of _vek."""
        def run():
            vek._built = None
            try:
                return way()
            finally:
                vek._built = built
        return run

    ways = {
        "stdnum is_valid loop": lambda: [is_valid(text) for text in texts],
        "vek check loop": lambda: [check(text) for text in texts],
        "vek check_all": lambda: data.check_all(texts),
    }
    if built is not None:
        ways["vek check loop, without _vek"] = in_python(ways["vek check loop"])
        ways["vek check_all, without _vek"] = in_python(ways["vek check_all"])
    times = {(name, collector): [] for name in ways for collector in (False, True)}
    for _ in range(rounds):
        for collector in (False, True):
            for name, way in ways.items():
                gc.collect()
                if not collector:
                    gc.disable()
                start = time.perf_counter()
                result = way()
                elapsed = time.perf_counter() - start
                gc.enable()
                del result
                times[name, collector].append(elapsed)
    per = {key: statistics.median(t) / len(texts) * 1e9 for key, t in times.items()}
    print(f"Python {sys.version.split()[0]}, {len(texts)} numbers, median of {rounds} rounds, "
          f"libvek {vek.library_path}, _vek {'loaded' if built else 'not built'}:")
    print("  %-32s %16s %16s" % ("", "collector off", "collector on"))
    for name in ways:
        print("  %-32s %13.0f ns %13.0f ns" % (name, per[name, False], per[name, True]))
    for name, target in (("vek check loop", 2), ("vek check_all", 10),
                         ("vek check loop, without _vek", 2), ("vek check_all, without _vek", 10)):
        if name not in ways:
            continue
        off = per["stdnum is_valid loop", False] / per[name, False]
        on = per["stdnum is_valid loop", True] / per[name, True]
        print("  stdnum / %s: %.1f, %.1f with the collector on (target at least %d: %s)"
              % (name, off, on, target, "met" if off >= target else "MISSED"))

    column_bench(texts, data, rounds)


def column_bench(texts: list[str], data: "vek.Data", rounds: int) -> None:
    try:
        import pandas
    except ImportError:
        print("pandas: skipped, no pandas here")
        return
    series = pandas.Series(texts)
    ways = {
        "Series.str.match": lambda: series.str.match(r"\d{3}-\d{2}-\d{4}$"),
        "vek check_column": lambda: data.check_column(series),
        "vek check_column, from_records": lambda: data._frame_in_python(series),
    }
    times = {name: [] for name in ways}
    for _ in range(rounds):
        for name, way in ways.items():
            gc.collect()
            start = time.perf_counter()
            result = way()
            times[name].append(time.perf_counter() - start)
            del result
    ms = {name: statistics.median(t) * 1e3 for name, t in times.items()}
    print(f"pandas {pandas.__version__}, a Series of the {len(texts)} texts, median of {rounds} rounds:")
    for name in ways:
        print("  %-32s %10.0f ms" % (name, ms[name]))
    match = ms["Series.str.match"]
    for name in ("vek check_column", "vek check_column, from_records"):
        print("  %s / Series.str.match: %.2f%s" % (name, ms[name] / match, (
            " (target at most 2: %s)" % ("met" if ms[name] <= 2 * match else "MISSED")
            if name == "vek check_column" else "")))


if __name__ == "__main__":
    main()
