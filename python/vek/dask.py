"""vek's answers over Dask: the pandas ``check_column`` on each partition of a
Dask Series or DataFrame, on a cluster or on one machine.

    >>> import dask.dataframe as dd
    >>> import vek.dask
    >>> frame = dd.read_csv("staff-*.csv", dtype=str, keep_default_na=False)  # doctest: +SKIP
    >>> checked = vek.dask.check_frame(frame, "ssn", born="birth_date", keep=True)  # doctest: +SKIP
    >>> checked[~checked.possible].to_csv("cannot-*.csv")  # doctest: +SKIP

Each partition gets exactly the frame ``vek.check_column`` gives for it, with
the same columns and dtypes. The workers check on vek's default data, the
data ``vek.check`` uses, which each worker process opens once, on its first
partition: nothing is sent from the client but the graph, and the client
needs no data at all.

Dask itself is imported only when one of these functions is called:
``import vek.dask`` costs nothing on a machine without it.
"""

from __future__ import annotations

import datetime
import functools
import numbers
import re
from collections.abc import Iterable
from typing import TYPE_CHECKING, Any

import vek

if TYPE_CHECKING:
    import dask.dataframe
    import pandas

__all__ = ["check_column", "check_frame"]

#: The column check_frame adds with born.
BEFORE_BIRTH = "before_birth"

# check_column's dtypes: text columns (None where there is none) are object,
# possible is bool and the two dates datetime64, NaT when there is none.
# test_dask holds these to check_column's own frames.
_DTYPES = {"possible": "bool", "issued_after": "datetime64[ns]", "issued_by": "datetime64[ns]"}


def check_column(series: "dask.dataframe.Series") -> "dask.dataframe.DataFrame":
    """vek's answers for a Dask Series, partition by partition: a Dask
    DataFrame with the Series' index and ``vek.check_column``'s columns,
    ``input`` (the value, of the Series' dtype) then the Answer's fields.
    Integers are nine digits with their leading zeros restored, a missing
    value is malformed, as in ``vek.check_column``.
    """
    _dask_series(series, "check_column")
    return series.map_partitions(vek.check_column, meta=_answers_meta(series._meta))


def check_frame(frame: "dask.dataframe.DataFrame", column: Any, born: Any = None,
                keep: bool | Iterable[Any] = False) -> "dask.dataframe.DataFrame":
    """vek's answers for the column named column of a Dask DataFrame, as
    ``check_column`` gives them, with vekscan's ``--keep`` and ``--born``:

    keep
        True: each row starts with all of the frame's columns, as vekscan's
        ``--keep`` starts it with the record's fields; a list of names:
        those columns, in that order; False: none.
    born
        The name of the column of the holder's birth dates: the rows get a
        last column, ``before_birth`` (pandas' nullable ``boolean``): True
        when the dates show the whole group issued before the birth date
        (``issued_by`` before it), a sign that the number was not assigned
        at birth; False when they show its first numbers issued on or after
        it (``issued_after``); NA when they cannot tell, or the date is
        missing or cannot be read, as vekscan leaves it empty. A date is
        text as vekscan reads it (``YYYY-MM-DD``, ``MM/DD/YYYY`` with month
        and day of one digit too, ``YYYYMMDD``, or a bare year, its first
        day, with spaces or tabs around), an integer read as that text
        (``19900101``, ``1990``), or a date or timestamp.

    A name that is not a column, or a kept column named as one of the
    answer's, is a ValueError, raised here rather than on the workers.
    """
    _dask_frame(frame, "check_frame")
    names = list(frame.columns)
    _name_of(names, column, "column")
    if born is not None:
        _name_of(names, born, "born")
    if keep is True:
        kept = names
    elif keep is False or keep is None:
        kept = []
    elif isinstance(keep, (str, bytes)):
        raise TypeError("vek.dask: keep is True, False or a list of column names, not one name")
    else:
        kept = [_name_of(names, name, "keep") for name in keep]
    answers = list(_answers_meta(frame._meta[column]).columns)
    if born is not None:
        answers.append(BEFORE_BIRTH)
    clash = [name for name in kept if name in answers]
    if clash:
        raise ValueError(f"vek.dask: kept column {clash[0]!r} has the name of an answer's column; "
                         f"rename it, or keep the others")
    if len(set(kept)) != len(kept):
        raise ValueError("vek.dask: keep names a column twice")
    meta = _frame_answers(frame._meta, column, born, kept, meta=True)
    return frame.map_partitions(_frame_answers, column, born, kept, meta=meta)


def _dask_series(series: object, name: str) -> None:
    import dask.dataframe  # only here: vek needs no Dask until it is used

    if not isinstance(series, dask.dataframe.Series):
        raise TypeError(f"vek.dask: {name} takes a Dask Series, not {type(series).__name__}; "
                        f"vek.check_column takes a pandas one")


def _dask_frame(frame: object, name: str) -> None:
    import dask.dataframe

    if not isinstance(frame, dask.dataframe.DataFrame):
        raise TypeError(f"vek.dask: {name} takes a Dask DataFrame, not {type(frame).__name__}")


def _name_of(names: list, name: Any, what: str) -> Any:
    if name not in names:
        raise ValueError(f"vek.dask: {what}: no column named {name!r}; the columns are: "
                         f"{', '.join(map(str, names))}")
    return name


def _answers_meta(series: "pandas.Series") -> "pandas.DataFrame":
    """The empty frame check_column gives for a partition like series."""
    import pandas

    columns = {"input": series.array[:0]}
    for field in vek.Answer._fields:
        columns[field] = pandas.Series(dtype=_DTYPES.get(field, "object"), index=series.index[:0])
    return pandas.DataFrame(columns, index=series.index[:0])


def _frame_answers(part: "pandas.DataFrame", column: Any, born: Any, kept: list,
                   meta: bool = False) -> "pandas.DataFrame":
    """One partition's rows: the kept columns, check_column's, before_birth.
    With meta, the empty frame of that layout, made without data."""
    answers = _answers_meta(part[column]) if meta else vek.check_column(part[column])
    for at, name in enumerate(kept):
        answers.insert(at, name, part[name].array)
    if born is not None:
        answers[BEFORE_BIRTH] = _before_birth(answers, part[born])
    return answers


def _before_birth(answers: "pandas.DataFrame", born: "pandas.Series") -> Any:
    """vekscan's before_birth, from the answers' today and dates and the
    birth dates, compared as yyyymmdd (0 for none): pandas' datetime64
    holds no year before 1677, a birth date may."""
    import numpy
    import pandas

    days = numpy.array(_born_days(born), dtype=numpy.int64)
    after, by = _days(answers["issued_after"]), _days(answers["issued_by"])
    issued = (answers["today"] == "issued").to_numpy() & (days != 0)
    yes = issued & (by != 0) & (by < days)
    no = issued & ~yes & (after != 0) & (after >= days)
    out = pandas.array([pandas.NA] * len(days), dtype="boolean")
    out[yes] = True
    out[no] = False
    return out


def _days(dates: "pandas.Series") -> Any:
    """datetime64 as yyyymmdd, NaT as 0."""
    import numpy

    days = dates.dt.year * 10000 + dates.dt.month * 100 + dates.dt.day
    return days.fillna(0).to_numpy(dtype=numpy.int64)


def _born_days(born: "pandas.Series") -> list[int]:
    """Each birth date as yyyymmdd, 0 where there is none or it cannot be
    read."""
    import pandas

    if pandas.api.types.is_datetime64_any_dtype(born.dtype):
        return _days(born).tolist()
    missing = born.isna().tolist()
    return [0 if gone else _born_day(value) for value, gone in zip(born.tolist(), missing)]


# vekscan's forms of a birth date, once spaces and tabs around are gone.
_YEAR = re.compile(r"([0-9]{4})")
_COMPACT = re.compile(r"([0-9]{4})([0-9]{2})([0-9]{2})")
_ISO = re.compile(r"([0-9]{4})-([0-9]{2})-([0-9]{2})")
_AMERICAN = re.compile(r"([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})")


def _born_day(value: object) -> int:
    """One birth date as yyyymmdd, 0 when it cannot be read."""
    if isinstance(value, datetime.date):  # datetime and pandas' Timestamp too
        return value.year * 10000 + value.month * 100 + value.day
    if isinstance(value, str):
        return _text_day(value)
    if isinstance(value, bytes):
        # Only ASCII digits count: any other byte stands for itself.
        return _text_day(value.decode("latin-1"))
    if isinstance(value, numbers.Integral) and not isinstance(value, bool):
        return _text_day(str(int(value)))
    if isinstance(value, numbers.Real) and float(value).is_integer():
        return _text_day(str(int(value)))
    return 0


@functools.lru_cache(maxsize=1 << 16)
def _text_day(text: str) -> int:
    """A birth date's text as yyyymmdd, as vekscan reads it; 0 when it
    cannot be read. Birth dates repeat: each text is read once."""
    text = text.strip(" \t")
    if found := _YEAR.fullmatch(text):
        year, month, day = int(found[1]), 1, 1
    elif found := _COMPACT.fullmatch(text) or _ISO.fullmatch(text):
        year, month, day = int(found[1]), int(found[2]), int(found[3])
    elif found := _AMERICAN.fullmatch(text):
        month, day, year = int(found[1]), int(found[2]), int(found[3])
    else:
        return 0
    if year < 1000:
        return 0
    try:
        datetime.date(year, month, day)  # a day of the calendar
    except ValueError:
        return 0
    return year * 10000 + month * 100 + day
