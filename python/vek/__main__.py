r"""``python3 -m vek [-d DIR] TEXT...``: vekscan's rows for the texts.

Writes vekscan's TSV header, then a row for each TEXT, as ``vekscan`` writes
them for the TEXTs given one a line (a TEXT with a line end in it is one row
here, its line end escaped). The exit status is vekscan's: 0 when every
number can be a Social Security Number today (``Answer.possible``), 1 when
some cannot, 2 on trouble (a usage error, data vek refuses, output that
cannot be written).

    >>> from vek import __main__
    >>> print(__main__.tsv("tab\there, back\\slash, bell\a, NEL\x85, \u00e9"))
    tab\there, back\\slash, bell\x07, NEL\xC2\x85, é
    >>> print(__main__.row(1, b"\xff001-08-1234", vek.check("001-08-1234")))  # doctest: +NORMALIZE_WHITESPACE
    1  �001-08-1234  001-08-1234  valid    001  08  1234  New Hampshire  2008-2010  issued  yes
    2008-10-01  2010-08-02
"""

from __future__ import annotations

import datetime
import os
import signal
import sys

import vek
from vek import _answers, _texts

USAGE = "usage: python3 -m vek [-d DIR] TEXT..."
HELP = f"""{USAGE}

Checks each TEXT as vek does and writes vekscan's rows for them: its TSV
header, and a row for each TEXT, as vekscan writes them for the TEXTs one a
line.

  -d DIR      reads the data files from DIR
  -h, --help  prints this and exits

-- ends the options. The exit status is 0 when every number can be a Social
Security Number today (issued or assignable; with no dating file, valid), 1
when some cannot, 2 on trouble.
"""

# vekscan's columns: the line and the input, then the Answer's fields.
COLUMNS = ("line", "input", *vek.Answer._fields)

# vekscan's TSV: a tab, a line end and the backslash by name; any other
# control character (C0, DEL, C1) as \xHH of its UTF-8 bytes.
_ESCAPES = {code: "\\x%02X" % code for code in [*range(0x20), 0x7F]}
_ESCAPES.update({code: "\\xC2\\x%02X" % code for code in range(0x80, 0xA0)})
_ESCAPES.update({ord("\t"): "\\t", ord("\r"): "\\r", ord("\n"): "\\n", ord("\\"): "\\\\"})

# vekscan shows this many bytes of a text, then "..." when there are more.
_SHOWN_BYTES = 256


def tsv(text: str) -> str:
    """A text as vekscan's TSV rows write it."""
    return text.translate(_ESCAPES)


def shown(raw: bytes) -> str:
    """A text as vekscan's input column shows it: its first bytes, each that
    starts no character of UTF-8 as U+FFFD, and "..." when there were more."""
    cut = raw[:_SHOWN_BYTES] + (b"..." if len(raw) > _SHOWN_BYTES else b"")
    return tsv(cut.decode("utf-8", _texts.ERRORS))


def _date(date: datetime.date | None) -> str:
    return "" if date is None else date.isoformat()


def row(line: int, raw: bytes, answer: vek.Answer) -> str:
    """vekscan's TSV row for a text, without its line end."""
    return "\t".join((
        str(line), shown(raw), answer.number or "", answer.verdict, ",".join(answer.reasons),
        answer.area or "", answer.group or "", answer.serial or "", tsv(answer.place or ""),
        _answers.years_text(answer.years) or "", answer.today, "yes" if answer.possible else "no",
        _date(answer.issued_after), _date(answer.issued_by)))


# Straight to the descriptors, as vekscan writes: nothing is left in a
# buffer to fail again at exit, and a closed one (sys.stdout None) is an
# error like any other.
_OUT, _ERR = 1, 2


def _write(fd: int, text: str) -> None:
    view = memoryview(text.encode("utf-8", _texts.ERRORS))
    while view:
        view = view[os.write(fd, view):]


def _say(text: str) -> None:
    """A message on standard error; lost when it cannot be written."""
    try:
        _write(_ERR, text + "\n")
    except OSError:
        pass


def _safe(text: str) -> str:
    """A message's text with no control character in it, as vekscan shows
    one: each control (C0, DEL, C1) and each byte that is no UTF-8 as \\xHH."""
    out = []
    for char in text:
        code = ord(char)
        if 0xDC80 <= code <= 0xDCFF:  # surrogateescape's stand-in for a byte
            out.append("\\x%02X" % (code - 0xDC00))
        elif code < 0x20 or 0x7F <= code < 0xA0:
            out.append("".join("\\x%02X" % byte for byte in char.encode()))
        else:
            out.append(char)
    return "".join(out)


def _refuse(message: str) -> int:
    _say(f"vek: {message}\n{USAGE}")
    return 2


def _put(text: str, status: int) -> int:
    """Writes text to standard output; status, or 2 when it cannot."""
    try:
        _write(_OUT, text)
    except OSError as error:
        _say(f"vek: standard output: {error.strerror}")
        return 2
    return status


def main(argv: list[str]) -> int:
    """Runs ``python3 -m vek`` on argv (without the program's name); the
    exit status."""
    texts: list[bytes] = []
    directory = None
    args = iter(argv)
    for arg in args:
        if arg == "--":
            texts += map(os.fsencode, args)
        elif arg in ("-h", "--help"):
            return _put(HELP, 0)
        elif arg == "-d":
            directory = next(args, None)
            if directory is None:
                return _refuse("-d lacks its value")
        elif arg.startswith("-") and arg != "-":
            return _refuse(f"unknown option {_safe(arg)}")
        else:
            texts.append(os.fsencode(arg))
    if not texts:
        _say(USAGE)
        return 2
    try:
        with vek.open(directory) as data:
            answers = data.check_all(texts)
    except vek.DataError as error:
        _say(f"vek: {_safe(str(error))}")
        return 2
    lines = ["\t".join(COLUMNS)]
    lines += [row(k, raw, answer) for k, (raw, answer) in enumerate(zip(texts, answers), 1)]
    return _put("\n".join(lines) + "\n", 0 if all(answer.possible for answer in answers) else 1)


if __name__ == "__main__":
    # A closed pipe or ^C ends the run as it ends vekscan's, without a traceback.
    for name in ("SIGPIPE", "SIGINT"):
        if hasattr(signal, name):
            signal.signal(getattr(signal, name), signal.SIG_DFL)
    sys.exit(main(sys.argv[1:]))
