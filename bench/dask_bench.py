"""vek.dask on one machine: numbers a second with one, two and four worker
processes of a local Dask cluster, against the pandas check_column in one
process, on the same CSV files of numbers in mixed spellings.

    dask_bench.py DATA_DIR [ROWS [ROUNDS]]

The workers check on vek's default data, found in DATA_DIR, their current
folder. Each figure is the best of ROUNDS runs (3 by default) after one
that opens the data on each worker; the answers are counted on the workers
(possible's sum), so that what is timed is reading and checking, not the
trip of every row to the client; one line shows that trip too.
"""

import os
import random
import sys
import tempfile
import time

import dask
import dask.dataframe as dd
import distributed
import pandas

import vek
import vek.dask

FILES = 16
FORMS = ("{:03d}-{:02d}-{:04d}", "{:03d}{:02d}{:04d}", "{:03d} {:02d} {:04d}", " {:03d}-{:02d}-{:04d} ")


def write_files(where: str, rows: int) -> list[str]:
    pick = random.Random(2026)
    paths = []
    for k in range(FILES):
        path = os.path.join(where, f"numbers-{k:02d}.csv")
        with open(path, "w", encoding="utf-8") as out:
            out.write("id,ssn,born\n")
            for n in range(k, rows, FILES):
                text = FORMS[n % len(FORMS)].format(pick.randrange(800), pick.randrange(100),
                                                    pick.randrange(10000))
                out.write(f"{n},{text},{1930 + n % 80}-0{1 + n % 9}-1{n % 10}\n")
        paths.append(path)
    return paths


def best(rounds: int, run) -> float:
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def read(paths: list[str]):
    return dd.read_csv(paths, dtype=str, keep_default_na=False, blocksize="16MB")


def main(argv: list[str]) -> int:
    data, rows = argv[1], int(argv[2]) if len(argv) > 2 else 2_000_000
    rounds = int(argv[3]) if len(argv) > 3 else 3
    os.chdir(data)  # the default data, for this process and the workers it starts
    with tempfile.TemporaryDirectory(prefix="vek-dask-bench-") as where:
        paths = write_files(where, rows)
        print(f"vek.dask on {os.cpu_count()} processors, {rows} numbers in {FILES} CSV files "
              f"(Dask {dask.__version__}, pandas {pandas.__version__}), best of {rounds}:")

        def line(what: str, seconds: float) -> None:
            print(f"  {what:<56} {rows / seconds:12.0f} numbers/s ({seconds:.2f} s)")

        whole = pandas.concat([pandas.read_csv(path, dtype=str, keep_default_na=False) for path in paths])
        vek.check_column(whole["ssn"][:1000])
        line("pandas check_column, one process, the column in memory",
             best(rounds, lambda: vek.check_column(whole["ssn"])))
        line("pandas read_csv then check_column, one process", best(rounds, lambda: pandas.concat(
            [vek.check_column(pandas.read_csv(path, dtype=str, keep_default_na=False)["ssn"])
             for path in paths])))
        plans = [(1, 1), (2, 1), (4, 1), (1, 4)]
        for workers, threads in plans:
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=threads,
                                          processes=True, dashboard_address=None,
                                          host="127.0.0.1") as cluster, \
                    distributed.Client(cluster) as client:
                client.wait_for_workers(workers)

                def counted(column=lambda frame: vek.dask.check_column(frame["ssn"])):
                    return int(column(read(paths))["possible"].sum().compute())

                counted()  # each worker opens the data
                name = f"{workers} worker{'s' if workers > 1 else ''}, {threads} thread{'s' if threads > 1 else ''} each"
                line(f"vek.dask check_column, {name}", best(rounds, counted))
                if (workers, threads) == (4, 1):
                    line(f"vek.dask check_frame with born, {name}", best(rounds, lambda: counted(
                        lambda frame: vek.dask.check_frame(frame, "ssn", born="born"))))
                    line(f"vek.dask check_column, every row to the client, {name}", best(
                        rounds, lambda: vek.dask.check_column(read(paths)["ssn"]).compute()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
