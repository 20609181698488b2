"""What the tests share: the project's conformance vectors and the test
fixture's data, both in the source tree beside this package."""

from __future__ import annotations

import shutil
from pathlib import Path

import pytest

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
