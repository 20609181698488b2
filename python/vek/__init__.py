"""vek's answers for United States Social Security Numbers, from Python.

vek checks a number the way the ``vek`` program does, on the same reference
data, through libvek, the C library of its answers::

    >>> import vek
    >>> answer = vek.check("001-08-1234")
    >>> answer.possible, answer.today, answer.issued_after, answer.issued_by
    (True, 'issued', datetime.date(2008, 10, 1), datetime.date(2010, 8, 2))
    >>> answer.verdict, answer.place, answer.years
    ('valid', 'New Hampshire', (2008, 2010))

Two answers, then: what the number can be today (``today``, and
``possible``: whether it can be a Social Security Number now, which is what
to filter on), and beside it vek's verdict on SSA's lists of June 2011,
which a number SSA has assigned since then fails::

    >>> answer = vek.check("123-45-6789")
    >>> answer.possible, answer.today, answer.verdict, answer.reasons
    (True, 'assignable', 'not-valid', ('not-issued',))
    >>> vek.check("078-05-1120").today, vek.is_possible("078-05-1120")
    ('misused', False)

``vek.check`` uses the package's own data, which pip's wheel holds, else
the data libvek finds by itself (the installed data, in ``share/vek``);
``vek.open(dir)`` reads another directory's. A text is str
(encoded as UTF-8; a lone surrogate from surrogateescape as the byte it
stands for, any other as U+FFFD, as the npm package encodes it) or bytes;
only its digits and its length in bytes count, as for the program's
argument. ``check_all`` checks many texts in a few calls into the library,
and ``check_column`` a pandas Series. ``python3 -m vek TEXT...`` writes
vekscan's rows for its arguments.

libvek is loaded from the file named by the environment variable
``VEK_LIBRARY``, else from _vek when libvek is compiled into it (pip's
wheel), from beside this package, from the ``lib`` folder of the prefix it
was installed into, or by the system's own search (``libvek.so.1``;
``vek.dll`` on Windows).
"""

import ctypes
import datetime
import errno as _errno
import numbers
import os
import threading
from collections.abc import Iterable
from itertools import islice
from pathlib import Path
from typing import TYPE_CHECKING, Any, Literal, NamedTuple, Union

from . import _answers, _library, _texts

if TYPE_CHECKING:
    import pandas

# Not open: ``from vek import *`` leaves the built-in open as it is.
__all__ = ["Answer", "Data", "DataError", "Find", "Reason", "Text", "Today", "Verdict", "check",
           "check_all", "check_column", "find", "is_possible", "is_valid", "library_path", "redact"]
__version__ = "1.2"

#: What a text may be: str, encoded as UTF-8, or bytes.
Text = Union[str, bytes]

# libvek's names, in its order, which the package reads from libvek itself
# (vek_verdict_name, vek_reason_name, vek_today_name); the tests hold these
# to them.
#: An answer's verdict.
Verdict = Literal["valid", "not-valid", "malformed"]
#: A reason of an answer's reasons.
Reason = Literal["area", "group", "serial", "not-issued", "pocketbook", "blank", "too-few-digits",
                 "too-many-digits"]
#: What a number can be today.
Today = Literal["malformed", "impossible", "itin", "misused", "issued", "assignable", "unknown"]

_lib, library_path = _library.load()
library_path: str
"""The file libvek was loaded from."""


# strerror's texts, to their errno: the reason of a file that could not be read.
_ERRNO_OF = {os.strerror(code): code for code in sorted(_errno.errorcode, reverse=True)}


class DataError(OSError):
    """Data that vek refuses: the message is vek's own, such as
    ``/nowhere/VEKHIGH.DAT: No such file or directory``.

    An OSError, with ``filename``, the file vek names, and, when the file
    could not be read, ``errno`` and ``strerror`` (else None).

    >>> import errno
    >>> try:
    ...     vek.open("/nowhere")
    ... except OSError as error:
    ...     error.errno == errno.ENOENT, error.filename, str(error)
    (True, '/nowhere/VEKHIGH.DAT', '/nowhere/VEKHIGH.DAT: No such file or directory')
    """

    def __init__(self, message: str, errno: int | None = None, filename: str | None = None) -> None:
        super().__init__(message)
        self.errno = errno
        self.strerror = None if errno is None else os.strerror(errno)
        self.filename = filename

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""

    def __reduce__(self) -> tuple:
        return (type(self), (str(self), self.errno, self.filename))

    @classmethod
    def _of(cls, message: str) -> "DataError":
        """The error for vek's message, ``FILE: REASON``."""
        # strerror's texts have no ": "; other reasons may.
        head, _, reason = message.rpartition(": ")
        code = _ERRNO_OF.get(reason)
        if code is None:
            head, _, reason = message.partition(": ")
        return cls(message, code, head if reason else None)


class Answer(NamedTuple):
    """vek's answer for one text, with each field as ``vekscan`` gives it,
    in the order of its columns. ``possible`` and ``today`` say what the
    number can be now; ``verdict`` and ``reasons`` are vek's, on SSA's lists
    of June 2011.

    A malformed text (not nine digits, where ``vek`` prints its usage line)
    has ``number``, ``area``, ``group``, ``serial``, ``place``, ``years``,
    ``issued_after`` and ``issued_by`` all None.

    Fields:

    number
        The number as ``"001-08-1234"``.
    verdict
        ``"valid"``, ``"not-valid"`` or ``"malformed"``.
    reasons
        Every rule that failed, in this order: ``"area"`` (000, or above
        728), ``"group"`` (00), ``"serial"`` (0000), ``"not-issued"`` (the
        group had not been issued in the area) and ``"pocketbook"``; empty
        when valid. A malformed text has one: ``"blank"`` (no digit),
        ``"too-few-digits"`` or ``"too-many-digits"`` (among its first 32
        bytes, the ones vek looks at).
    area
        The area's three digits, ``"001"``.
    group
        The group's two digits, ``"08"``.
    serial
        The serial's four digits, ``"1234"``.
    place
        For a valid number, where numbers of its area were issued, as vek
        prints it; None when vek prints no place.
    years
        For a valid number, the first and last year its group was issued in
        its area (equal when vek prints one year); None when vek prints no
        years.
    today
        What the number can be now: ``"malformed"``, ``"impossible"``,
        ``"itin"``, ``"misused"``, ``"issued"``, ``"assignable"`` or
        ``"unknown"`` (the data has no VEKDATES.DAT).
    possible
        Whether the number can be a Social Security Number today: True when
        today is ``"issued"`` or ``"assignable"``, and, for data without
        VEKDATES.DAT, when the verdict is ``"valid"``; libvek's
        ``vek_possible``, what vekscan's status counts.
    issued_after
        For an issued number, the date of the list before the first that
        showed its group; None when the first list already did.
    issued_by
        For an issued number, the date of the first list that showed a later
        group, by which the whole group had been issued; None when none did.

    >>> vek.check("123-45-6789")  # doctest: +NORMALIZE_WHITESPACE
    Answer(number='123-45-6789', verdict='not-valid', reasons=('not-issued',), area='123',
           group='45', serial='6789', place=None, years=None, today='assignable', possible=True,
           issued_after=None, issued_by=None)
    """

    number: str | None
    verdict: Verdict
    reasons: tuple[Reason, ...]
    area: str | None
    group: str | None
    serial: str | None
    place: str | None
    years: tuple[int, int] | None
    today: Today
    possible: bool
    issued_after: datetime.date | None
    issued_by: datetime.date | None

    def as_dict(self) -> dict[str, Any]:
        """The fields as ``_asdict`` gives them, ready for ``json.dumps``, in
        the forms of vekscan's JSON lines: ``reasons`` a list, ``years`` as
        ``"2004-2006"`` or ``"1970"``, the dates as ISO text
        (``"2004-09-01"``).

        >>> import json
        >>> print(json.dumps(vek.check("002-02-0003").as_dict(), indent=None))
        ... # doctest: +NORMALIZE_WHITESPACE
        {"number": "002-02-0003", "verdict": "valid", "reasons": [], "area": "002", "group": "02",
         "serial": "0003", "place": "New Hampshire", "years": "2004-2006", "today": "issued",
         "possible": true, "issued_after": "2004-09-01", "issued_by": "2006-05-01"}
        """
        out: dict[str, Any] = self._asdict()
        out["reasons"] = list(self.reasons)
        out["years"] = _answers.years_text(self.years)
        for name in ("issued_after", "issued_by"):
            if out[name] is not None:
                out[name] = out[name].isoformat()
        return out


_answers.document_fields(Answer)

# The answers built in C, where the build made them; else by _answers, in Python.
_built = _answers.load_built(Answer)
_check_many = _lib.vek_check_many
_ERRORS = _texts.ERRORS
_LENGTH, _LENGTH_AT = _answers.LENGTH, _answers.LENGTH_AT

# Texts go to libvek this many at a time: the answers' buffers stay small.
_CHUNK = 1 << 16


class _Handle(int):
    """An open vek_data's address, closed when the last reference goes: a
    check under way in another thread holds one while Data.close lets go of
    its own. An int, which ctypes passes as it is."""

    def __del__(self, close=_lib.vek_close) -> None:
        close(self)


class Data:
    """Reference data that vek has read, from ``vek.open``.

    Nothing in it changes after it is opened: any number of threads may
    check with one Data at once. ``close`` (or leaving a ``with`` block)
    frees it; checks under way still finish.
    """

    def __init__(self, handle: _Handle) -> None:
        """Use ``vek.open``."""
        self._handle: _Handle | None = handle
        self._places = _answers.Places({0: None})
        self._scratch = _answers.Scratch()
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
        """vek's answer for one text: str (encoded as UTF-8) or bytes.

        >>> with vek.open() as data:
        ...     data.check(b"001081234").place
        'New Hampshire'
        """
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
            raw = _texts.encoded(text)
        handle = self._handle
        if handle is None:
            raise ValueError("vek: check on closed data")
        addresses = self._scratch.addresses
        buffer, length, answer, dating = addresses
        _LENGTH.pack_into(buffer, _LENGTH_AT, len(raw))
        _check_many(handle, raw, length, 1, answer, dating)
        if _built is not None:
            return _built.answer(self._places, buffer)
        return _answers.one(Answer, self._places, addresses)

    def check_all(self, texts: Iterable[Text]) -> list[Answer]:
        """vek's answers for many texts, in their order, in a few calls into
        libvek: much faster than ``check`` on each.

        >>> with vek.open() as data:
        ...     [answer.verdict for answer in data.check_all(["001-08-1234", "000-12-3456", "12"])]
        ['valid', 'not-valid', 'malformed']
        """
        if isinstance(texts, (str, bytes)):
            raise TypeError("vek: check_all takes an iterable of texts, not one text")
        handle = self._open_handle()
        out: list[Answer] = []
        batch = None
        it = iter(texts)
        while part := list(islice(it, _CHUNK)):
            joined, lengths = _texts.packed(part)
            count = len(part)
            if batch is None or count > batch.room:
                batch = _answers.Batch(count)
            _check_many(handle, joined, lengths.buffer_info()[0], count, batch.answers_at,
                        batch.datings_at)
            if _built is not None:
                out += _built.answers(self._places, batch.answers, batch.datings, count)
            else:
                out += batch.answers_of(Answer, self._places, count)
        return out

    def check_column(self, column: "pandas.Series | Iterable[Text | int]") -> "pandas.DataFrame":
        """vek's answers for a pandas Series of texts, as a DataFrame with
        its index and vekscan's columns: ``input`` (the value itself), then
        the Answer's fields, ``number`` (``"001-08-1234"``, None when
        malformed), ``verdict``, ``reasons`` (comma-separated, as vekscan
        writes them), ``area``, ``group``, ``serial``, ``place``, ``years``
        (``"1936-2003"`` or ``"1970"``, as vekscan writes them), ``today``,
        ``possible`` (bool), ``issued_after`` and ``issued_by`` (datetime64,
        NaT when none).

        A missing value (None, NaN, pandas.NA) is checked as an empty text:
        malformed. An integer, as pandas reads a column of digits alone
        (int64; float64 when a value is missing), is the number of nine
        digits with its leading zeros restored: 78051120 is checked as
        ``"078051120"``. An integer below 0 or of more than nine digits is
        checked as its text (``"-5"``, ``"1234567890"``); a float that is no
        whole number, or any other value, is a TypeError.

        Needs pandas; everything else in vek works without it.

        >>> import pandas
        >>> with vek.open() as data:
        ...     frame = data.check_column(pandas.Series(["001-08-1234", None], index=["a", "b"]))
        >>> frame.loc["a", ["number", "possible", "today", "place", "years"]].tolist()
        ['001-08-1234', True, 'issued', 'New Hampshire', '2008-2010']
        >>> frame.loc["b", "verdict"], frame.loc["b", "reasons"]
        ('malformed', 'blank')
        >>> with vek.open() as data:
        ...     frame = data.check_column(pandas.Series([78051120, 1081234]))
        >>> frame[["input", "number", "today"]].values.tolist()
        [[78051120, '078-05-1120', 'misused'], [1081234, '001-08-1234', 'issued']]
        """
        import pandas  # only here: vek itself needs no pandas

        series = column if isinstance(column, pandas.Series) else pandas.Series(list(column))
        if _built is None or not hasattr(_built, "columns"):
            return self._frame_in_python(series)
        import numpy

        handle = self._open_handle()
        values = series.tolist()
        count = len(values)
        # _vek writes each cell in place, into arrays made once.
        objects = [numpy.empty(count, dtype=object) for _ in range(_OBJECT_COLUMNS)]
        possible = numpy.zeros(count, dtype=bool)
        after, by = numpy.empty(count, dtype=numpy.int64), numpy.empty(count, dtype=numpy.int64)
        cells = [array.ctypes.data for array in objects]
        width = objects[0].itemsize
        batch = None
        missing = None
        for start in range(0, count, _CHUNK):
            part = values[start:start + _CHUNK]
            try:
                # Texts alone, the common column: each checked as it is.
                joined, lengths = _texts.packed_texts(part)
            except TypeError:
                if missing is None:
                    missing = series.isna().tolist()
                part = [_column_text(value, gone)
                        for value, gone in zip(part, missing[start:start + _CHUNK])]
                joined, lengths = _texts.packed(part)
            size = len(part)
            if batch is None:
                batch = _answers.Batch(size)
            _check_many(handle, joined, lengths.buffer_info()[0], size, batch.answers_at,
                        batch.datings_at)
            _built.columns(self._places, _answers.REASON_TEXTS, _answers.YEARS_TEXTS,
                           batch.answers, batch.datings, size,
                           tuple(at + start * width for at in cells), possible[start:],
                           after[start:], by[start:])
        frame = dict(zip(_COLUMN_NAMES, objects))
        frame["possible"] = possible
        frame["issued_after"] = after.view("M8[ns]")
        frame["issued_by"] = by.view("M8[ns]")
        return pandas.DataFrame({"input": series.array, **frame}, index=series.index, copy=False)

    def _frame_in_python(self, series: "pandas.Series") -> "pandas.DataFrame":
        """check_column's frame, where _vek is not there to build it."""
        import pandas

        missing = series.isna().tolist()
        texts = [_column_text(value, gone) for value, gone in zip(series.tolist(), missing)]
        answers = self.check_all(texts)
        frame = pandas.DataFrame.from_records(answers, columns=Answer._fields)
        frame["reasons"] = frame["reasons"].map(",".join)
        frame["years"] = frame["years"].map(_answers.years_text)
        frame["possible"] = frame["possible"].astype(bool)
        for name in ("issued_after", "issued_by"):
            frame[name] = pandas.to_datetime(frame[name])
        frame.index = series.index
        frame.insert(0, "input", series.array)
        return frame


# check_column's columns that hold objects, in its order, as _vek writes them.
_COLUMN_NAMES = Answer._fields[:Answer._fields.index("possible")]
_OBJECT_COLUMNS = len(_COLUMN_NAMES)

# The most a number's nine digits can be.
_NINE_DIGITS = 999_999_999


def _column_text(value: object, missing: bool) -> object:
    """What check_column checks for a value: a missing one as an empty
    text, an integer as its nine digits, a text as it is (check_all refuses
    what is no text)."""
    if missing:
        return ""
    if isinstance(value, (str, bytes, bool)):
        return value
    if isinstance(value, numbers.Real) and not isinstance(value, numbers.Integral):
        whole = float(value)
        if not whole.is_integer():
            return value
        value = int(whole)
    if isinstance(value, numbers.Integral):
        number = int(value)
        return f"{number:09d}" if 0 <= number <= _NINE_DIGITS else str(number)
    return value


def own_data() -> str | None:
    """The folder of the data the package holds, as pip's wheel installs
    it (``vek/data``), or None when it holds none."""
    folder = Path(__file__).resolve().parent / "data"
    return str(folder) if (folder / "VEKHIGH.DAT").is_file() else None


def open(dir: str | bytes | os.PathLike | None = None) -> Data:  # noqa: A001 - vek.open, as io.open
    """Reads vek's data: the four files, and VEKDATES.DAT when it is there,
    from dir (``""`` is the current directory). With dir None, the package's
    own data when it holds some (``own_data()``, pip's wheel), else from
    where libvek looks (the current directory, the program's, ``share/vek``
    beside it, then ``share/vek`` beside the library's own folder).

    Raises DataError, with vek's message, for data vek would refuse.

    >>> data = vek.open()
    >>> data.date, data
    ('20110624', <vek.Data of 20110624>)
    >>> data.close()
    >>> vek.open("/nowhere")
    Traceback (most recent call last):
    ...
    vek.DataError: /nowhere/VEKHIGH.DAT: No such file or directory
    """
    if dir is None:
        dir = own_data()
    path = None if dir is None else os.fsencode(dir)
    if path is not None and b"\0" in path:
        raise ValueError("vek: a directory's name has no NUL")
    message = ctypes.create_string_buffer(512)
    pointer = _lib.vek_open(path, message, len(message))
    if not pointer:
        raise DataError._of(message.value.decode("utf-8", "replace"))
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
    """vek's answers for many texts on the data ``check`` uses.

    >>> [answer.today for answer in vek.check_all(["001-08-1234", "900-70-1234", "000-12-3456"])]
    ['issued', 'itin', 'impossible']
    """
    return _default_data().check_all(texts)


def check_column(column: "pandas.Series | Iterable[Text | int]") -> "pandas.DataFrame":
    """vek's answers for a pandas Series on the data ``check`` uses, as
    ``Data.check_column`` gives them: integers are nine digits with their
    leading zeros restored, and a missing value is malformed.

    >>> import pandas
    >>> vek.check_column(pandas.Series([123456789, None]))[["number", "possible", "verdict"]]
            number  possible    verdict
    0  123-45-6789      True  not-valid
    1         None     False  malformed
    """
    return _default_data().check_column(column)


def is_valid(text: Text) -> bool:
    """Whether vek's verdict on SSA's lists of June 2011 is ``"valid"``: many
    numbers SSA has assigned since then are not. ``is_possible`` says
    whether the number can be a Social Security Number today.

    >>> vek.is_valid("001-08-1234"), vek.is_valid("123-45-6789"), vek.is_valid("12")
    (True, False, False)
    """
    return _default_data().check(text).verdict == "valid"


def is_possible(text: Text) -> bool:
    """Whether the number can be a Social Security Number today:
    ``check(text).possible``.

    >>> vek.is_possible("123-45-6789"), vek.is_possible("078-05-1120"), vek.is_possible("12")
    (True, False, False)
    """
    return _default_data().check(text).possible

# Finding and redacting, which ask for the names above.
from ._find import Find, find, redact  # noqa: E402
