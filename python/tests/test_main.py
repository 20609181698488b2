"""python3 -m vek TEXT...: vekscan's header and rows for the texts, the
same bytes as vekscan's for them one a line, and its exit status: 0 when
every number can be a Social Security Number today, 1 when some cannot, 2
on trouble; a usage line when there is nothing to check."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest

import vek

from conftest import VECTOR_SETS, VECTORS
from test_vectors import texts

PACKAGE_DIR = str(Path(vek.__file__).parents[1])


def run_vek(*args: str | bytes, cwd: Path | None = None, stdout=subprocess.PIPE,
            python_only: bool = False) -> subprocess.CompletedProcess:
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([PACKAGE_DIR, env.get("PYTHONPATH", "")])
    if python_only:
        env["PYTHONPATH"] = PACKAGE_DIR  # no _vek on the path
    return subprocess.run([sys.executable, "-m", "vek", *args], cwd=cwd or VECTOR_SETS["shipped.tsv"],
                          env=env, stdout=stdout, stderr=subprocess.PIPE)


def run_vekscan(vekscan: str, given: list[bytes], *args: str) -> subprocess.CompletedProcess:
    return subprocess.run([vekscan, *args], input=b"".join(text + b"\n" for text in given),
                          capture_output=True)


@pytest.mark.parametrize("python_only", [False, True], ids=["built", "python"])
@pytest.mark.parametrize("name", list(VECTOR_SETS))
def test_rows_are_the_vectors_bytes(name: str, python_only: bool) -> None:
    # Every text of inputs.txt as an argument: its control characters, bytes
    # that are no UTF-8, texts longer than vekscan shows, an empty one.
    run = run_vek("-d", str(VECTOR_SETS[name]), "--", *texts(), python_only=python_only)
    assert run.stderr == b""
    assert run.stdout == (VECTORS / name).read_bytes()
    assert run.returncode == 1


# Texts a vectors' row may not have: a line that is all spaces, a DEL, a
# first text with a byte order mark's bytes later in it, a C1 control,
# 256 bytes exactly and one more.
EDGES = [b"   ", b"\x7f001081234", b"001\xef\xbb\xbf081234", b"\xc2\x85001-08-1234", b"\\t",
         b"9" * 256, b"9" * 257, b"\xe2\x82" + b"1" * 254 + b"\xe2\x82\xac", b"-"]


@pytest.mark.parametrize("name", list(VECTOR_SETS))
def test_rows_are_vekscan_bytes(vekscan: str, name: str) -> None:
    given = [b"001-08-1234", *EDGES, *texts()[:500]]
    folder = str(VECTOR_SETS[name])
    want = run_vekscan(vekscan, given, "-d", folder)
    run = run_vek("-d", folder, "--", *given)
    assert run.stdout == want.stdout
    assert (run.returncode, run.stderr) == (want.returncode, b"")


# Texts whose rows all say possible, or not: the status follows.
STATUS = [
    ([b"001-08-1234"], 0),
    ([b"001-08-1234", b"123-45-6789"], 0),   # assignable: not valid in 2011, possible today
    ([b"001-08-1234", b"078-05-1120"], 1),   # misused
    ([b"987-65-4320"], 1),
    ([b"12", b"001-08-1234"], 1),
]


@pytest.mark.parametrize(("given", "status"), STATUS)
def test_status_is_0_when_every_number_can_be_one_today(given: list[bytes], status: int) -> None:
    run = run_vek(*given)
    assert (run.returncode, run.stderr) == (status, b"")
    rows = run.stdout.decode().splitlines()[1:]
    assert all(row.split("\t")[11] == "yes" for row in rows) == (status == 0)


def test_status_is_vekscan_own(vekscan: str) -> None:
    # 123-45-6789 can be a number today, but was not valid in 2011.
    old = run_vekscan(vekscan, [b"123-45-6789"], "-q")
    if old.returncode == 1:
        pytest.skip("this vekscan's status still follows the 2011 verdict")
    for given, status in STATUS:
        assert run_vekscan(vekscan, given, "-q").returncode == status == run_vek(*given).returncode


def test_undated_data_counts_a_valid_number_as_possible() -> None:
    # Both unknown today, but only the first valid in 2011.
    folder = str(VECTOR_SETS["undated.tsv"])
    assert run_vek("-d", folder, "001-01-0002").returncode == 0
    assert run_vek("-d", folder, "001-01-0002", "005-05-0006").returncode == 1


USAGE = b"usage: python3 -m vek [-d DIR] TEXT...\n"

# (arguments, status, what standard error says first; standard output empty)
REFUSED = [
    ([], 2, USAGE),
    (["-x", "001-08-1234"], 2, b"vek: unknown option -x\n" + USAGE),
    (["001-08-1234", "--only"], 2, b"vek: unknown option --only\n" + USAGE),
    (["001-08-1234", "-d"], 2, b"vek: -d lacks its value\n" + USAGE),
    (["-d", "/nowhere", "001-08-1234"], 2, b"vek: /nowhere/VEKHIGH.DAT: No such file or directory\n"),
    (["-d", str(VECTOR_SETS["shipped.tsv"])], 2, USAGE),
    # No control character, nor a byte that is no UTF-8, reaches a message.
    ([b"-\x1b[31m\xff\xc2\x85", "001-08-1234"], 2, b"vek: unknown option -\\x1B[31m\\xFF\\xC2\\x85\n" + USAGE),
    (["-d", b"/no\x1bwhere\xff", "1"], 2, "vek: /no\\x1Bwhere\ufffd/VEKHIGH.DAT: No such file or directory\n".encode()),
]


@pytest.mark.parametrize(("args", "status", "said"), REFUSED)
def test_refused_runs_write_no_row(args: list[str | bytes], status: int, said: bytes) -> None:
    run = run_vek(*args)
    assert (run.returncode, run.stdout, run.stderr) == (status, b"", said)


@pytest.mark.parametrize("asked", ["-h", "--help"])
def test_help_goes_to_standard_output(asked: str) -> None:
    run = run_vek("001-08-1234", asked)
    assert (run.returncode, run.stderr) == (0, b"")
    assert run.stdout.startswith(USAGE) and b"-d DIR" in run.stdout


def test_after_double_dash_every_argument_is_a_text() -> None:
    run = run_vek("--", "-h", "--", "001-08-1234")
    assert run.returncode == 1
    assert [row.split(b"\t")[1] for row in run.stdout.splitlines()[1:]] == [b"-h", b"--", b"001-08-1234"]


def test_a_text_with_a_line_end_is_one_row() -> None:
    run = run_vek("001-08-1234\n12", "\r")
    assert [row.split(b"\t")[:2] for row in run.stdout.splitlines()[1:]] == [
        [b"1", b"001-08-1234\\n12"], [b"2", b"\\r"]]


def test_output_that_cannot_be_written_is_trouble() -> None:
    with open("/dev/full", "wb") as full:
        run = run_vek("001-08-1234", stdout=full)
    assert run.returncode == 2
    assert run.stderr == b"vek: standard output: No space left on device\n"


# (what is closed, status, standard error): as vekscan, whose rows cannot be
# written to a closed standard output, and whose messages are lost.
CLOSED = [
    (">&-", 2, b"vek: standard output: Bad file descriptor\n"),
    ("2>&-", 1, b""),
    ("<&- 2>&-", 1, b""),
]


@pytest.mark.parametrize(("closed", "status", "said"), CLOSED)
def test_closed_standard_descriptors(closed: str, status: int, said: bytes) -> None:
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([PACKAGE_DIR, os.environ.get("PYTHONPATH", "")]))
    run = subprocess.run(["sh", "-c", f'exec "$0" -m vek 001-08-1234 12 2>&1 {closed}', sys.executable],
                         cwd=VECTOR_SETS["shipped.tsv"], env=env, capture_output=True)
    assert run.returncode == status
    if closed == ">&-":
        assert run.stdout == said  # standard error, sent to the pipe that was standard output
    else:
        assert run.stdout.startswith(b"line\tinput\t") and run.stderr == said


def test_a_closed_pipe_ends_it_quietly_as_it_ends_vekscan() -> None:
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([PACKAGE_DIR, os.environ.get("PYTHONPATH", "")]))
    child = subprocess.Popen([sys.executable, "-m", "vek", *["001-08-1234"] * 20000],
                             cwd=VECTOR_SETS["shipped.tsv"], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    child.stdout.close()  # before it writes: its write finds no reader
    _, said = child.communicate(timeout=60)
    assert (child.returncode, said) == (-13, b"")
