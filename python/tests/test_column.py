"""check_column on the columns pandas makes of numbers read as numbers: an
integer is its nine digits with the leading zeros restored, whatever the
integer type; out of range, it is checked as its text; a missing value is
malformed; anything else is refused as check_all refuses it."""

from __future__ import annotations

import pytest

import vek

from conftest import VECTOR_SETS

pandas = pytest.importorskip("pandas")
numpy = pytest.importorskip("numpy")


@pytest.fixture(scope="module")
def data():
    with vek.open(VECTOR_SETS["shipped.tsv"]) as opened:
        yield opened


# (value, the text it is checked as)
INTEGERS = [
    (78051120, "078051120"),       # a pocketbook number, its zero lost to int64
    (1081234, "001081234"),        # two zeros
    (0, "000000000"),
    (12, "000000012"),
    (999999999, "999999999"),      # the last of nine digits
    (1000000000, "1000000000"),    # ten: as its text, too many digits
    (-5, "-5"),                    # below 0: as its text, too few
    (-123456789, "-123456789"),    # as its text, whose digits are nine
]


def same_answers(frame, texts: list) -> None:
    """The frame's answers are check_column's for those texts, every column
    but input alike."""
    columns = [name for name in frame.columns if name != "input"]
    with vek.open(VECTOR_SETS["shipped.tsv"]) as data:
        plain = data.check_column(pandas.Series(texts, index=frame.index, dtype=object))
    assert frame[columns].equals(plain[columns])


@pytest.mark.parametrize("dtype", ["int64", "int32", "uint64", "Int64", "object"])
def test_an_integer_column_is_checked_as_nine_digits(engine: str, data: vek.Data, dtype: str) -> None:
    values = [value for value, _ in INTEGERS]
    if dtype == "uint64":
        values = [value for value in values if value >= 0]
    column = pandas.Series(values, dtype=dtype, index=[f"r{k}" for k in range(len(values))])
    frame = data.check_column(column)
    texts = dict(INTEGERS)
    same_answers(frame, [texts[value] for value in values])
    # The input is the value itself.
    assert frame["input"].tolist() == column.tolist()
    assert frame.loc["r0", ["number", "today", "possible"]].tolist() == ["078-05-1120", "misused", False]


def test_a_float_column_of_whole_numbers_with_a_gap(engine: str, data: vek.Data) -> None:
    # pandas reads digits with a blank among them as float64: NaN where blank.
    column = pandas.Series([78051120.0, float("nan"), 1081234.0, numpy.float32(12), -5.0])
    frame = data.check_column(column)
    same_answers(frame, ["078051120", None, "001081234", "000000012", "-5"])
    assert frame["verdict"].tolist()[1] == "malformed" and frame["reasons"].tolist()[1] == "blank"


def test_missing_values_of_an_integer_column_are_malformed(data: vek.Data) -> None:
    frame = data.check_column(pandas.Series([1081234, None, pandas.NA], dtype="Int64"))
    assert frame["verdict"].tolist() == ["valid", "malformed", "malformed"]
    assert frame["reasons"].tolist() == ["", "blank", "blank"]


def test_a_mixed_column(data: vek.Data) -> None:
    column = pandas.Series(["001-08-1234", 78051120, numpy.int64(1081234), b"12", None,
                            numpy.uint16(7)], dtype=object)
    same_answers(data.check_column(column),
                 ["001-08-1234", "078051120", "001081234", b"12", None, "000000007"])


@pytest.mark.parametrize("value", [1.5, float("inf"), True, numpy.bool_(False), [1], 1j],
                         ids=lambda value: f"{type(value).__name__}-{value}")
def test_what_is_neither_text_nor_whole_number_is_refused(data: vek.Data, value: object) -> None:
    with pytest.raises(TypeError, match=type(value).__name__):
        data.check_column(pandas.Series(["001-08-1234", value], dtype=object))
