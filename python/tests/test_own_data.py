"""A package that holds its own data (vek/data, as pip's wheel installs it)
opens that data by default, with no setting, whatever the current folder
holds; and pip's wheel, installed, is all the package needs: libvek from
_vek, the data from the package, the version from its dist-info."""

from __future__ import annotations

import importlib.metadata
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import vek

from conftest import TOP, VECTOR_SETS

# What a fresh interpreter says about its vek, started in a folder.
SAY = ("import json, vek\n"
       "data = vek.open()\n"
       "print(json.dumps([vek.own_data(), data.date, vek.check('123-45-6789').place,\n"
       "                  vek.check_all(['123-45-6789'])[0].place]))\n")


def with_own_data(tmp_path: Path, data: Path | None) -> Path:
    """A copy of the package with data's files in its vek/data (None: an
    empty vek/data), in a folder of its own to put on the path."""
    site = tmp_path / "site"
    shutil.copytree(Path(vek.__file__).parent, site / "vek",
                    ignore=shutil.ignore_patterns("__pycache__", "data"))
    if data is None:
        (site / "vek" / "data").mkdir()
    else:
        shutil.copytree(data, site / "vek" / "data")
    return site


def run_in(folder: Path, site: Path, *args: str) -> subprocess.CompletedProcess:
    env = dict(os.environ)
    # _vek, where the build made it, stays on the path after the copy.
    env["PYTHONPATH"] = os.pathsep.join([str(site), env.get("PYTHONPATH", "")])
    return subprocess.run([sys.executable, *args], cwd=folder, env=env, capture_output=True,
                          text=True)


def test_the_package_opens_its_own_data_before_the_current_folders(tmp_path: Path) -> None:
    # The fixture inside the package (123-45-6789 in New York there), the
    # shipped data in the current folder, which libvek's search takes first.
    site = with_own_data(tmp_path, VECTOR_SETS["fixture.tsv"])
    done = run_in(VECTOR_SETS["shipped.tsv"], site, "-c", SAY)
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout) == [str(site / "vek" / "data"), "20100301", "New York", "New York"]
    # python3 -m vek too; -d still names another folder.
    done = run_in(VECTOR_SETS["shipped.tsv"], site, "-m", "vek", "123-45-6789")
    assert done.stdout.splitlines()[1].split("\t")[2:4] == ["123-45-6789", "valid"], done.stderr
    done = run_in(tmp_path, site, "-m", "vek", "-d", str(VECTOR_SETS["shipped.tsv"]), "123-45-6789")
    assert done.stdout.splitlines()[1].split("\t")[2:4] == ["123-45-6789", "not-valid"], done.stderr


def test_without_data_of_its_own_libvek_finds_the_data(tmp_path: Path) -> None:
    # An empty vek/data is no data: libvek's search, the current folder first.
    site = with_own_data(tmp_path, None)
    done = run_in(VECTOR_SETS["fixture.tsv"], site, "-c", SAY)
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout) == [None, "20100301", "New York", "New York"]


@pytest.mark.skipif(not os.environ.get("VEK_TEST_WHEEL"), reason="run by check-wheel, on pip's wheel")
def test_the_installed_wheel_is_all_the_package_needs() -> None:
    import _vek

    assert _vek.LIBVEK_INSIDE == 1 and vek.library_path == _vek.__file__
    assert Path(_vek.__file__).parent == Path(vek.__file__).parents[1]
    own = Path(vek.own_data())
    assert own == Path(vek.__file__).parent / "data"
    names = sorted(path.name for path in own.iterdir())
    assert names == sorted(path.name for path in (TOP / "data").iterdir() if path.name != "CMakeLists.txt")
    for name in names:
        assert (own / name).read_bytes() == (TOP / "data" / name).read_bytes(), name
    assert importlib.metadata.version("vek") == vek.__version__
    with open("/proc/self/maps", encoding="utf-8") as maps:
        assert "libvek.so" not in maps.read()
