"""Finding numbers in a text, and redacting them, through libvek's vek_find,
vek_find_taken and vek_redact: the candidates and rules of ``vekfind``.

    >>> [(f.offset, f.text, f.score, f.words, f.answer.today)
    ...  for f in vek.find("Café SSN: 001-01-0002, phone 555-123-4567")]
    [(10, '001-01-0002', 5, ('ssn',), 'issued')]
    >>> vek.redact("Café SSN: 001-01-0002, and 078-05-1120")
    'Café SSN: ***-**-0002, and 078-05-1120'
    >>> vek.redact(b"SSN 001 01 0002", all=True)
    b'SSN *** ** ****'
"""

from __future__ import annotations

import ctypes
import functools
from bisect import bisect_right
from itertools import accumulate
from typing import NamedTuple, Union

from . import Answer, Data, _default_data, _lib, _texts
from ._library import CAnswer, CDating

#: vek.h's VEK_FIND_THRESHOLD and VEK_REDACT_ALL.
_REDACT_ALL = 1
# vek_find fills this many finds a call.
_AT_ONCE = 256


class _CFound(ctypes.Structure):
    """vek_found."""

    _fields_ = [
        ("offset", ctypes.c_size_t),
        ("length", ctypes.c_size_t),
        ("spelling", ctypes.c_int),
        ("digits", ctypes.c_char * 10),
        ("score", ctypes.c_int),
        ("words", ctypes.c_ulong),
    ]


def _declare(library: ctypes.CDLL) -> None:
    pointer, size_t = ctypes.POINTER, ctypes.c_size_t
    library.vek_find.argtypes = [ctypes.c_char_p, size_t, pointer(size_t), ctypes.c_int,
                                 pointer(_CFound), size_t]
    library.vek_find.restype = size_t
    library.vek_find_rule.argtypes = [ctypes.c_int, ctypes.c_void_p]
    library.vek_find_rule.restype = ctypes.c_char_p
    library.vek_find_taken.argtypes = [pointer(_CFound), pointer(CAnswer), pointer(CDating)]
    library.vek_find_taken.restype = ctypes.c_int
    library.vek_redact.argtypes = [pointer(_CFound), ctypes.c_int, ctypes.c_char_p]
    library.vek_redact.restype = size_t
    library.vek_check.argtypes = [ctypes.c_void_p, ctypes.c_char_p, size_t, pointer(CAnswer)]
    library.vek_check.restype = None
    library.vek_date_answer.argtypes = [ctypes.c_void_p, pointer(CAnswer), pointer(CDating)]
    library.vek_date_answer.restype = None


_declare(_lib)


@functools.cache
def _rules() -> tuple[str, ...]:
    """The names of vek_find_rule's table, by index."""
    out: list[str] = []
    while (name := _lib.vek_find_rule(len(out), None)) is not None:
        out.append(name.decode("ascii"))
    return tuple(out)


class Find(NamedTuple):
    """A number found in a text.

    Fields:

    offset
        Where it starts: in characters of a str, in bytes of bytes.
    text
        As it stands in the text: ``"001 01 0002"``.
    number
        Its nine digits as ``"001-01-0002"``.
    score
        Its context's score: its spelling's weight and that of each word
        before it (``vekfind(1)`` lists the rules); 0 or more is taken for a
        number.
    words
        The names of the rules whose words were found before it, in the
        table's order: ``("ssn",)``, ``("phone",)``.
    answer
        vek's answer for its digits, as ``check`` gives it.
    taken
        Whether it is taken for a number: it scores 0 or more and can be a
        Social Security Number today (``answer.possible``). ``find`` gives
        these by default, and ``redact`` replaces them.
    """

    offset: int
    text: str
    number: str
    score: int
    words: tuple[str, ...]
    answer: Answer
    taken: bool


def _char_offsets(text: str, raw: bytes) -> list[int] | None:
    """Where each character of text starts in raw, its bytes as libvek is
    given them; None when they are the same (ASCII)."""
    if len(raw) == len(text):
        return None
    sizes = [1 if code < 0x80 else 2 if code < 0x800 else 3 if code < 0x10000 else 4
             for code in map(ord, text)]
    if len(raw) != sum(sizes):
        # Surrogates, which the package encodes its own way: one at a time.
        sizes = [len(_texts.encoded(char)) for char in text]
        for k in range(len(text) - 1):
            if 0xD800 <= ord(text[k]) <= 0xDBFF and 0xDC00 <= ord(text[k + 1]) <= 0xDFFF:
                sizes[k], sizes[k + 1] = 4, 0  # a pair is one character of four bytes
    return list(accumulate(sizes, initial=0))


def _finds(data: Data, raw: bytes) -> list[tuple[_CFound, bool]]:
    """Every candidate of raw, each with vek_find_taken's word."""
    handle = data._open_handle()
    found = (_CFound * _AT_ONCE)()
    resume = ctypes.c_size_t(0)
    answer, dating = CAnswer(), CDating()
    out: list[tuple[_CFound, bool]] = []
    while True:
        n = _lib.vek_find(raw, len(raw), ctypes.byref(resume), 0, found, _AT_ONCE)
        for k in range(n):
            f = _CFound.from_buffer_copy(found[k])
            _lib.vek_check(handle, f.digits, 9, answer)
            _lib.vek_date_answer(handle, answer, dating)
            out.append((f, bool(_lib.vek_find_taken(f, answer, dating))))
        if n < _AT_ONCE:
            return out


def find_in(data: Data, text: Union[str, bytes], every: bool = False) -> list[Find]:
    """The numbers in text (str or bytes) on data, in their order: those
    taken for numbers, or with every, every candidate."""
    raw = _texts.encoded(text)
    chosen = [(f, taken) for f, taken in _finds(data, raw) if taken or every]
    answers = data.check_all([f.digits for f, _ in chosen])
    starts = _char_offsets(text, raw) if isinstance(text, str) else None
    rules = _rules()
    out = []
    for (f, taken), answer in zip(chosen, answers):
        offset = f.offset if starts is None else bisect_right(starts, f.offset) - 1
        words = tuple(name for k, name in enumerate(rules) if f.words >> k & 1)
        out.append(Find(offset, raw[f.offset:f.offset + f.length].decode("ascii"),
                        answer.number, f.score, words, answer, taken))
    return out


def redact_in(data: Data, text: Union[str, bytes], all: bool = False) -> Union[str, bytes]:  # noqa: A002
    """text with each number taken hidden (``***-**-1234``; with all, all
    nine digits), everything else as it was."""
    raw = _texts.encoded(text)
    hidden = ctypes.create_string_buffer(16)
    replaced: list[tuple[int, str]] = []
    for f, taken in _finds(data, raw):
        if taken:
            n = _lib.vek_redact(f, _REDACT_ALL if all else 0, hidden)
            replaced.append((f.offset, hidden.raw[:n].decode("ascii")))
    if isinstance(text, bytes):
        whole = bytearray(raw)
        for offset, shown in replaced:
            whole[offset:offset + len(shown)] = shown.encode("ascii")
        return bytes(whole)
    # A str is replaced by its characters: the finds are ASCII.
    starts = _char_offsets(text, raw)
    out: list[str] = []
    at = 0
    for offset, shown in replaced:
        start = offset if starts is None else bisect_right(starts, offset) - 1
        out += [str.__getitem__(text, slice(at, start)), shown]
        at = start + len(shown)
    out.append(str.__getitem__(text, slice(at, None)))
    return "".join(out)


def find(text: Union[str, bytes], every: bool = False, data: Data | None = None) -> list[Find]:
    """The numbers in a text, in their order, as ``vekfind`` finds them:
    ``ddd-dd-dddd``, ``ddd dd dddd``, ``ddd.dd.dddd`` and nine digits in a
    row, standing alone, each judged and scored by the words before it. By
    default those taken for numbers (a score of 0 or more, and possible
    today); with every, every candidate. Offsets are of characters in a
    str, of bytes in bytes. On the data ``check`` uses, or data.

    >>> [(f.text, f.score, f.answer.today, f.taken)
    ...  for f in vek.find("ssn 001010002; phone: 002-02-0003", every=True)]
    [('001010002', 4, 'issued', True), ('002-02-0003', -2, 'issued', False)]
    """
    return find_in(data or _default_data(), text, every)


def redact(text: Union[str, bytes], all: bool = False, data: Data | None = None) -> Union[str, bytes]:  # noqa: A002
    """The text with each number ``find`` gives replaced as ``vekfind
    --redact`` does: the digits before the last four as ``*`` in the
    number's own spelling (``***-**-1234``, ``*****1234``), or with all, all
    nine; every other character (of bytes, every other byte) as it was. A
    str gives a str, bytes give bytes.

    >>> vek.redact("tel 001-01-0002; SSN 001.01.0002")
    'tel 001-01-0002; SSN ***.**.0002'
    """
    return redact_in(data or _default_data(), text, all)
