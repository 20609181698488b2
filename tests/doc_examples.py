#!/usr/bin/env python3
"""Runs the shell examples of README.md and the manual pages against an
installed prefix.

An example is a fenced block whose lines start with "$ ": each such line is
a command, and the lines after it, up to the next command or the block's
end, are what it prints (standard output and standard error, as a terminal
shows them); in a manual page, a literal display holds them, shown
without trailing blanks. A fenced block whose first line names a file ("/* example.c:",
"# example.py:") is written to that file first, as a reader would save it.
Commands run in a scratch folder holding tests/doc_examples/ and the
prefix's data as "data" (the source tree's name for it), with the
prefix's programs, library, pkg-config files and Python package found as an
installed copy's are. A command this test does not run (its first word not
in kRun) is listed, so that none is skipped unseen.

    doc_examples.py PREFIX PYTHON_DIR DOCUMENT...
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# The programs an example may start; node's examples run in the npm tests.
kRun = {"vek", "vekscan", "vekfind", "vekdata", "printf", "cat", "cc", "./example", "python3"}
kNamed = re.compile(r"^(?:/\*|#|//) ([\w.-]+\.(?:c|py|mjs)):")
kFixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "doc_examples")
# Documents are named from the top of the source tree: there are several README.md.
kSource = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def blocks(text):
    """The fenced blocks of a Markdown text: (first line number, lines)."""
    found, inside, start = [], None, 0
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            if inside is None:
                inside, start = [], number + 1
            else:
                found.append((start, inside))
                inside = None
        elif inside is not None:
            inside.append(line)
    return found


def page_blocks(text):
    """The literal displays (.Bd -literal to .Ed) of a manual page, as shown:
    roff's \\e a backslash, and a command cut by one at its end joined."""
    found, inside, start = [], None, 0
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith(".Bd -literal"):
            inside, start = [], number + 1
        elif line.startswith(".Ed") and inside is not None:
            found.append((start, inside))
            inside = None
        elif inside is not None:
            line = line.replace("\\e", "\\")
            if inside and inside[-1].startswith("$ ") and inside[-1].endswith("\\"):
                inside[-1] = inside[-1][:-1] + line.lstrip()
            else:
                inside.append(line)
    return found


def trimmed(text):
    """A manual page's lines keep no trailing blanks: nor do its examples'."""
    return "".join(line.rstrip() + "\n" for line in text.split("\n")[:-1])


def examples(lines):
    """The commands of a block, each with the output shown after it."""
    runs = []
    for line in lines:
        if line.startswith("$ "):
            runs.append([line[2:], []])
        elif runs:
            runs[-1][1].append(line)
    return [(command, "".join(out + "\n" for out in shown)) for command, shown in runs]


def environment(prefix, python_dir):
    env = dict(os.environ)
    env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")
    env["PKG_CONFIG_PATH"] = os.path.join(prefix, "lib", "pkgconfig")
    env["LD_LIBRARY_PATH"] = os.path.join(prefix, "lib")
    env["PYTHONPATH"] = os.path.join(prefix, python_dir)
    env["LC_ALL"] = "C.UTF-8"
    return env


def main(argv):
    prefix, python_dir, documents = argv[1], argv[2], argv[3:]
    env = environment(os.path.abspath(prefix), python_dir)
    failures, skipped, ran = 0, [], 0
    for document in documents:
        scratch = tempfile.mkdtemp(prefix="vek-doc-")
        try:
            shutil.copytree(kFixtures, scratch, dirs_exist_ok=True)
            # Examples that name a data folder name the source tree's "data".
            shutil.copytree(os.path.join(prefix, "share", "vek"), os.path.join(scratch, "data"))
            page = document.endswith(".1")
            text = open(document, encoding="utf-8").read()
            for start, lines in (page_blocks(text) if page else blocks(text)):
                named = kNamed.match(lines[0]) if lines else None
                if named:
                    with open(os.path.join(scratch, named.group(1)), "w", encoding="utf-8") as f:
                        f.write("\n".join(lines) + "\n")
                for command, want in examples(lines):
                    where = f"{os.path.relpath(document, kSource)}:{start}: $ {command}"
                    if command.split()[0] not in kRun:
                        skipped.append(where)
                        continue
                    ran += 1
                    got = subprocess.run(["bash", "-c", command], cwd=scratch, env=env,
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                         timeout=120).stdout.decode("utf-8", "replace")
                    if page:
                        got = trimmed(got)
                    # -s's rate changes from run to run.
                    got, want = (re.sub(r"\d+ records a second", "N records a second", t)
                                 for t in (got, want))
                    if got != want:
                        failures += 1
                        print(f"FAIL {where}\n--- shown\n{want}--- printed\n{got}---")
        finally:
            shutil.rmtree(scratch)
    for where in skipped:
        print(f"not run here: {where}")
    print(f"{ran} examples run, {failures} differ from what the documents show")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
