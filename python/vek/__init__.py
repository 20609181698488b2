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

import ctypes
import datetime
import os
import threading
from collections.abc import Iterable
from itertools import islice
from typing import TYPE_CHECKING, NamedTuple, Union

from . import _answers, _library, _texts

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

    Fields:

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
    issued_after
        For an issued number, the date of the list before the first that
        showed its group; None when the first list already did.
    issued_by
        For an issued number, the date of the first list that showed a later
        group, by which the whole group had been issued; None when none did.

    >>> answer = vek.check("123-45-6789")
    >>> answer.verdict, answer.reasons, answer.number, answer.place, answer.today
    ('not-valid', ('not-issued',), '123-45-6789', None, 'assignable')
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
        buffer, length, answer, dating = self._scratch.addresses
        _LENGTH.pack_into(buffer, _LENGTH_AT, len(raw))
        _check_many(handle, raw, length, 1, answer, dating)
        if _built is not None:
            return _built.answer(self._places, buffer)
        return _answers.one(Answer, self._places, buffer)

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

    def check_column(self, column: "pandas.Series | Iterable[Text]") -> "pandas.DataFrame":
        """vek's answers for a pandas Series of texts, as a DataFrame with
        its index and vekscan's columns: ``input`` (the value itself),
        ``number`` (``"001-08-1234"``, None when malformed), ``verdict``, ``reasons`` (comma-separated, as vekscan writes them),
        ``area``, ``group``, ``serial``, ``place``, ``years`` (``"1936-2003"``
        or ``"1970"``, as vekscan writes them), ``today``, ``issued_after``
        and ``issued_by`` (datetime64, NaT when none). A missing value (None,
        NaN, pandas.NA) is checked as an empty text: malformed.

        Needs pandas; everything else in vek works without it.

        >>> import pandas
        >>> with vek.open() as data:
        ...     frame = data.check_column(pandas.Series(["001-08-1234", None], index=["a", "b"]))
        >>> frame.loc["a", ["number", "place", "years"]].tolist()
        ['001-08-1234', 'New Hampshire', '2008-2010']
        >>> frame.loc["b", "verdict"], frame.loc["b", "reasons"]
        ('malformed', 'blank')
        """
        import pandas  # only here: vek itself needs no pandas

        series = column if isinstance(column, pandas.Series) else pandas.Series(list(column))
        missing = series.isna().tolist()
        texts = ["" if gone else value for value, gone in zip(series.tolist(), missing)]
        answers = self.check_all(texts)
        frame = pandas.DataFrame.from_records(answers, columns=Answer._fields)
        frame["reasons"] = frame["reasons"].map(",".join)
        frame["years"] = frame["years"].map(_answers.years_text)
        for name in ("issued_after", "issued_by"):
            frame[name] = pandas.to_datetime(frame[name])
        frame.index = series.index
        frame.insert(0, "input", series.array)
        frame.insert(1, "number", [answer.number for answer in answers])
        return frame


def open(dir: str | bytes | os.PathLike | None = None) -> Data:  # noqa: A001 - vek.open, as io.open
    """Reads vek's data: the four files, and VEKDATES.DAT when it is there,
    from dir (``""`` is the current directory); with dir None, from where
    libvek looks (the current directory, the program's, ``share/vek`` beside
    it, then ``share/vek`` beside the library's own folder).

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
    """vek's answers for many texts on the data ``check`` uses.

    >>> [answer.today for answer in vek.check_all(["001-08-1234", "900-70-1234", "000-12-3456"])]
    ['issued', 'itin', 'impossible']
    """
    return _default_data().check_all(texts)
