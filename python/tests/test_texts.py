"""What a text is: str as UTF-8 (lone surrogates from surrogateescape as the
bytes they stand for) or bytes, by its length in bytes, since vek looks at
only the first 32; anything else is refused."""

from __future__ import annotations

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
