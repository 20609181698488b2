"""vek.find and vek.redact held to the finding vectors of tests/vectors/find:
each text's finds (every candidate, on the shipped data) and its redacted
copies. A difference is a failure, never a reason to regenerate them."""

from __future__ import annotations

import doctest

import pytest

import vek
from vek import _find

from conftest import VECTOR_SETS, VECTORS

FINDS = VECTORS / "find"
NAMES = sorted(path.stem for path in FINDS.glob("*.txt"))
COLUMNS = ["line", "offset", "text", "number", "today", "verdict", "reasons", "score", "words"]


@pytest.fixture(scope="module")
def data() -> vek.Data:
    with vek.open(VECTOR_SETS["shipped.tsv"]) as opened:
        yield opened


def line_at(text: bytes, offset: int) -> int:
    """The rows' line: LF, CR LF and a CR alone end one."""
    before = text[:offset]
    return 1 + before.count(b"\n") + before.count(b"\r") - before.count(b"\r\n")


def rows(raw: bytes, finds: list[vek.Find], offset_of) -> str:
    out = ["\t".join(COLUMNS)]
    for f in finds:
        at = offset_of(f.offset)
        out.append("\t".join([str(line_at(raw, at)), str(at), f.text, f.number, f.answer.today,
                              f.answer.verdict, ",".join(f.answer.reasons), str(f.score),
                              ",".join(f.words)]))
    return "\n".join(out) + "\n"


@pytest.mark.parametrize("name", NAMES)
def test_find_gives_each_texts_finds_in_bytes_and_in_characters(data: vek.Data, name: str) -> None:
    raw = (FINDS / f"{name}.txt").read_bytes()
    want = (FINDS / f"{name}.tsv").read_text("utf-8")
    assert rows(raw, vek.find(raw, every=True, data=data), int) == want
    # A str's offsets are of its characters: the vectors' are of bytes.
    text = raw.decode("utf-8")
    finds = vek.find(text, every=True, data=data)
    assert rows(raw, finds, lambda offset: len(text[:offset].encode())) == want
    for f in finds:
        assert text[f.offset:f.offset + len(f.text)] == f.text


@pytest.mark.parametrize("name", NAMES)
def test_redact_gives_each_texts_redacted_copies(data: vek.Data, name: str) -> None:
    raw = (FINDS / f"{name}.txt").read_bytes()
    for kind, all in (("", False), (".all", True)):
        want = (FINDS / "redacted" / f"{name}{kind}.txt").read_bytes()
        assert vek.redact(raw, all=all, data=data) == want, kind
        assert vek.redact(raw.decode("utf-8"), all=all, data=data) == want.decode("utf-8"), kind


@pytest.mark.parametrize("name", NAMES)
def test_find_gives_by_default_what_redact_replaces(data: vek.Data, name: str) -> None:
    raw = (FINDS / f"{name}.txt").read_bytes()
    copy = (FINDS / "redacted" / f"{name}.all.txt").read_bytes()
    every = vek.find(raw, every=True, data=data)
    hidden = [f for f in every if copy[f.offset:f.offset + len(f.text)] != raw[f.offset:f.offset + len(f.text)]]
    assert vek.find(raw, data=data) == hidden
    assert [f for f in every if f.taken] == hidden


# Texts whose characters are not their bytes: each find's offset in the
# str, and the str redacted.
OFFSET_CASES = [
    ("\u00e9 001-01-0002", [2], "\u00e9 ***-**-0002"),
    ("\U0001f600 001-01-0002 \u20ac 001010002", [2, 16], "\U0001f600 ***-**-0002 \u20ac *****0002"),
    ("\udcff 001-01-0002", [2], "\udcff ***-**-0002"),  # surrogateescape's byte: one byte
    ("\ud800 001-01-0002", [2], "\ud800 ***-**-0002"),  # a lone surrogate: U+FFFD's three
    ("\ud83d\ude00 001-01-0002", [3], "\ud83d\ude00 ***-**-0002"),  # a pair: four bytes
    ("\udcc3\udca9 001 01 0002 x", [3], "\udcc3\udca9 *** ** 0002 x"),  # two bytes that make \u00e9
]


@pytest.mark.parametrize("text, offsets, redacted", OFFSET_CASES)
def test_a_strs_offsets_are_of_its_characters(data: vek.Data, text: str, offsets: list[int],
                                              redacted: str) -> None:
    finds = vek.find(text, data=data)
    assert [f.offset for f in finds] == offsets
    for f in finds:
        assert text[f.offset:f.offset + len(f.text)] == f.text
    assert vek.redact(text, data=data) == redacted


def test_a_str_keeps_its_other_characters_as_they_are(data: vek.Data) -> None:
    text = "\udcc3\udca9 \ud800 SSN 001-01-0002 \U0001f600 end"
    assert vek.redact(text, data=data) == "\udcc3\udca9 \ud800 SSN ***-**-0002 \U0001f600 end"
    assert vek.redact("no number here", data=data) == "no number here"
    assert vek.redact(b"", data=data) == b""


def test_a_text_is_str_or_bytes(data: vek.Data) -> None:
    for wrong in (None, 123456789, bytearray(b"001-01-0002")):
        with pytest.raises(TypeError):
            vek.find(wrong, data=data)
        with pytest.raises(TypeError):
            vek.redact(wrong, data=data)


def test_closed_data_is_refused() -> None:
    data = vek.open(VECTOR_SETS["shipped.tsv"])
    data.close()
    with pytest.raises(ValueError):
        vek.find("001-01-0002", data=data)


def test_many_finds_come_through_in_order(data: vek.Data) -> None:
    # More finds than vek_find fills a call, with a NUL among them.
    text = "SSN 001-01-0002\0 " * 1000
    finds = vek.find(text, data=data)
    assert [f.offset for f in finds] == [4 + 17 * k for k in range(1000)]
    assert vek.redact(text, data=data) == "SSN ***-**-0002\0 " * 1000


def test_the_examples_give_what_they_show(monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.chdir(VECTOR_SETS["shipped.tsv"])
    monkeypatch.setattr(vek, "_default", None)
    failures, tries = doctest.testmod(_find, extraglobs={"vek": vek})
    assert failures == 0 and tries > 0
