"""Opening data: each set vek refuses raises DataError with vek's message;
closing; the default data."""

from __future__ import annotations

import errno
import os
import pickle
import shutil
import struct
import subprocess
import sys
import threading
from pathlib import Path

import pytest

import vek

from conftest import TOP, VECTOR_SETS


def remove_high_groups(data: Path) -> None:
    (data / "VEKHIGH.DAT").unlink()


def damage_years(data: Path) -> None:
    # Area 123's groups to 45, which a number reaches, with a year of -1.
    (data / "VEKWHEN.DAT").write_bytes(struct.pack("<Hbbb", 123, 9, 36, 50)
                                       + struct.pack("<Hbbb", 123, 45, 98, -1))


def damage_dates(data: Path) -> None:
    dates = bytearray((data / "VEKDATES.DAT").read_bytes())
    dates[0:1] = b"X"
    (data / "VEKDATES.DAT").write_bytes(bytes(dates))


def remove_directory(data: Path) -> None:
    shutil.rmtree(data)


def years_as_a_folder(data: Path) -> None:
    (data / "VEKWHEN.DAT").unlink()
    (data / "VEKWHEN.DAT").mkdir()


def date_a_number_never_issued(data: Path) -> None:
    # Area 000 group 00 shown on the first list, after the header and the
    # 255 list dates.
    dates = bytearray((data / "VEKDATES.DAT").read_bytes())
    dates[12 + 4 * 255] = 0
    (data / "VEKDATES.DAT").write_bytes(bytes(dates))


# (damage, the file named, the reason, errno: None when no system call failed)
REFUSED = [
    (remove_directory, "VEKHIGH.DAT", "No such file or directory", errno.ENOENT),
    (remove_high_groups, "VEKHIGH.DAT", "No such file or directory", errno.ENOENT),
    (years_as_a_folder, "VEKWHEN.DAT", "Is a directory", errno.EISDIR),
    (damage_years, "VEKWHEN.DAT", "damaged record at offset 5", None),
    (damage_dates, "VEKDATES.DAT", "not a dating file of layout 1", None),
    # A ": " in the reason itself: the file is what comes before the first.
    (date_a_number_never_issued, "VEKDATES.DAT", "area 000 group 00: bad list index", None),
]


@pytest.mark.parametrize(("damage", "file", "reason", "code"), REFUSED,
                         ids=[damage.__name__ for damage, _, _, _ in REFUSED])
def test_refused_data_raises_data_error_with_vek_message(fixture_dir: Path, damage, file: str,
                                                         reason: str, code: int | None) -> None:
    vek.open(fixture_dir).close()
    damage(fixture_dir)
    with pytest.raises(vek.DataError) as raised:
        vek.open(fixture_dir)
    error = raised.value
    assert str(error) == f"{fixture_dir / file}: {reason}"
    # An OSError too, as a file that cannot be read is.
    assert isinstance(error, OSError)
    assert (error.errno, error.filename) == (code, str(fixture_dir / file))
    assert error.strerror == (None if code is None else reason)
    again = pickle.loads(pickle.dumps(error))
    assert (type(again), str(again), again.errno, again.filename) == (
        vek.DataError, str(error), code, error.filename)


# A place as vekscan's rows show it: U+FFFD for each byte that starts no
# character of UTF-8.
PLACES = [
    (b"New \xff\xfe Hamp\xc3", "New \ufffd\ufffd Hamp\ufffd"),
    (b"New \xe2\x82 Hampshire", "New \ufffd\ufffd Hampshire"),
    (b"\xed\xa0\x80 \xc0\xaf \xf4\x90\x80\x80", "\ufffd" * 3 + " " + "\ufffd" * 2 + " " + "\ufffd" * 4),
    ("Nouveau-Hampshire \u00e9\U0001F600".encode(), "Nouveau-Hampshire \u00e9\U0001F600"),
]


@pytest.mark.parametrize(("place", "shown"), PLACES)
def test_a_place_that_is_no_utf8_reads_as_vekscan_shows_it(engine: str, fixture_dir: Path, place: bytes,
                                                             shown: str) -> None:
    where = fixture_dir / "VEKWHERE.LST"
    where.write_bytes(where.read_bytes().replace(b"New Hampshire", place))
    with vek.open(fixture_dir) as data:
        assert data.check("001-08-1234").place == shown
        assert [a.place for a in data.check_all(["001-08-1234", "123-45-6789"])] == [shown, "New York"]


# A NUL anywhere ends the name libvek would be given: the folder before it
# would be read.
NAMES_WITH_NUL = [
    lambda d: f"{d}\0",
    lambda d: f"{d}\0/elsewhere",
    lambda d: f"\0{d}",
    lambda d: os.fsencode(f"{d}\0x"),
    lambda d: Path(f"{d}\0x"),
]


@pytest.mark.parametrize("name", NAMES_WITH_NUL)
def test_a_folder_name_with_a_nul_is_refused(fixture_dir: Path, name) -> None:
    with pytest.raises(ValueError, match="NUL"):
        vek.open(name(fixture_dir))


def test_data_has_its_date_and_closes(fixture_dir: Path) -> None:
    with vek.open(VECTOR_SETS["shipped.tsv"]) as data:
        assert data.date == "20110624"
        assert not data.closed
    assert data.closed
    with pytest.raises(ValueError, match="closed"):
        data.check("001-08-1234")
    with pytest.raises(ValueError, match="closed"):
        data.check_all(["001-08-1234"])
    # Each Data is its own: the fixture's places are not the shipped data's.
    shipped = vek.open(VECTOR_SETS["shipped.tsv"])
    with vek.open(fixture_dir) as fixture:
        assert fixture.date == "20100301"
        assert fixture.check("123-45-6789").place == "New York"
        assert shipped.check("123-45-6789").place is None


def test_default_data_is_opened_once_for_all_threads(monkeypatch: pytest.MonkeyPatch) -> None:
    # libvek finds data in the current directory by itself, for a package
    # without data of its own (not a wheel).
    monkeypatch.chdir(VECTOR_SETS["fixture.tsv"])
    monkeypatch.setattr(vek, "_default", None)
    monkeypatch.setattr(vek, "own_data", lambda: None)
    opened = []
    real_open = vek.open

    def counting_open(dir=None):
        opened.append(dir)
        return real_open(dir)

    monkeypatch.setattr(vek, "open", counting_open)
    start = threading.Barrier(8)
    answers = []

    def check() -> None:
        start.wait()
        answers.append(vek.check("123-45-6789"))

    threads = [threading.Thread(target=check) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert opened == [None]
    assert [a.place for a in answers] == ["New York"] * 8
    assert vek.check_all(["123-45-6789"]) == answers[:1]


def test_vek_works_without_pandas() -> None:
    # A fresh interpreter: checking many, and everything but check_column,
    # never imports pandas.
    code = ("import sys, vek\n"
            f"data = vek.open({str(VECTOR_SETS['shipped.tsv'])!r})\n"
            "assert data.check_all(['001-08-1234'])[0].verdict == 'valid'\n"
            "assert 'pandas' not in sys.modules\n")
    env = dict(os.environ, PYTHONPATH=str(Path(vek.__file__).parents[1]))
    subprocess.run([sys.executable, "-c", code], check=True, cwd=TOP, env=env)
