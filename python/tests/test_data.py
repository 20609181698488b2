"""Opening data: each set vek refuses raises DataError with vek's message;
closing; the default data."""

from __future__ import annotations

import os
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


REFUSED = [
    (remove_directory, "VEKHIGH.DAT", "No such file or directory"),
    (remove_high_groups, "VEKHIGH.DAT", "No such file or directory"),
    (damage_years, "VEKWHEN.DAT", "damaged record at offset 5"),
    (damage_dates, "VEKDATES.DAT", "not a dating file of layout 1"),
]


@pytest.mark.parametrize(("damage", "file", "reason"), REFUSED,
                         ids=[damage.__name__ for damage, _, _ in REFUSED])
def test_refused_data_raises_data_error_with_vek_message(fixture_dir: Path, damage, file: str,
                                                         reason: str) -> None:
    vek.open(fixture_dir).close()
    damage(fixture_dir)
    with pytest.raises(vek.DataError) as raised:
        vek.open(fixture_dir)
    assert str(raised.value) == f"{fixture_dir / file}: {reason}"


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
    # libvek finds data in the current directory by itself.
    monkeypatch.chdir(VECTOR_SETS["fixture.tsv"])
    monkeypatch.setattr(vek, "_default", None)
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
