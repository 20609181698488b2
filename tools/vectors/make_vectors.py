#!/usr/bin/env python3
"""Regenerates the conformance vectors in tests/vectors from vek and vekscan.

inputs.txt holds the texts, one a line; shipped.tsv, fixture.tsv and
undated.tsv hold vekscan's TSV rows for them on the shipped data, on the
dated test fixture (committed beside them in fixture/) and on the fixture
without its dating file (undated/). Each row is checked against what vek
itself prints for its text before anything is written.

Run from the project's top folder after `cmake --workflow --preset default`:
    python3 tools/vectors/make_vectors.py [BUILD_DIR]
"""

import os
import random
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
VECTORS = os.path.join(TOP, "tests", "vectors")


def texts(pocketbook):
    """A few thousand texts: every area, every group of a few areas, every
    listed number, odd spellings and long inputs, and random numbers."""
    out = []
    for area in range(1000):
        out.append("%03d-%02d-%04d" % (area, area % 100, 1 + area % 9999))
    for area in (1, 5, 123, 700, 728, 729, 733, 750, 772, 773, 899, 900, 949, 999):
        for group in range(100):
            out.append("%03d-%02d-0001" % (area, group))
    out += ["%s-%s-%s" % (n[:3], n[3:5], n[5:]) for n in pocketbook]
    out += pocketbook
    out += [
        "", " ", "12345", "123-45-678", "1234567890", "123-45-67890", "abc", "n/a",
        "123 45 6789", " 123-45-6789 ", "123.45.6789", "123/45/6789", "(123) 45-6789",
        "SSN: 123-45-6789", "123-45-6789x", "000-00-0000", "123-00-4567", "123-45-0000",
        "666-12-3456", "078-05-1120", "001-08-1234", "001-11-0001", "001-13-0001",
        "123-45-678                      9", "123-45-678                     9",
        "12\\3\t45 6789", "\u00e9123-45-6789", "123\u201345\u20136789",
        "9" * 9, "9" * 10, "0" * 9, "1" * 32, "1" * 33,
        "123-45-6789" + "x" * 300, "x" * 255 + "123456789", "x" * 256 + "123456789",
    ]
    rng = random.Random(2026)
    forms = ["%03d-%02d-%04d", "%03d%02d%04d", "%03d %02d %04d"]
    for k in range(1500):
        out.append(forms[k % 3] % (rng.randrange(1000), rng.randrange(100), rng.randrange(10000)))
    # Characters of two bytes before the digits: as UTF-8, they take the
    # last digits, or all of them, past the bytes vek looks at.
    out += ["\u00e9" * 11 + "123-45-6789", "\u00e9" * 12 + "123-45-6789", "\u00e9" * 16 + "123-45-6789"]
    # U+FFFD, three bytes, as the npm and Python packages write a lone
    # surrogate, which UTF-8 cannot hold: their tests check the surrogate
    # against these rows. Eight of them take the last digits past the 32 bytes.
    out += ["\ufffd 001-08-1234", "\ufffd" * 8 + "001-08-1234"]
    return out


def vekscan_rows(build, data_dir, inputs):
    run = subprocess.run([os.path.join(build, "vekscan"), "-d", data_dir, inputs],
                         capture_output=True)
    if run.returncode not in (0, 1):
        sys.exit("make_vectors: vekscan failed: " + run.stderr.decode(errors="replace"))
    return run.stdout


def unescape(text):
    out, k = [], 0
    while k < len(text):
        c = text[k]
        if c == "\\" and k + 1 < len(text):
            k += 1
            c = {"t": "\t", "r": "\r", "n": "\n"}.get(text[k], text[k])
        out.append(c)
        k += 1
    return "".join(out)


IN = b"This Social Security Number was issued in "


def vek_prints(row):
    """What vek prints for the answer in a row (its fields by column name):
    its forms, since a place from a piece of a long line has no line feed of
    its own."""
    verdict, reasons, place, years = row["verdict"], row["reasons"], row["place"], row["years"]
    if verdict == "malformed":
        return [(b"", b"Usage: VEK 123-45-6789\n", 1)]
    if verdict == "not-valid":
        alert = b""
        if "pocketbook" in reasons.split(","):
            alert = (b"\nALERT:  This VEK is a \"pocketbook\" number, and is not valid.\n"
                     b"See README.TXT for details.\n")
        return [(alert + b"\n*** THIS SOCIAL SECURITY NUMBER IS NOT VALID ***\n", b"", 0)]
    year_line = IN + years.encode() + b"\n" if years else b""
    if not place:
        return [(year_line, b"", 0)]
    line = b"\n" + IN + unescape(place).encode() + b"\n"
    return [(line + b"\n" + year_line, b"", 0), (line + year_line, b"", 0)]


def check_against_vek(build, data_dir, lines, rows):
    vek = os.path.join(build, "vek")
    header, *body = rows.decode().split("\n")[:-1]
    names = header.split("\t")
    if len(body) != len(lines):
        sys.exit("make_vectors: %d rows for %d texts" % (len(body), len(lines)))
    for text, row in zip(lines, body):
        want = vek_prints(dict(zip(names, row.split("\t"))))
        run = subprocess.run([vek, text], capture_output=True, cwd=data_dir)
        if (run.stdout, run.stderr, run.returncode) not in want:
            sys.exit("make_vectors: vek and vekscan differ on %r:\n%r\n%r" % (text, run, row))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build", "default")
    with open(os.path.join(TOP, "data", "FAKEVEKS.LST"), encoding="latin-1") as f:
        pocketbook = [line[:9] for line in f if line[:9].isdigit()]
    lines = texts(pocketbook)
    inputs = os.path.join(VECTORS, "inputs.txt")
    with open(inputs, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))
    fixture = os.path.join(VECTORS, "fixture")
    undated = os.path.join(VECTORS, "undated")
    for data_dir in (fixture, undated):
        subprocess.run([os.path.join(build, "tests", "vek_write_fixture"), data_dir], check=True)
    os.remove(os.path.join(undated, "VEKDATES.DAT"))
    sets = (("shipped.tsv", os.path.join(TOP, "data")), ("fixture.tsv", fixture),
            ("undated.tsv", undated))
    for name, data_dir in sets:
        rows = vekscan_rows(build, data_dir, inputs)
        check_against_vek(build, data_dir, lines, rows)
        with open(os.path.join(VECTORS, name), "wb") as f:
            f.write(rows)
    print("make_vectors: %d texts, on %d data sets" % (len(lines), len(sets)))


if __name__ == "__main__":
    main()
