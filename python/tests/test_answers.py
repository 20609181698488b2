"""An Answer as a user reads it: the names its Literal types allow are
libvek's own; number and possible in its repr, _asdict and as_dict, which
is vekscan's JSON; possible as libvek's vek_possible has it; the one-shot
functions on the default data; and what ``from vek import *`` brings."""

from __future__ import annotations

import builtins
import ctypes
import datetime
import json
import subprocess
import typing

import pytest

import vek
from vek import _answers, _library

from conftest import VECTOR_SETS
from test_vectors import texts


def test_the_literal_types_hold_libvek_names_in_its_order() -> None:
    lib = _library.load()[0]
    assert typing.get_args(vek.Verdict) == tuple(_library.names(lib.vek_verdict_name))
    assert typing.get_args(vek.Reason) == tuple(_library.names(lib.vek_reason_name))
    assert typing.get_args(vek.Today) == tuple(_library.names(lib.vek_today_name))
    hints = typing.get_type_hints(vek.Answer)
    assert hints["verdict"] == vek.Verdict
    assert hints["today"] == vek.Today
    assert hints["reasons"] == tuple[vek.Reason, ...]
    assert hints["possible"] is bool


def test_import_star_keeps_the_builtin_open() -> None:
    names: dict = {}
    exec("from vek import *", names)
    assert names.get("open", builtins.open) is builtins.open
    assert "open" not in vek.__all__
    assert callable(vek.open) and vek.open is not builtins.open
    # Every name it promises is there, the API's new ones too.
    assert {"check", "check_all", "check_column", "is_valid", "is_possible", "DataError"} <= set(names)


DATED = vek.Answer(number="002-02-0003", verdict="valid", reasons=(), area="002", group="02",
                   serial="0003", place="New Hampshire", years=(2004, 2006), today="issued",
                   possible=True, issued_after=datetime.date(2004, 9, 1),
                   issued_by=datetime.date(2006, 5, 1))


def test_number_and_possible_are_in_repr_and_asdict(engine: str) -> None:
    with vek.open(VECTOR_SETS["shipped.tsv"]) as data:
        answer = data.check("002 02 0003")
        assert answer == DATED
        assert data.check_all(["002020003"]) == [DATED]
    assert repr(answer).startswith("Answer(number='002-02-0003', verdict='valid', ")
    assert "today='issued', possible=True" in repr(answer)
    fields = answer._asdict()
    assert list(fields) == list(vek.Answer._fields)
    assert (fields["number"], fields["possible"]) == ("002-02-0003", True)


def test_as_dict_goes_through_json() -> None:
    assert json.loads(json.dumps(DATED.as_dict())) == {
        "number": "002-02-0003", "verdict": "valid", "reasons": [], "area": "002", "group": "02",
        "serial": "0003", "place": "New Hampshire", "years": "2004-2006", "today": "issued",
        "possible": True, "issued_after": "2004-09-01", "issued_by": "2006-05-01"}
    assert DATED.as_dict()["years"] == "2004-2006"
    assert DATED._replace(years=(1970, 1970)).as_dict()["years"] == "1970"
    # The answer itself is left as it was.
    assert DATED.issued_after == datetime.date(2004, 9, 1) and DATED.years == (2004, 2006)


@pytest.mark.parametrize("name", list(VECTOR_SETS))
def test_as_dict_is_vekscan_json_row_after_line_and_input(engine: str, vekscan: str, name: str) -> None:
    given = texts()
    run = subprocess.run([vekscan, "-f", "jsonl", "-d", str(VECTOR_SETS[name])],
                         input=b"\n".join(given) + b"\n", capture_output=True)
    assert run.returncode in (0, 1), run.stderr
    want = [json.loads(line) for line in run.stdout.splitlines()]
    for row in want:
        del row["line"], row["input"]
    with vek.open(VECTOR_SETS[name]) as data:
        got = [json.loads(json.dumps(answer.as_dict())) for answer in data.check_all(given)]
    differ = [(g, w) for g, w in zip(got, want) if g != w]
    assert len(got) == len(want) and not differ, differ[:5]


def test_possible_is_whatever_libvek_vek_possible_says(engine: str,
                                                        monkeypatch: pytest.MonkeyPatch) -> None:
    # A stand-in for vek_possible that says the opposite: the answers follow
    # it, so that the rule is libvek's alone, never the package's own.
    real = _answers._POSSIBLE
    opposite = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
        lambda answer, dating: 1 - real(answer, dating))
    given = texts()
    with vek.open(VECTOR_SETS["shipped.tsv"]) as data:
        want = [answer.possible for answer in data.check_all(given)]
        assert set(want) == {True, False}
        if engine == "python":
            monkeypatch.setattr(_answers, "_POSSIBLE", opposite)
        else:
            _answers.set_up(vek._built, vek.Answer, opposite)
        try:
            answers = data.check_all(given)
            one = [data.check(text) for text in given[:200]]
        finally:
            if engine == "built":
                _answers.set_up(vek._built, vek.Answer, real)
    assert [answer.possible for answer in answers] == [not possible for possible in want]
    assert [answer.possible for answer in one] == [not possible for possible in want[:200]]


# (text, is_valid, is_possible) on the shipped data: the verdict of 2011,
# and what the number can be today.
ONE_SHOT = [
    ("001-08-1234", True, True),      # issued
    ("123-45-6789", False, True),     # assignable: not issued by 2011
    ("078-05-1120", False, False),    # misused
    ("987-65-4320", False, False),    # advertising, in an ITIN group: misused
    ("900-70-1234", False, False),    # an ITIN
    ("000-12-3456", False, False),    # impossible
    ("12", False, False),             # malformed
    (b"001081234", True, True),
]


@pytest.mark.parametrize(("text", "valid", "possible"), ONE_SHOT)
def test_is_valid_and_is_possible(engine: str, monkeypatch: pytest.MonkeyPatch, text: vek.Text,
                                  valid: bool, possible: bool) -> None:
    monkeypatch.chdir(VECTOR_SETS["shipped.tsv"])
    monkeypatch.setattr(vek, "_default", None)
    assert (vek.is_valid(text), vek.is_possible(text)) == (valid, possible)
    assert vek.check(text).possible is possible


def test_the_one_shot_functions_use_the_default_data(monkeypatch: pytest.MonkeyPatch) -> None:
    # On the fixture, 123-45-6789 is valid, in New York; on the shipped data
    # it is not.
    monkeypatch.chdir(VECTOR_SETS["fixture.tsv"])
    monkeypatch.setattr(vek, "_default", None)
    # libvek's own search, as a package without data of its own (not a wheel) has it.
    monkeypatch.setattr(vek, "own_data", lambda: None)
    assert vek.is_valid("123-45-6789") and vek.is_possible("123-45-6789")
    pandas = pytest.importorskip("pandas")
    frame = vek.check_column(pandas.Series(["123-45-6789", 123456789]))
    assert frame["place"].tolist() == ["New York", "New York"]
