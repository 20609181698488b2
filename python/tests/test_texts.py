"""What a text is: str as UTF-8 (lone surrogates from surrogateescape as the
bytes they stand for, any other as U+FFFD, as the npm package has it) or
bytes, by its length in bytes, since vek looks at only the first 32;
anything else is refused. A subclass is read by its real contents, whatever
its methods say."""

from __future__ import annotations

import gc

import pytest

import vek

from conftest import VECTOR_SETS

# Nine digits after 23 bytes end at the 32nd byte; after 24 they do not.
TEXTS = [
    ("\u00e9" * 11 + "001081234", "valid"),       # 22 bytes, then the digits
    ("\u00e9" * 12 + "001081234", "malformed"),   # 24
    ("\u00e9" * 11 + "xx001081234", "malformed"),  # 22 and two more: the last digit is cut
    ("\udcff" * 23 + "001081234", "valid"),       # one byte each
    ("\udcff" * 24 + "001081234", "malformed"),
    (b"\xff" * 23 + b"001081234", "valid"),
    (b"\xff" * 24 + b"001081234", "malformed"),
    # Any other lone surrogate is U+FFFD, three bytes: seven of them and the
    # number end at the 32nd byte; eight do not.
    ("\ud800" * 7 + "001-08-1234", "valid"),
    ("\ud800" * 8 + "001-08-1234", "malformed"),
    ("\udc00\udbff" + "x" * 16 + "001-08-1234", "malformed"),  # low then high: no pair, six bytes
    ("\udc7f" * 8 + "001-08-1234", "malformed"),       # just below surrogateescape's
    ("\udc80" * 8 + "001-08-1234", "valid"),           # surrogateescape's first: one byte
    # A high surrogate then a low one: one character, as in a JS string.
    ("\ud83d\ude00" * 5 + "001-08-1234", "valid"),     # U+1F600, four bytes each
    ("\ud83d\ude00" * 6 + "001-08-1234", "malformed"),
]


@pytest.fixture(scope="module")
def data():
    with vek.open(VECTOR_SETS["shipped.tsv"]) as opened:
        yield opened


@pytest.mark.parametrize(("text", "verdict"), TEXTS)
def test_a_text_counts_by_its_bytes(engine: str, data: vek.Data, text: vek.Text, verdict: str) -> None:
    assert data.check(text).verdict == verdict
    assert [a.verdict for a in data.check_all(["001-08-1234", text, b"12345"])] == [
        "valid", verdict, "malformed"]


NOT_TEXTS = [123, None, 1.5, bytearray(b"001081234"), memoryview(b"001081234"), ["001081234"]]


@pytest.mark.parametrize("value", NOT_TEXTS, ids=lambda value: type(value).__name__)
def test_anything_but_str_or_bytes_is_a_type_error(data: vek.Data, value: object) -> None:
    with pytest.raises(TypeError, match=type(value).__name__):
        data.check(value)  # type: ignore[arg-type]
    with pytest.raises(TypeError, match=type(value).__name__):
        data.check_all(["001-08-1234", value])  # type: ignore[list-item]
    with pytest.raises(TypeError, match=type(value).__name__):
        data.check_all([b"001081234", value])  # type: ignore[list-item]


@pytest.mark.parametrize("value", ["001-08-1234", b"001081234"])
def test_check_all_refuses_one_text_for_many(data: vek.Data, value: vek.Text) -> None:
    with pytest.raises(TypeError, match="one text"):
        data.check_all(value)  # type: ignore[arg-type]


def test_check_all_takes_any_iterable_across_many_calls(engine: str, data: vek.Data) -> None:
    # More texts than go to libvek at once, from a generator.
    texts = [f"{area:03d}-08-{serial:04d}" for area in range(1000) for serial in (0, 1, 1234)]
    answers = data.check_all(iter(texts * 30))
    assert answers == [data.check(text) for text in texts] * 30


class LongStr(str):
    def __len__(self) -> int:
        return 10**9


class ShortStr(str):
    def __len__(self) -> int:
        return 12


class EmptyStr(str):
    def __len__(self) -> int:
        return 0


class LyingBytes(bytes):
    def __len__(self) -> int:
        return 10**9


class OtherStr(str):
    # What it says it is, beside what it holds.
    def encode(self, *args: object) -> bytes:
        return LyingBytes(b"078-05-1120")

    def __getitem__(self, index: object) -> str:
        return "078-05-1120"

    def __iter__(self):
        return iter("078-05-1120")

    def __str__(self) -> str:
        return "078-05-1120"


# Subclasses whose methods lie about their contents: each is checked as the
# str or bytes it holds, alone and among others, which keep their answers.
LYING = [
    (LongStr, "001-08-1234"),
    (ShortStr, "001-08-1234"),
    (ShortStr, "12"),
    (EmptyStr, "001-08-1234"),
    (LongStr, "\u00e9001-08-1234"),
    (ShortStr, "\ud800 001-08-1234"),
    (OtherStr, "001-08-1234"),
    (OtherStr, "\udcff001-08-1234"),
    (LyingBytes, b"001-08-1234"),
    (LyingBytes, b"\xff12"),
]


@pytest.mark.parametrize(("kind", "value"), LYING, ids=lambda x: x.__name__ if isinstance(x, type) else None)
def test_a_subclass_is_read_by_what_it_holds(engine: str, data: vek.Data, kind: type, value: vek.Text) -> None:
    text = kind(value)
    plain = bytes(value) if isinstance(value, bytes) else str.__str__(value)
    want = data.check(plain)
    assert data.check(text) == want
    others = ["123-45-6789", "001-08-1234", "078-05-1120", "12345"]
    for given in ([text], others + [text], [text] + others, [text, b"078051120"] + others):
        assert data.check_all(given) == [data.check(t) for t in given]
        assert data.check_all(given)[given.index(text)] == want


def test_a_lone_surrogate_loses_nothing_of_the_batch(engine: str, data: vek.Data) -> None:
    given = ["001-08-1234", "\ud800 001-08-1234", "078-05-1120"]
    assert [a.verdict for a in data.check_all(given)] == ["valid", "valid", "not-valid"]


def test_answers_built_in_c_are_left_out_of_the_collector(data: vek.Data) -> None:
    # Else each pass of the collector walks them all again, as they pile up.
    if vek._built is None:
        pytest.skip("no _vek here")
    answers = [data.check("001-08-1234"), *data.check_all(["001-08-1234", "12345", b"078051120"])]
    assert [gc.is_tracked(answer) for answer in answers] == [False] * 4
