"""The examples in the package's docstrings give what they show: on the
shipped data, which libvek finds in the current folder, with the answers
built in C and in Python."""

from __future__ import annotations

import doctest
import importlib.util
from types import ModuleType

import pytest

import vek
from vek import __main__ as vek_main, _answers, _texts

from conftest import VECTOR_SETS


@pytest.mark.parametrize("module", [vek, vek_main, _answers, _texts], ids=lambda module: module.__name__)
def test_the_examples_give_what_they_show(engine: str, module: ModuleType,
                                          monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.chdir(VECTOR_SETS["shipped.tsv"])
    monkeypatch.setattr(vek, "_default", None)
    tests = [test for test in doctest.DocTestFinder().find(module, extraglobs={"vek": vek})
             if test.examples]
    if importlib.util.find_spec("pandas") is None:
        tests = [test for test in tests if not test.name.endswith(".check_column")]
    runner = doctest.DocTestRunner()
    said: list[str] = []
    for test in tests:
        runner.run(test, out=said.append)
    assert runner.failures == 0, "".join(said)
    # Each module has examples, and each was run.
    assert runner.tries > 0


def test_each_field_has_its_entry_in_the_class_docstring_as_its_help() -> None:
    helps = {field: getattr(vek.Answer, field).__doc__ for field in vek.Answer._fields}
    for field, text in helps.items():
        assert text and not text.startswith("Alias for field number"), field
        assert " ".join(text.split()) in " ".join(vek.Answer.__doc__.split()), field
    assert helps["today"].endswith("(the data has no VEKDATES.DAT).")
