"""vek.dask on a real cluster: a scheduler and three workers started here on
127.0.0.1, eight CSV files read by dask.dataframe.read_csv, and the answers
held to vekscan's rows for the same files, row for row; each partition's to
the pandas check_column's, dtypes and all; each worker opening the data
once. The processes are stopped at the end, whatever the tests did."""

from __future__ import annotations

import ctypes
import json
import os
import random
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

import vek

from conftest import TOP, VECTORS, VECTOR_SETS

pandas = pytest.importorskip("pandas", reason="no pandas: vek.dask needs it")
dd = pytest.importorskip("dask.dataframe", reason="no Dask (Debian's python3-dask) to test vek.dask on")
distributed = pytest.importorskip("distributed", reason="no Dask cluster (Debian's python3-distributed)")
import dask  # noqa: E402

import vek.dask  # noqa: E402

# Debian's tornado, under distributed's client.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

HERE = Path(__file__).resolve().parent
WORKERS = 3
FILES = 8
# Small blocks: several partitions a file, spread over the workers.
BLOCK = 4000
SHIPPED = VECTOR_SETS["shipped.tsv"]


def python_path() -> str:
    """This tree's package, and these tests' module (for the functions sent
    to the workers), before what the tests were given (_vek's folder)."""
    given = os.environ.get("PYTHONPATH")
    return os.pathsep.join([str(TOP / "python"), str(HERE)] + ([given] if given else []))


def stop(process: subprocess.Popen) -> None:
    """Ends the process and whatever it started: its own session."""
    if process.poll() is None:
        for sent, wait in ((signal.SIGTERM, 20), (signal.SIGKILL, 20)):
            try:
                os.killpg(process.pid, sent)
            except ProcessLookupError:
                break
            try:
                process.wait(timeout=wait)
                break
            except subprocess.TimeoutExpired:
                continue
    else:
        try:  # a worker it may have left behind in its session
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass


def killed_with_us() -> None:
    """In a child, before it runs: killed when this process ends, should it
    be killed before it can stop the child (Linux's PR_SET_PDEATHSIG)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)


@pytest.fixture(scope="module")
def client(request: pytest.FixtureRequest, tmp_path_factory: pytest.TempPathFactory):
    """A client of a scheduler and three workers, each its own process. The
    workers check on vek's default data, which libvek finds in their
    current folder, the shipped data (as the doctests have it)."""
    where = tmp_path_factory.mktemp("cluster")
    env = dict(os.environ, PYTHONPATH=python_path(), PYTHONDONTWRITEBYTECODE="1")
    address_file = where / "scheduler.json"
    logs = []

    def start(name: str, *command: str) -> subprocess.Popen:
        log = open(where / f"{name}.log", "wb")
        logs.append(where / f"{name}.log")
        process = subprocess.Popen([sys.executable, "-m", *command], stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, env=env, cwd=SHIPPED,
                                   start_new_session=True, preexec_fn=killed_with_us)
        log.close()
        # At once: a start that fails later still stops this one.
        request.addfinalizer(lambda: stop(process))
        return process

    def said() -> str:
        return "".join(f"--- {log.name}\n{log.read_text(errors='replace')[-3000:]}" for log in logs)

    scheduler = start("scheduler", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                      "--port", "0", "--no-dashboard", "--scheduler-file", str(address_file))
    for k in range(WORKERS):
        start(f"worker{k}", "distributed.cli.dask_worker", "--scheduler-file", str(address_file),
              "--host", "127.0.0.1", "--nthreads", "2", "--no-nanny", "--no-dashboard",
              "--name", f"worker{k}", "--local-directory", str(where / f"worker{k}"),
              "--death-timeout", "60")
    deadline = time.monotonic() + 60
    while not address_file.exists():
        if scheduler.poll() is not None or time.monotonic() > deadline:
            pytest.fail(f"the scheduler did not start\n{said()}")
        time.sleep(0.1)
    time.sleep(0.2)  # the file is written whole, but give it its moment
    connected = distributed.Client(scheduler_file=str(address_file), timeout=60)
    request.addfinalizer(connected.close)
    try:
        connected.wait_for_workers(WORKERS, timeout=120)
    except Exception as error:  # noqa: BLE001 - what the workers said is the news
        pytest.fail(f"the workers did not start: {error}\n{said()}")
    return connected


# Birth dates for 001-08-1234 (issued after 2008-10-01, by 2010-08-02): the
# edges of each answer, and each form vekscan reads or does not.
BIRTHS = [
    "2008-10-01", "2008-09-30", "2010-08-02", "2010-08-03", "2009-06-01",
    "10/1/2008", "8/3/2010", "08/03/2010", "12/31/2007", "20100803", "20081001",
    "2011", "2008", "2010", " 2010-08-03 ", "\t2010-08-03\t", "2010-8-3", "2012-02-29",
    "2011-02-29", "13/01/2000", "0999-01-01", "1000-01-01", "9999-12-31", "", "unknown",
    "2010-08-03T00:00", "1/2/3/2000", "199001", "2010 08 03", "02/30/2009", "201008031",
]
NAMES = ["Grace Hopper", "Hopper, Grace", 'Ada "the Countess" Lovelace', "Alan Turing", ""]


def some_birth(pick: random.Random) -> str:
    day = pick.randrange(1920 * 365, 2015 * 365)
    date = pandas.Timestamp("1900-01-01") + pandas.Timedelta(days=day - 1900 * 365)
    form = pick.randrange(5)
    if form == 0:
        return f"{date.year:04d}-{date.month:02d}-{date.day:02d}"
    if form == 1:
        return f"{date.month}/{date.day}/{date.year}"
    if form == 2:
        return f"{date.month:02d}/{date.day:02d}/{date.year}"
    if form == 3:
        return f"{date.year:04d}{date.month:02d}{date.day:02d}"
    return str(date.year)


def quoted(field: str) -> str:
    return '"' + field.replace('"', '""') + '"' if any(c in field for c in ',"') else field


@pytest.fixture(scope="module")
def csv_files(tmp_path_factory: pytest.TempPathFactory) -> list[str]:
    """Eight CSV files: the vectors' inputs as the ssn field, birth dates of
    every form, names that need quotes, and a column of integers."""
    where = tmp_path_factory.mktemp("csv")
    inputs = (VECTORS / "inputs.txt").read_text(encoding="utf-8").split("\n")[:-1]
    pick = random.Random(31)
    rows = [("001-08-1234", born) for born in BIRTHS]
    rows += [("002-02-0003", born) for born in ("2004-09-01", "2006-05-01", "2006-05-02", "2005")]
    rows += [("001-01-0002", born) for born in ("2003-11-03", "2003-11-04", "1936", "2003-11-02")]
    rows += [(text, some_birth(pick) if pick.random() < 0.9 else pick.choice(BIRTHS)) for text in inputs]
    paths = []
    for k in range(FILES):
        path = where / f"staff-{k}.csv"
        lines = ["id,name,ssn,born,digits"]
        for n, (text, born) in enumerate(rows[k::FILES]):
            digits = pick.randrange(10**10) if n % 50 == 0 else pick.randrange(10**9)
            lines.append(",".join([str(k * 10000 + n), quoted(pick.choice(NAMES)), quoted(text),
                                   quoted(born), str(digits)]))
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")
        paths.append(str(path))
    return paths


def read_text(paths: list[str]):
    """The files with every field as its text, as vekscan reads them."""
    return dd.read_csv(paths, dtype=str, keep_default_na=False, blocksize=BLOCK)


def vekscan_rows(vekscan: str, paths: list[str], *options: str) -> list[dict]:
    run = subprocess.run([vekscan, "-d", str(SHIPPED), "-f", "jsonl", *options, *paths],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    assert run.returncode in (0, 1), run.stderr.decode(errors="replace")
    return [json.loads(line) for line in run.stdout.decode("utf-8").splitlines()]


def shown(text: str) -> str:
    """A text as vekscan's rows show it: the first 256 bytes, then "...".
    The frame keeps it whole."""
    raw = text.encode()
    return text if len(raw) <= 256 else raw[:256].decode("utf-8", "replace") + "..."


def json_of(row: dict, kept: list[str]) -> dict:
    """One row of check_frame's in vekscan's JSON form."""
    out: dict = {}
    if kept:
        out["record"] = {name: shown(row[name]) for name in kept}
    for name in ["input", *vek.Answer._fields, "before_birth"]:
        if name not in row:
            continue
        value = row[name]
        if name == "input":
            value = shown(value)
        elif name == "reasons":
            value = value.split(",") if value else []
        elif name in ("issued_after", "issued_by"):
            value = None if pandas.isna(value) else value.strftime("%Y-%m-%d")
        elif name == "before_birth":
            value = None if pandas.isna(value) else ("yes" if value else "no")
        out[name] = value
    return out


def same_rows(got: "pandas.DataFrame", want: list[dict], kept: list[str]) -> None:
    assert len(got) == len(want)
    for k, row in enumerate(got.to_dict("records")):
        ours = json_of(row, kept)
        # line and file say where a record was, which the frame's rows do not.
        theirs = {name: value for name, value in want[k].items() if name not in ("line", "file")}
        assert ours == theirs, f"row {k}"


@pytest.mark.parametrize("keep", [True, False], ids=["keep", "no-keep"])
def test_check_frame_gives_vekscan_rows_row_for_row(client, csv_files: list[str], vekscan: str,
                                                    keep: bool) -> None:
    frame = read_text(csv_files)
    # Several partitions a file, the index starting again in each.
    assert frame.npartitions >= 2 * FILES
    checked = vek.dask.check_frame(frame, "ssn", born="born", keep=keep)
    got = checked.compute()
    kept = list(frame.columns) if keep else []
    same_rows(got, vekscan_rows(vekscan, csv_files, "-c", "ssn", "--born", "born",
                                *(["--keep"] if keep else [])), kept)
    # What Dask was told each partition holds is what it holds.
    assert got.dtypes.to_dict() == checked.dtypes.to_dict()
    assert list(got.columns) == kept + ["input", *vek.Answer._fields, "before_birth"]
    assert str(got["before_birth"].dtype) == "boolean"
    # Each answer of before_birth is there, so the table above held each.
    assert set(got["before_birth"].astype(object).map(str)) == {"True", "False", "<NA>"}


def test_check_frame_without_born_gives_vekscan_rows(client, csv_files: list[str], vekscan: str) -> None:
    got = vek.dask.check_frame(read_text(csv_files), "ssn").compute()
    same_rows(got, vekscan_rows(vekscan, csv_files, "-c", "ssn"), [])
    assert "before_birth" not in got.columns


@pytest.mark.parametrize("column", ["ssn", "digits"])
def test_each_partition_is_the_pandas_check_column_of_it(client, csv_files: list[str],
                                                         column: str) -> None:
    # As pandas reads them: ssn text with NaN where empty, digits int64.
    frame = dd.read_csv(csv_files, blocksize=BLOCK)
    series = frame[column]
    checked = vek.dask.check_column(series)
    got = checked.compute()
    parts = dask.compute(*series.to_delayed())
    assert len(parts) == frame.npartitions >= 2 * FILES
    with vek.open(SHIPPED) as data:
        want = pandas.concat([data.check_column(part) for part in parts])
    pandas.testing.assert_frame_equal(got, want, check_exact=True)
    assert got.dtypes.to_dict() == checked.dtypes.to_dict() == want.dtypes.to_dict()
    assert str(got["input"].dtype) == ("int64" if column == "digits" else "object")
    assert got["input"].isna().any() == (column == "ssn")


def count_opens() -> None:
    """On a worker: vek.open counted from here on, the default data let go."""
    real = getattr(vek.open, "real", vek.open)
    opened = []

    def counted(*args, **kwargs):
        opened.append(args)
        return real(*args, **kwargs)

    counted.real, counted.opened = real, opened
    vek.open = counted
    vek._default = None


def opens() -> int:
    return len(getattr(vek.open, "opened", ()))


def uncount() -> None:
    vek.open = getattr(vek.open, "real", vek.open)


def test_each_worker_opens_the_data_once(client, csv_files: list[str]) -> None:
    client.run(count_opens)
    try:
        frame = read_text(csv_files)
        checked = vek.dask.check_frame(frame, "ssn", born="born", keep=["id"])
        # Twice over, all partitions spread over the workers.
        assert len(checked.compute()) == len(checked.compute()) > 0
        counts = client.run(opens)
    finally:
        client.run(uncount)
    assert len(counts) == WORKERS
    assert all(count <= 1 for count in counts.values()), counts
    assert sum(counts.values()) >= 1, counts


def test_a_birth_date_as_integer_or_timestamp_is_the_date_its_text_is(client) -> None:
    texts = ["2008-10-01", "2010-08-03", "2009-06-01", "2008-09-30", "2010-08-02", None] * 3
    local = pandas.DataFrame({
        "ssn": ["001-08-1234"] * 12 + ["123-45-6789"] * 6,
        "text": texts,
        "compact": [None if t is None else int(t.replace("-", "")) for t in texts],
        "stamp": pandas.to_datetime(texts),
        "year": [2011, 2008, None, 2009, 2010, 1990] * 3,
    })
    frame = dd.from_pandas(local, npartitions=3)
    by = {born: vek.dask.check_frame(frame, "ssn", born=born)["before_birth"].compute().tolist()
          for born in ("text", "compact", "stamp", "year")}
    na = pandas.NA
    want = [False, True, na, False, na, na] * 2 + [na] * 6
    assert by["text"] == by["compact"] == by["stamp"] == want
    assert by["year"] == [True, False, na, na, na, False] * 2 + [na] * 6
    assert str(local["compact"].dtype) == "float64"  # a gap: floats, read as whole numbers


def test_keep_names_the_columns_to_keep_in_its_order(client, csv_files: list[str]) -> None:
    frame = read_text(csv_files)
    got = vek.dask.check_frame(frame, "ssn", keep=["born", "id"]).compute()
    assert list(got.columns[:3]) == ["born", "id", "input"]
    whole = frame.compute()
    assert got["born"].tolist() == whole["born"].tolist()
    assert got["id"].tolist() == whole["id"].tolist()
    assert got["input"].tolist() == whole["ssn"].tolist()


MISTAKES = [
    # (call, error, what its message says)
    (lambda f: vek.dask.check_frame(f, "SSN"), ValueError,
     "column: no column named 'SSN'; the columns are: id, ssn, born, verdict"),
    (lambda f: vek.dask.check_frame(f, "ssn", born="dob"), ValueError, "born: no column named 'dob'"),
    (lambda f: vek.dask.check_frame(f, "ssn", keep=["id", "name"]), ValueError,
     "keep: no column named 'name'"),
    (lambda f: vek.dask.check_frame(f, "ssn", keep=True), ValueError,
     "kept column 'verdict' has the name of an answer's column"),
    (lambda f: vek.dask.check_frame(f, "ssn", keep=["id", "id"]), ValueError, "a column twice"),
    (lambda f: vek.dask.check_frame(f, "ssn", keep="id"), TypeError, "not one name"),
    (lambda f: vek.dask.check_frame(f.compute(), "ssn"), TypeError, "not DataFrame"),
    (lambda f: vek.dask.check_column(f["ssn"].compute()), TypeError, "vek.check_column takes a pandas one"),
]


@pytest.mark.parametrize("call, error, message", MISTAKES)
def test_a_mistake_is_an_error_on_the_client(call, error, message: str) -> None:
    local = pandas.DataFrame({"id": ["1"], "ssn": ["001-08-1234"], "born": ["1990"], "verdict": ["x"]})
    with dask.config.set(scheduler="sync"), pytest.raises(error, match=message.replace("(", r"\(")):
        call(dd.from_pandas(local, npartitions=1))
    # Fine without the clashing column.
    frame = dd.from_pandas(local.drop(columns="verdict"), npartitions=1)
    assert vek.dask.check_frame(frame, "ssn", keep=True).columns[0] == "id"


def test_importing_vek_or_vek_dask_imports_no_dask(tmp_path: Path) -> None:
    code = ("import sys, vek, vek.dask\n"
            "print(sorted(m for m in sys.modules if m.split('.')[0] in ('dask', 'distributed', 'pandas')))")
    run = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, stdout=subprocess.PIPE,
                         env=dict(os.environ, PYTHONPATH=python_path()), check=True)
    assert run.stdout == b"[]\n"
