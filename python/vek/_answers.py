"""Answers made from libvek's structs: the tables each field is looked up
in, rather than computed, for check_all's speed; the buffers libvek writes
them into; and the answers built from those in Python, where _vek, which
builds the same in C, is not there.

    >>> from vek import _answers
    >>> _answers.REASONS[0b10001], _answers.AREAS[1], _answers.AREAS[-1]
    (('area', 'pocketbook'), '001', None)
    >>> _answers.DATES[20080929], _answers.DATES[0]
    (datetime.date(2008, 9, 29), None)
    >>> _answers.years_text((1936, 2003)), _answers.years_text((1970, 1970))
    ('1936-2003', '1970')
    >>> _answers.number_text(1, 8, 1234), _answers.number_text(-1, -1, -1)
    ('001-08-1234', None)
"""

import ctypes
import datetime
import inspect
import struct
import threading
from itertools import repeat
from types import ModuleType

from . import _library
from ._texts import ERRORS

# libvek's names, in its order: VERDICTS[verdict], TODAY[today].
_lib = _library.load()[0]
VERDICTS = _library.names(_lib.vek_verdict_name)
_REASON_NAMES = _library.names(_lib.vek_reason_name)
#: vek_answer.reasons, a set of bits, to the names of its reasons.
REASONS = [tuple(name for bit, name in enumerate(_REASON_NAMES) if mask >> bit & 1)
           for mask in range(1 << len(_REASON_NAMES))]
TODAY = _library.names(_lib.vek_today_name)
# A malformed answer's fields are -1: the last entry, None.
AREAS = [f"{n:03d}" for n in range(1000)] + [None]
GROUPS = [f"{n:02d}" for n in range(100)] + [None]
SERIALS = [f"{n:04d}" for n in range(10000)] + [None]
# vek_possible(answer, dating), called on the structs' addresses: its rule
# is libvek's alone.
_POSSIBLE = _lib.vek_possible


def number_text(area: int, group: int, serial: int) -> str | None:
    """vek_answer's fields as ``"001-08-1234"``; None for a malformed
    answer's -1."""
    if area == -1:
        return None
    return f"{AREAS[area]}-{GROUPS[group]}-{SERIALS[serial]}"


class _Dates(dict):
    """yyyymmdd to datetime.date, 0 to None."""

    def __missing__(self, yyyymmdd: int) -> datetime.date:
        date = datetime.date(yyyymmdd // 10000, yyyymmdd // 100 % 100, yyyymmdd % 100)
        self[yyyymmdd] = date
        return date


# first_year and last_year sit side by side in vek_answer: read as one
# 64-bit column, they are one lookup.
_YEAR_PAIR = struct.Struct("@ii")
_YEAR_KEY = struct.Struct("@q")


class _Years(dict):
    """vek_answer's first_year and last_year, read as one 64-bit integer, to
    the pair or None."""

    def __missing__(self, key: int) -> tuple[int, int] | None:
        first, last = _YEAR_PAIR.unpack(_YEAR_KEY.pack(key))
        years = (first, last) if first != 0 else None
        self[key] = years
        return years


class Places(dict):
    """vek_answer.place's address to its text: one for each Data, since the
    text lives in the data."""

    def __missing__(self, address: int) -> str | None:
        place = ctypes.string_at(address).decode("utf-8", ERRORS) if address else None
        self[address] = place
        return place


class _YearsByNumber(dict):
    """first_year * 10000 + last_year to the pair, for _vek."""

    def __missing__(self, key: int) -> tuple[int, int]:
        years = divmod(key, 10000)
        self[key] = years
        return years


class _YearsTextByNumber(dict):
    """first_year * 10000 + last_year to the years as vekscan writes them,
    for _vek's columns."""

    def __missing__(self, key: int) -> str:
        text = years_text(divmod(key, 10000))
        self[key] = text
        return text


#: vek_answer.reasons to the reasons as vekscan writes them: "area,group".
REASON_TEXTS = [",".join(names) for names in REASONS]
YEARS_TEXTS = _YearsTextByNumber()
DATES = _Dates({0: None})
_YEARS = _Years()
_YEARS_BY_NUMBER = _YearsByNumber()
_new = tuple.__new__

_CAnswer, _CDating = _library.CAnswer, _library.CDating
ANSWER_SIZE, DATING_SIZE = ctypes.sizeof(_CAnswer), ctypes.sizeof(_CDating)
_INT, _LONG, _POINTER = (ctypes.sizeof(t) for t in (ctypes.c_int, ctypes.c_long, ctypes.c_void_p))
# Each field's column: (index of its first element, stride), counted in the
# element size it is read as.
_VERDICT = (_CAnswer.verdict.offset // _INT, ANSWER_SIZE // _INT)
_REASON = (_CAnswer.reasons.offset // _INT, ANSWER_SIZE // _INT)
_AREA = (_CAnswer.area.offset // _INT, ANSWER_SIZE // _INT)
_GROUP = (_CAnswer.group.offset // _INT, ANSWER_SIZE // _INT)
_SERIAL = (_CAnswer.serial.offset // _INT, ANSWER_SIZE // _INT)
_PLACE = (_CAnswer.place.offset // _POINTER, ANSWER_SIZE // _POINTER)
_YEAR = (_CAnswer.first_year.offset // 8, ANSWER_SIZE // 8)
_TODAY_AT = (_CDating.today.offset // _INT, DATING_SIZE // _INT)
_AFTER = (_CDating.issued_after.offset // _LONG, DATING_SIZE // _LONG)
_BY = (_CDating.issued_by.offset // _LONG, DATING_SIZE // _LONG)
assert (_CAnswer.last_year.offset == _CAnswer.first_year.offset + _INT
        and _CAnswer.first_year.offset % 8 == 0 and ANSWER_SIZE % 8 == 0)


def load_built(answer: type) -> ModuleType | None:
    """_vek, set up to make answer's tuples; None where the build made none,
    or made it for another libvek's layout."""
    try:
        import _vek as built
    except ImportError:
        return None
    if (built.ANSWER_SIZE, built.DATING_SIZE) != (ANSWER_SIZE, DATING_SIZE):
        return None  # from another libvek's header: not to be trusted with these arrays
    if getattr(built, "FIELDS", None) != len(answer._fields):
        return None  # an older _vek, that makes answers of other fields
    set_up(built, answer, _POSSIBLE)
    return built


def set_up(built: ModuleType, answer: type, possible: ctypes._CFuncPtr) -> None:
    """Gives _vek the type to make, the tables, and the vek_possible to call."""
    built.setup(answer, VERDICTS, REASONS, AREAS, GROUPS, SERIALS, TODAY, _YEARS_BY_NUMBER, DATES,
                ctypes.cast(possible, ctypes.c_void_p).value)


# One text's buffer: a vek_answer, a vek_dating, a size_t, unpacked at once.
_ONE = struct.Struct("@iIiiiPii" + "ill")
LENGTH_AT = -(-(ANSWER_SIZE + DATING_SIZE) // ctypes.sizeof(ctypes.c_size_t)) * ctypes.sizeof(ctypes.c_size_t)
_PAIR_SIZE = LENGTH_AT + ctypes.sizeof(ctypes.c_size_t)
LENGTH = struct.Struct("@N")
assert _ONE.size == ANSWER_SIZE + DATING_SIZE


class Scratch(threading.local):
    """One text's answer, dating and length, for Data.check: one set for
    each thread. addresses: the buffer, and where in it the length, the
    answer and the dating are."""

    def __init__(self) -> None:
        buffer = bytearray(_PAIR_SIZE)
        base = ctypes.addressof((ctypes.c_char * _PAIR_SIZE).from_buffer(buffer))
        self.addresses = (buffer, base + LENGTH_AT, base, base + ANSWER_SIZE)


def one(answer: type, places: Places, addresses: tuple) -> tuple:
    """The answer in a Scratch's buffer, as an answer tuple."""
    buffer, _, answer_at, dating_at = addresses
    verdict, reasons, area, group, serial, place, first, last, today, after, by = (
        _ONE.unpack_from(buffer))
    return _new(answer, (
        number_text(area, group, serial), VERDICTS[verdict], REASONS[reasons], AREAS[area],
        GROUPS[group], SERIALS[serial], places[place or 0], None if first == 0 else (first, last),
        TODAY[today], _POSSIBLE(answer_at, dating_at) != 0, DATES[after], DATES[by]))


class Batch:
    """Room for room answers and datings, as check_all gives libvek."""

    def __init__(self, room: int) -> None:
        self.room = room
        self.answers, self.datings = bytearray(room * ANSWER_SIZE), bytearray(room * DATING_SIZE)
        self.answers_at = ctypes.addressof((ctypes.c_char * len(self.answers)).from_buffer(self.answers))
        self.datings_at = ctypes.addressof((ctypes.c_char * len(self.datings)).from_buffer(self.datings))
        answers, datings = memoryview(self.answers), memoryview(self.datings)
        self._ints, self._quads, self._pointers = answers.cast("i"), answers.cast("q"), answers.cast("P")
        self._dating_ints, self._longs = datings.cast("i"), datings.cast("l")

    def answers_of(self, answer: type, places: Places, count: int) -> map:
        """The first count answers, as answer tuples."""

        def column(view: memoryview, at: tuple[int, int]) -> memoryview:
            first, stride = at
            return view[first:first + count * stride:stride]

        ints, longs = self._ints, self._longs
        areas, groups, serials = column(ints, _AREA), column(ints, _GROUP), column(ints, _SERIAL)
        answers_at, datings_at = self.answers_at, self.datings_at
        return map(_new, repeat(answer), zip(
            map(number_text, areas, groups, serials),
            map(VERDICTS.__getitem__, column(ints, _VERDICT)),
            map(REASONS.__getitem__, column(ints, _REASON)),
            map(AREAS.__getitem__, areas),
            map(GROUPS.__getitem__, groups),
            map(SERIALS.__getitem__, serials),
            map(places.__getitem__, column(self._pointers, _PLACE)),
            map(_YEARS.__getitem__, column(self._quads, _YEAR)),
            map(TODAY.__getitem__, column(self._dating_ints, _TODAY_AT)),
            map(bool, map(_POSSIBLE, range(answers_at, answers_at + count * ANSWER_SIZE, ANSWER_SIZE),
                          range(datings_at, datings_at + count * DATING_SIZE, DATING_SIZE))),
            map(DATES.__getitem__, column(longs, _AFTER)),
            map(DATES.__getitem__, column(longs, _BY))))


def document_fields(answer: type) -> None:
    """Each field's help, from its entry under Fields in the class's own
    docstring (none when Python was run with docstrings left out)."""
    lines = inspect.cleandoc(answer.__doc__ or "").splitlines()
    docs: dict[str, list[str]] = {}
    for line in lines[lines.index("Fields:") + 1:] if "Fields:" in lines else []:
        if line.startswith("    "):
            docs[field].append(line.strip())
        elif line.strip() in answer._fields:
            field = line.strip()
            docs[field] = []
        elif line.strip():
            break
    for field, words in docs.items():
        getattr(answer, field).__doc__ = " ".join(words)


def years_text(years: tuple[int, int] | None) -> str | None:
    """The years as vekscan writes them: ``"1936-2003"``, ``"1970"``."""
    if years is None:
        return None
    first, last = years
    return str(first) if first == last else f"{first}-{last}"
