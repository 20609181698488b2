"""The conformance vectors: for each text of tests/vectors/inputs.txt, on
each data set, every field of vekscan's row as the package's answer gives
it. A difference is a failure, never a reason to regenerate the rows."""

from __future__ import annotations

import datetime

import pytest

import vek

from conftest import VECTOR_SETS, VECTORS

COLUMNS = ["line", "input", "number", "verdict", "reasons", "area", "group", "serial", "place",
           "years", "today", "possible", "issued_after", "issued_by"]


def texts() -> list[bytes]:
    """inputs.txt's texts, one a line: only LF ends one."""
    lines = (VECTORS / "inputs.txt").read_bytes().split(b"\n")
    assert lines.pop() == b""
    return lines


def rows(name: str) -> list[list[str]]:
    lines = (VECTORS / name).read_bytes().decode("utf-8").split("\n")
    assert lines.pop() == ""
    assert lines[0].split("\t") == COLUMNS
    return [line.split("\t") for line in lines[1:]]


def tsv(text: str) -> str:
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")
            .replace("\n", "\\n"))


def date_text(date: datetime.date | None) -> str:
    return "" if date is None else date.isoformat()


def row_of(answer: vek.Answer) -> list[str]:
    """An answer in the columns of vekscan's row after line and input."""
    years = ""
    if answer.years is not None:
        first, last = answer.years
        years = str(first) if first == last else f"{first}-{last}"
    return [answer.number or "", answer.verdict, ",".join(answer.reasons), answer.area or "", answer.group or "",
            answer.serial or "", tsv(answer.place or ""), years, answer.today,
            {True: "yes", False: "no"}[answer.possible], date_text(answer.issued_after),
            date_text(answer.issued_by)]


def shown(text: bytes) -> str:
    """A text as vekscan's input column shows it: its first 256 bytes, then
    "..." when there were more."""
    return tsv(text[:256].decode("utf-8")) + ("..." if len(text) > 256 else "")


def check_each(data: vek.Data, given: list) -> list[vek.Answer]:
    return [data.check(text) for text in given]


WAYS = {"check": check_each, "check_all": vek.Data.check_all}


@pytest.mark.parametrize("kind", ["str", "bytes"])
@pytest.mark.parametrize("way", list(WAYS))
@pytest.mark.parametrize("name", list(VECTOR_SETS))
def test_answers_give_every_field_of_vekscan_rows(engine: str, name: str, way: str, kind: str) -> None:
    raw = texts()
    given = raw if kind == "bytes" else [text.decode("utf-8", "surrogateescape") for text in raw]
    want = rows(name)
    assert len(want) == len(raw)
    with vek.open(VECTOR_SETS[name]) as data:
        answers = WAYS[way](data, given)
    assert len(answers) == len(raw)
    differ = []
    for k, (text, row, answer) in enumerate(zip(raw, want, answers)):
        if row[:2] != [str(k + 1), shown(text)] or row_of(answer) != row[2:]:
            differ.append(f"row {row}: {answer}")
    assert not differ, f"{len(differ)} rows differ; the first:\n" + "\n".join(differ[:10])


@pytest.mark.parametrize("name", list(VECTOR_SETS))
def test_check_column_gives_vekscan_columns_with_the_index_kept(name: str) -> None:
    pandas = pytest.importorskip("pandas")
    import numpy
    raw = texts()
    want = rows(name)
    index = pandas.Index([1000 + k for k in range(len(raw))])
    column = pandas.Series([text.decode("utf-8") for text in raw], index=index)
    with vek.open(VECTOR_SETS[name]) as data:
        frame = data.check_column(column)
    assert list(frame.columns) == COLUMNS[1:]
    assert frame["possible"].dtype == bool
    assert frame.index.equals(index)
    assert frame["input"].tolist() == column.tolist()

    def cell(value: object) -> str:
        if value is None or value is pandas.NaT:
            return ""
        if isinstance(value, pandas.Timestamp):
            return value.date().isoformat()
        if isinstance(value, (bool, numpy.bool_)):
            return "yes" if value else "no"
        return tsv(value) if isinstance(value, str) else str(value)

    got = [[cell(value) for value in values] for values in
           frame[COLUMNS[2:]].itertuples(index=False, name=None)]
    differ = [f"{row}: {values}" for row, values in zip(want, got) if row[2:] != values]
    assert not differ, f"{len(differ)} rows differ; the first:\n" + "\n".join(differ[:10])


def test_check_column_checks_a_missing_value_as_an_empty_text() -> None:
    pandas = pytest.importorskip("pandas")
    with vek.open(VECTOR_SETS["shipped.tsv"]) as data:
        frame = data.check_column(pandas.Series(["001-08-1234", None, float("nan"), pandas.NA]))
    assert frame["verdict"].tolist() == ["valid", "malformed", "malformed", "malformed"]


@pytest.mark.parametrize("lone", ["\ud800", "\udbff", "\udc00", "\udfff"])
@pytest.mark.parametrize("name", list(VECTOR_SETS))
def test_a_lone_surrogate_answers_as_the_rows_of_its_u_fffd(engine: str, name: str, lone: str) -> None:
    # UTF-8 cannot hold a lone surrogate: inputs.txt holds the U+FFFD the
    # npm package writes for one, and so must the package answer it.
    lines = [(k, text.decode("utf-8")) for k, text in enumerate(texts()) if "\ufffd".encode() in text]
    assert len(lines) >= 2
    want = rows(name)
    given = [text.replace("\ufffd", lone) for _, text in lines]
    with vek.open(VECTOR_SETS[name]) as data:
        answers = data.check_all(given)
        assert answers == check_each(data, given)
    assert [row_of(answer) for answer in answers] == [want[k][2:] for k, _ in lines]
