"""The package as cmake --install leaves it: imported from an unrelated
folder with only the prefix's Python folder on the path, it loads the
prefix's libvek, which finds the prefix's data by itself."""

from __future__ import annotations

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

# ctest installs the build into a scratch prefix first, and names it.
PREFIX = os.environ.get("VEK_TEST_PREFIX")
SITE = os.environ.get("VEK_TEST_SITE")


@pytest.mark.skipif(not (PREFIX and SITE), reason="run by ctest, after it installs the build")
def test_installed_package_imports_from_a_clean_folder(tmp_path: Path) -> None:
    package = Path(SITE) / "vek"
    assert sorted(path.name for path in package.iterdir()) == ["__init__.py", "__main__.py",
                                                              "_answers.py", "_find.py", "_library.py",
                                                              "_texts.py", "dask.py", "py.typed"]
    env = {name: value for name, value in os.environ.items()
           if name not in ("VEK_LIBRARY", "PYTHONPATH", "PYTHONHOME")}
    env["PYTHONPATH"] = SITE
    code = ("import json, vek\n"
            "answer = vek.check('001-08-1234')\n"
            "print(json.dumps([vek.__file__, vek.library_path, answer.verdict, answer.place,\n"
            "                  answer.today, vek.open().date, vek._built is not None]))\n")
    run = subprocess.run([sys.executable, "-s", "-c", code], cwd=tmp_path, env=env,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    file, library, verdict, place, today, date, built = json.loads(run.stdout)
    assert Path(file) == package / "__init__.py"
    assert Path(library).resolve() == (Path(PREFIX) / "lib" / "libvek.so.1").resolve()
    assert [verdict, place, today, date] == ["valid", "New Hampshire", "issued", "20110624"]
    # _vek, when the build made it, installed beside the package and loaded.
    assert built == bool(os.environ.get("VEK_TEST_BUILT"))
    # python3 -m vek, from there too.
    run = subprocess.run([sys.executable, "-s", "-m", "vek", "001-08-1234"], cwd=tmp_path, env=env,
                         capture_output=True)
    assert (run.returncode, run.stderr) == (0, b"")
    assert run.stdout.split(b"\n")[1].split(b"\t")[2:4] == [b"001-08-1234", b"valid"]
