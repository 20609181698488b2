"""check_column's frame as _vek writes it, cell by cell into arrays made
once, is the frame the package's Python makes from the answers: the same
columns, dtypes, index and values, on every vector set, for every kind of
column, across the chunks libvek is given."""

from __future__ import annotations

import pytest

import vek

from conftest import VECTOR_SETS
from test_vectors import texts

pandas = pytest.importorskip("pandas")
numpy = pytest.importorskip("numpy")


@pytest.fixture(autouse=True)
def built() -> None:
    if vek._built is None or not hasattr(vek._built, "columns"):
        pytest.skip("no _vek here: check_column's frame is the package's Python's")


def both(data: vek.Data, column: "pandas.Series", monkeypatch: pytest.MonkeyPatch):
    """check_column's frame from _vek, then from the package's Python."""
    frame = data.check_column(column)
    with monkeypatch.context() as python:
        python.setattr(vek, "_built", None)
        return frame, data.check_column(column)


def assert_same(frame: "pandas.DataFrame", want: "pandas.DataFrame") -> None:
    assert list(frame.columns) == list(want.columns)
    assert frame.dtypes.tolist() == want.dtypes.tolist()
    assert frame.index.equals(want.index)
    pandas.testing.assert_frame_equal(frame, want, check_exact=True)
    # Cell by cell, None stays None (not NaN) and each text is a str; input
    # is the column itself, NaN and all.
    answers = [name for name in frame.columns if name != "input"]
    assert (frame[answers].astype(object).values.tolist()
            == want[answers].astype(object).values.tolist())


# A chunk of 7 texts: the cells of each chunk land at their own rows.
@pytest.mark.parametrize("chunk", [7, 1 << 16])
@pytest.mark.parametrize("name", list(VECTOR_SETS))
def test_the_vectors_frame_is_the_same_either_way(monkeypatch: pytest.MonkeyPatch, name: str,
                                                 chunk: int) -> None:
    monkeypatch.setattr(vek, "_CHUNK", chunk)
    column = pandas.Series([text.decode("utf-8") for text in texts()],
                           index=[f"t{k}" for k in range(len(texts()))])
    with vek.open(VECTOR_SETS[name]) as data:
        assert_same(*both(data, column, monkeypatch))


COLUMNS = {
    # Texts, some not ASCII, and a str subclass.
    "texts": pandas.Series(["001-08-1234", "\u00e9 078-05-1120", type("Str", (str,), {})("12"),
                            "", "987-65-4320"] * 3),
    # Texts with gaps, and bytes: each chunk of it the slow way, or the fast.
    "gaps": pandas.Series([None, "001-08-1234", float("nan"), b"078051120", pandas.NA, "12",
                           "123-45-6789", "002-02-0003"] * 2, dtype=object),
    "int64": pandas.Series([78051120, 1081234, 0, 999999999, 1000000000, -5] * 3),
    "float64": pandas.Series([78051120.0, float("nan"), 1081234.0, -5.0] * 3),
    "Int64": pandas.Series([1081234, None, 2020003] * 5, dtype="Int64"),
    "string": pandas.Series(["001-08-1234", None, "900-70-1234"] * 5, dtype="string"),
    "empty": pandas.Series([], dtype=object),
}


@pytest.mark.parametrize("chunk", [4, 1 << 16])
@pytest.mark.parametrize("kind", list(COLUMNS))
def test_each_kind_of_column_gives_the_same_frame(monkeypatch: pytest.MonkeyPatch, kind: str,
                                                 chunk: int) -> None:
    monkeypatch.setattr(vek, "_CHUNK", chunk)
    column = COLUMNS[kind]
    column = column.set_axis(pandas.RangeIndex(100, 100 + 2 * len(column), 2))
    with vek.open(VECTOR_SETS["shipped.tsv"]) as data:
        assert_same(*both(data, column, monkeypatch))

