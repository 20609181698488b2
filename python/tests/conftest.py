"""What the tests share: the project's conformance vectors and the test
fixture's data, both in the source tree beside this package."""

from __future__ import annotations

import os
import shutil
from pathlib import Path

import pytest

import vek

TOP = Path(__file__).resolve().parents[2]
VECTORS = TOP / "tests" / "vectors"

#: Each file of vekscan's rows, with the data it was made on.
VECTOR_SETS = {
    "shipped.tsv": TOP / "data",
    "fixture.tsv": VECTORS / "fixture",
    "undated.tsv": VECTORS / "undated",
}


@pytest.fixture
def fixture_dir(tmp_path: Path) -> Path:
    """A scratch copy of the dated test fixture, to change."""
    copy = tmp_path / "data"
    shutil.copytree(VECTORS / "fixture", copy)
    return copy


@pytest.fixture(params=["built", "python"])
def engine(request: pytest.FixtureRequest, monkeypatch: pytest.MonkeyPatch) -> str:
    """The answers built by _vek, in C, and by the package's Python: the test
    runs with each."""
    if request.param == "python":
        monkeypatch.setattr(vek, "_built", None)
    elif vek._built is None:
        if os.environ.get("VEK_TEST_BUILT"):
            pytest.fail("_vek was built, but the package did not load it")
        pytest.skip("no _vek here: the package builds its answers in Python only")
    return request.param


@pytest.fixture
def vekscan() -> str:
    """The build's vekscan, which ctest names, to hold the package's rows to."""
    path = os.environ.get("VEK_TEST_VEKSCAN")
    if not path:
        pytest.skip("run by ctest, which names the build's vekscan")
    return path
