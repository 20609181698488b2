"""vek's answers for United States Social Security Numbers, from Python.

vek checks a number the way the ``vek`` program does, on the same reference
data, through libvek, the C library of its answers::

    >>> import vek
    >>> answer = vek.check("001-08-1234")
    >>> answer.verdict, answer.place, answer.years
    ('valid', 'New Hampshire', (2008, 2010))
    >>> answer.today, answer.issued_after, answer.issued_by
    ('issued', datetime.date(2008, 10, 1), datetime.date(2010, 8, 2))
    >>> vek.check("078-05-1120").reasons
    ('pocketbook',)

``vek.check`` uses the data libvek finds by itself (the installed data, in
``share/vek``); ``vek.open(dir)`` reads another directory's. A text is str
(encoded as UTF-8; a lone surrogate from surrogateescape as the byte it
stands for, any other as U+FFFD, as the npm package encodes it) or bytes;
only its digits and its length in bytes count, as for the program's
argument. ``Data.check_all`` checks many texts in a few calls
into the library, and ``Data.check_column`` a pandas Series.

libvek is loaded from the file named by the environment variable
``VEK_LIBRARY``, else from beside this package, from the ``lib`` folder of
the prefix it was installed into, or by the system's own search
(``libvek.so.1``; ``vek.dll`` on Windows).
"""

import codecs
import ctypes
import datetime
import os
import struct
import threading
from array import array
from collections.abc import Iterable
from itertools import islice, repeat
from typing import TYPE_CHECKING, NamedTuple, Union

from . import _library

try:
    # The answers built in C, where the build made them; else below, in Python.
    import _vek as _built
except ImportError:
    _built = None

if TYPE_CHECKING:
    import pandas

__all__ = ["Answer", "Data", "DataError", "Text", "check", "check_all", "library_path", "open"]
__version__ = "1.0"

#: What a text may be: str, encoded as UTF-8, or bytes.
Text = Union[str, bytes]

_lib, library_path = _library.load()
library_path: str
"""The file libvek was loaded from."""


class DataError(Exception):
    """Data that vek refuses: the message is vek's own, such as
    ``VEKHIGH.DAT: No such file or directory``."""


class Answer(NamedTuple):
    """vek's answer for one text, with each field as ``vekscan`` gives it.

    A malformed text (not nine digits, where ``vek`` prints its usage line)
    has ``area``, ``group``, ``serial``, ``number``, ``place``, ``years``,
    ``issued_after`` and ``issued_by`` all None.
    """

    verdict: str
    reasons: tuple[str, ...]
    area: str | None
    group: str | None
    serial: str | None
    place: str | None
    years: tuple[int, int] | None
    today: str
    issued_after: datetime.date | None
    issued_by: datetime.date | None

    @property
    def number(self) -> str | None:
        """The number as ``"001-08-1234"``, or None when malformed."""
        if self.area is None:
            return None
        return f"{self.area}-{self.group}-{self.serial}"


for _field, _doc in {
    "verdict": '``"valid"``, ``"not-valid"`` or ``"malformed"``.',
    "reasons": 'Every rule that failed, in this order: ``"area"`` (000, or above 728), '
               '``"group"`` (00), ``"serial"`` (0000), ``"not-issued"`` (the group had not been '
               'issued in the area) and ``"pocketbook"``; empty when valid. A malformed text '
               'has one: ``"blank"`` (no digit), ``"too-few-digits"`` or ``"too-many-digits"`` '
               '(among its first 32 bytes, the ones vek looks at).',
    "area": 'The area\'s three digits, ``"001"``.',
    "group": 'The group\'s two digits, ``"08"``.',
    "serial": 'The serial\'s four digits, ``"1234"``.',
    "place": "For a valid number, where numbers of its area were issued, as vek prints it; "
             "None when vek prints no place.",
    "years": "For a valid number, the first and last year its group was issued in its area "
             "(equal when vek prints one year); None when vek prints no years.",
    "today": 'What the number can be now: ``"malformed"``, ``"impossible"``, ``"itin"``, '
             '``"misused"``, ``"issued"``, ``"assignable"`` or ``"unknown"`` (the data has no '
             "VEKDATES.DAT).",
    "issued_after": "For an issued number, the date of the list before the first that showed "
                    "its group; None when the first list already did.",
    "issued_by": "For an issued number, the date of the first list that showed a later group, "
                 "by which the whole group had been issued; None when none did.",
}.items():
    getattr(Answer, _field).__doc__ = _doc
del _field, _doc


# Answers are read back from libvek's structs as columns of these, each
# field looked up in a table rather than computed, for check_all's speed.
_VERDICTS = ["valid", "not-valid", "malformed"]
_REASON_NAMES = ("area", "group", "serial", "not-issued", "pocketbook", "blank", "too-few-digits",
                 "too-many-digits")
_REASONS = [tuple(name for bit, name in enumerate(_REASON_NAMES) if mask >> bit & 1)
            for mask in range(1 << len(_REASON_NAMES))]
_TODAY = ["malformed", "impossible", "itin", "misused", "issued", "assignable", "unknown"]
# A malformed answer's fields are -1: the last entry, None.
_AREAS = [f"{n:03d}" for n in range(1000)] + [None]
_GROUPS = [f"{n:02d}" for n in range(100)] + [None]
_SERIALS = [f"{n:04d}" for n in range(10000)] + [None]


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


class _Places(dict):
    """vek_answer.place's address to its text: one for each Data, since the
    text lives in the data."""

    def __missing__(self, address: int) -> str | None:
        place = ctypes.string_at(address).decode("utf-8", _ERRORS) if address else None
        self[address] = place
        return place


class _YearsByNumber(dict):
    """first_year * 10000 + last_year to the pair, for _vek."""

    def __missing__(self, key: int) -> tuple[int, int]:
        years = divmod(key, 10000)
        self[key] = years
        return years


_DATES = _Dates({0: None})
_YEARS = _Years()
_YEARS_BY_NUMBER = _YearsByNumber()
_new = tuple.__new__
_check_many = _lib.vek_check_many

_CAnswer, _CDating = _library.CAnswer, _library.CDating
_ANSWER_SIZE, _DATING_SIZE = ctypes.sizeof(_CAnswer), ctypes.sizeof(_CDating)
_INT, _LONG, _POINTER = (ctypes.sizeof(t) for t in (ctypes.c_int, ctypes.c_long, ctypes.c_void_p))
_SIZE_CODE = {ctypes.sizeof(ctypes.c_uint): "I", ctypes.sizeof(ctypes.c_ulong): "L",
              ctypes.sizeof(ctypes.c_ulonglong): "Q"}[ctypes.sizeof(ctypes.c_size_t)]
# Each field's column: (index of its first element, stride), counted in the
# element size it is read as.
_VERDICT = (_CAnswer.verdict.offset // _INT, _ANSWER_SIZE // _INT)
_REASON = (_CAnswer.reasons.offset // _INT, _ANSWER_SIZE // _INT)
_AREA = (_CAnswer.area.offset // _INT, _ANSWER_SIZE // _INT)
_GROUP = (_CAnswer.group.offset // _INT, _ANSWER_SIZE // _INT)
_SERIAL = (_CAnswer.serial.offset // _INT, _ANSWER_SIZE // _INT)
_PLACE = (_CAnswer.place.offset // _POINTER, _ANSWER_SIZE // _POINTER)
_YEAR = (_CAnswer.first_year.offset // 8, _ANSWER_SIZE // 8)
_TODAY_AT = (_CDating.today.offset // _INT, _DATING_SIZE // _INT)
_AFTER = (_CDating.issued_after.offset // _LONG, _DATING_SIZE // _LONG)
_BY = (_CDating.issued_by.offset // _LONG, _DATING_SIZE // _LONG)
assert (_CAnswer.last_year.offset == _CAnswer.first_year.offset + _INT
        and _CAnswer.first_year.offset % 8 == 0 and _ANSWER_SIZE % 8 == 0)

if _built is not None and (_built.ANSWER_SIZE, _built.DATING_SIZE) != (_ANSWER_SIZE, _DATING_SIZE):
    _built = None  # from another libvek's header: not to be trusted with these arrays
if _built is not None:
    _built.setup(Answer, _VERDICTS, _REASONS, _AREAS, _GROUPS, _SERIALS, _TODAY, _YEARS_BY_NUMBER,
                 _DATES)

# Texts go to libvek this many at a time: the answers' buffers stay small.
_CHUNK = 1 << 16


class _Handle(int):
    """An open vek_data's address, closed when the last reference goes: a
    check under way in another thread holds one while Data.close lets go of
    its own. An int, which ctypes passes as it is."""

    def __del__(self, close=_lib.vek_close) -> None:
        close(self)


def _texts_errors(error: UnicodeError) -> tuple[bytes | str, int]:
    """Encoding, the bytes of the surrogates in a str as the npm package's
    TextEncoder writes a JS string's: a high one then a low one as the
    character they make, any other as U+FFFD; but U+DC80 to U+DCFF, which
    surrogateescape makes of a byte that is no UTF-8, as that byte again. Decoding a place, U+FFFD for each byte that starts no character, as
    vekscan's rows show it."""
    if isinstance(error, UnicodeDecodeError):
        return "\ufffd", error.start + 1
    if not isinstance(error, UnicodeEncodeError):
        raise error
    # str's own slice: a subclass's __getitem__ is not asked.
    codes = list(map(ord, str.__getitem__(error.object, slice(error.start, error.end))))
    out = bytearray()
    k = 0
    while k < len(codes):
        code = codes[k]
        k += 1
        if 0xD800 <= code <= 0xDBFF and k < len(codes) and 0xDC00 <= codes[k] <= 0xDFFF:
            # A pair, as a JS string holds a character above U+FFFF.
            out += chr(0x10000 + ((code - 0xD800) << 10) + codes[k] - 0xDC00).encode()
            k += 1
        elif 0xDC80 <= code <= 0xDCFF:
            out.append(code - 0xDC00)
        else:
            out += b"\xef\xbf\xbd"
    return bytes(out), error.end


_ERRORS = "vek.errors"
codecs.register_error(_ERRORS, _texts_errors)
_WHOLE = slice(None)


def _encoded(text: object) -> bytes:
    """A text's bytes, as a bytes object of their own. From str's and bytes'
    own methods, never a subclass's, whose __len__ or encode may say
    anything: libvek is given the lengths of exactly these bytes."""
    if isinstance(text, str):
        try:
            return str.encode(text)
        except UnicodeEncodeError:
            return str.encode(text, "utf-8", _ERRORS)
    if isinstance(text, bytes):
        return text if type(text) is bytes else bytes.__getitem__(text, _WHOLE)
    raise TypeError(f"vek: a text is str or bytes, not {type(text).__name__}")


def _packed(part: list) -> tuple[bytes, array]:
    """The texts end to end, and the length of each in bytes."""
    try:
        joined = "".join(part)
    except TypeError:
        pass
    else:
        if joined.isascii():
            # join read each str's own storage; so does str.__len__.
            return joined.encode("ascii"), array(_SIZE_CODE, map(str.__len__, part))
    raw = list(map(_encoded, part))
    return b"".join(raw), array(_SIZE_CODE, map(len, raw))


class _Scratch(threading.local):
    """One text's answer, dating and length, for Data.check: one set for
    each thread."""

    def __init__(self) -> None:
        buffer = bytearray(_PAIR_SIZE)
        base = ctypes.addressof((ctypes.c_char * _PAIR_SIZE).from_buffer(buffer))
        self.addresses = (buffer, base + _LENGTH_AT, base, base + _ANSWER_SIZE)


# Data.check's buffer: a vek_answer, a vek_dating, a size_t, unpacked at once.
_ONE = struct.Struct("@iIiiiPii" + "ill")
_LENGTH_AT = -(-(_ANSWER_SIZE + _DATING_SIZE) // ctypes.sizeof(ctypes.c_size_t)) * ctypes.sizeof(ctypes.c_size_t)
_PAIR_SIZE = _LENGTH_AT + ctypes.sizeof(ctypes.c_size_t)
_LENGTH = struct.Struct("@N")
assert _ONE.size == _ANSWER_SIZE + _DATING_SIZE


class Data:
    """Reference data that vek has read, from ``vek.open``.

    Nothing in it changes after it is opened: any number of threads may
    check with one Data at once. ``close`` (or leaving a ``with`` block)
    frees it; checks under way still finish.
    """

    def __init__(self, handle: _Handle) -> None:
        """Use ``vek.open``."""
        self._handle: _Handle | None = handle
        self._places = _Places({0: None})
        self._scratch = _Scratch()
        self._date = (_lib.vek_data_date(handle) or b"").decode("utf-8", "replace")

    @property
    def date(self) -> str:
        """VEKHIGH.DAT's header, the date of its list: ``"20110624"`` for the
        shipped data."""
        return self._date

    @property
    def closed(self) -> bool:
        """Whether ``close`` has been called."""
        return self._handle is None

    def close(self) -> None:
        """Frees the data; checking with it afterwards raises ValueError."""
        self._handle = None

    def __enter__(self) -> "Data":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return f"<vek.Data of {self._date}{', closed' if self._handle is None else ''}>"

    def _open_handle(self) -> _Handle:
        handle = self._handle
        if handle is None:
            raise ValueError("vek: check on closed data")
        return handle

    def check(self, text: Text) -> Answer:
        """vek's answer for one text: str (encoded as UTF-8) or bytes."""
        # One call into libvek, and the rest table lookups: this is the
        # per-number cost a loop pays.
        if type(text) is str:
            try:
                raw = text.encode()
            except UnicodeEncodeError:
                raw = text.encode("utf-8", _ERRORS)
        elif type(text) is bytes:
            raw = text
        else:
            raw = _encoded(text)
        handle = self._handle
        if handle is None:
            raise ValueError("vek: check on closed data")
        buffer, length, answer, dating = self._scratch.addresses
        _LENGTH.pack_into(buffer, _LENGTH_AT, len(raw))
        _check_many(handle, raw, length, 1, answer, dating)
        if _built is not None:
            return _built.answer(self._places, buffer)
        verdict, reasons, area, group, serial, place, first, last, today, after, by = (
            _ONE.unpack_from(buffer))
        return _new(Answer, (
            _VERDICTS[verdict], _REASONS[reasons], _AREAS[area], _GROUPS[group], _SERIALS[serial],
            self._places[place or 0], None if first == 0 else (first, last), _TODAY[today],
            _DATES[after], _DATES[by]))

    def check_all(self, texts: Iterable[Text]) -> list[Answer]:
        """vek's answers for many texts, in their order, in a few calls into
        libvek: much faster than ``check`` on each."""
        if isinstance(texts, (str, bytes)):
            raise TypeError("vek: check_all takes an iterable of texts, not one text")
        handle = self._open_handle()
        out: list[Answer] = []
        answers = datings = None
        room = 0
        it = iter(texts)
        while part := list(islice(it, _CHUNK)):
            joined, lengths = _packed(part)
            count = len(part)
            if count > room:
                room = count
                answers, datings = bytearray(room * _ANSWER_SIZE), bytearray(room * _DATING_SIZE)
                answers_at = ctypes.addressof((ctypes.c_char * len(answers)).from_buffer(answers))
                datings_at = ctypes.addressof((ctypes.c_char * len(datings)).from_buffer(datings))
                ints, quads = memoryview(answers).cast("i"), memoryview(answers).cast("q")
                pointers = memoryview(answers).cast("P")
                dating_ints, longs = memoryview(datings).cast("i"), memoryview(datings).cast("l")
            _check_many(handle, joined, lengths.buffer_info()[0], count, answers_at,
                                datings_at)

            if _built is not None:
                out += _built.answers(self._places, answers, datings, count)
                continue

            def column(view: memoryview, at: tuple[int, int]) -> memoryview:
                first, stride = at
                return view[first:first + count * stride:stride]

            out += map(_new, repeat(Answer), zip(
                map(_VERDICTS.__getitem__, column(ints, _VERDICT)),
                map(_REASONS.__getitem__, column(ints, _REASON)),
                map(_AREAS.__getitem__, column(ints, _AREA)),
                map(_GROUPS.__getitem__, column(ints, _GROUP)),
                map(_SERIALS.__getitem__, column(ints, _SERIAL)),
                map(self._places.__getitem__, column(pointers, _PLACE)),
                map(_YEARS.__getitem__, column(quads, _YEAR)),
                map(_TODAY.__getitem__, column(dating_ints, _TODAY_AT)),
                map(_DATES.__getitem__, column(longs, _AFTER)),
                map(_DATES.__getitem__, column(longs, _BY))))
        return out

    def check_column(self, column: "pandas.Series | Iterable[Text]") -> "pandas.DataFrame":
        """vek's answers for a pandas Series of texts, as a DataFrame with
        its index and vekscan's columns: ``input`` (the value itself),
        ``number`` (``"001-08-1234"``, None when malformed), ``verdict``, ``reasons`` (comma-separated, as vekscan writes them),
        ``area``, ``group``, ``serial``, ``place``, ``years`` (``"1936-2003"``
        or ``"1970"``, as vekscan writes them), ``today``, ``issued_after``
        and ``issued_by`` (datetime64, NaT when none). A missing value (None,
        NaN, pandas.NA) is checked as an empty text: malformed.

        Needs pandas; everything else in vek works without it.
        """
        import pandas  # only here: vek itself needs no pandas

        series = column if isinstance(column, pandas.Series) else pandas.Series(list(column))
        missing = series.isna().tolist()
        texts = ["" if gone else value for value, gone in zip(series.tolist(), missing)]
        answers = self.check_all(texts)
        frame = pandas.DataFrame.from_records(answers, columns=Answer._fields)
        frame["reasons"] = frame["reasons"].map(",".join)
        frame["years"] = frame["years"].map(_years_text)
        for name in ("issued_after", "issued_by"):
            frame[name] = pandas.to_datetime(frame[name])
        frame.index = series.index
        frame.insert(0, "input", series.array)
        frame.insert(1, "number", [answer.number for answer in answers])
        return frame


def _years_text(years: tuple[int, int] | None) -> str | None:
    if years is None:
        return None
    first, last = years
    return str(first) if first == last else f"{first}-{last}"


def open(dir: str | bytes | os.PathLike | None = None) -> Data:  # noqa: A001 - vek.open, as io.open
    """Reads vek's data: the four files, and VEKDATES.DAT when it is there,
    from dir (``""`` is the current directory); with dir None, from where
    libvek looks (the current directory, the program's, ``share/vek`` beside
    it, then ``share/vek`` beside the library's own folder).

    Raises DataError, with vek's message, for data vek would refuse.
    """
    path = None if dir is None else os.fsencode(dir)
    if path is not None and b"\0" in path:
        raise ValueError("vek: a directory's name has no NUL")
    message = ctypes.create_string_buffer(512)
    pointer = _lib.vek_open(path, message, len(message))
    if not pointer:
        raise DataError(message.value.decode("utf-8", "replace"))
    return Data(_Handle(pointer))


_default: Data | None = None
_default_lock = threading.Lock()


def _default_data() -> Data:
    global _default
    data = _default
    if data is None:
        with _default_lock:
            if _default is None:
                _default = open()
            data = _default
    return data


def check(text: Text) -> Answer:
    """vek's answer for one text on the data libvek finds by itself, read on
    the first call (DataError when it refuses it)."""
    return _default_data().check(text)


def check_all(texts: Iterable[Text]) -> list[Answer]:
    """vek's answers for many texts on the data ``check`` uses."""
    return _default_data().check_all(texts)
