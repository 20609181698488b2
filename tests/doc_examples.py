#!/usr/bin/env python3
"""Runs the shell examples of README.md, the guides and the manual pages
against an installed prefix, and checks the Markdown documents' links.

An example is a fenced block whose lines start with "$ ": each such line is
a command, and the lines after it, up to the next command or the block's
end, are what it prints (standard output and standard error, as a terminal
shows them); in a manual page, a literal display holds them, shown
without trailing blanks. A fenced block whose first line names a file ("/* example.c:",
"# example.py:") is written to that file first, as a reader would save it.
Commands run in a scratch folder holding tests/doc_examples/ and the
prefix's data as "data" (the source tree's name for it), with SSA's lists
as ../shared/ssa-high-groups beside it when the source tree has them there
(else a command that names ../shared is not run), and with the
prefix's programs, library, pkg-config files and Python package found as an
installed copy's are. A command this test does not run (its first word not
in kRun) is listed, so that none is skipped unseen.

In a Markdown document every relative link must name a file or folder of
the tree, and its #anchor a heading of that document (as GitHub makes
anchors of headings).

A DOCUMENT that is a folder stands for each .md and .1 file in it.

    doc_examples.py PREFIX PYTHON_DIR DOCUMENT...
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# The programs an example may start; node's examples run in the npm tests.
kRun = {"vek", "vekscan", "vekdata", "printf", "cat", "cc", "./example", "python3"}
kRun |= {"cp", "head", "./check"}  # the data copied to damage, a file's first lines, README's C example
kRun |= {"sqlite3", "/usr/bin/python3"}  # docs/sqlite.md: the shell, and Debian's python3 that loads extensions
kRun |= {"vekfind"}
kNamed = re.compile(r"^(?:/\*|#|//) ([\w.-]+\.(?:c|py|mjs)):")
kFixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "doc_examples")
# Documents are named from the top of the source tree: there are several README.md.
kSource = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
kLists = os.path.join(os.path.dirname(kSource), "shared")
# [text](target), not an image's; the target up to a blank or the closing parenthesis.
kLink = re.compile(r"(?<!!)\[[^\]]*\]\(([^)\s]+)\)")


def blocks(text):
    """The fenced blocks of a Markdown text: (first line number, lines); a
    block indented in a list item, its lines without the indent."""
    found, inside, start, indent = [], None, 0, ""
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip(" ").startswith("```"):
            if inside is None:
                inside, start, indent = [], number + 1, line[:len(line) - len(line.lstrip(" "))]
            else:
                found.append((start, inside))
                inside = None
        elif inside is not None:
            inside.append(line[len(indent):] if line.startswith(indent) else line)
    return found


def page_blocks(text):
    """The literal displays (.Bd -literal to .Ed) of a manual page, as shown:
    roff's \\e a backslash, a command cut by one at its end joined, as the
    shell joins it, and a line that roff continues (a bare backslash at its
    end) joined as roff shows it."""
    found, inside, start, continued = [], None, 0, False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith(".Bd -literal"):
            inside, start, continued = [], number + 1, False
        elif line.startswith(".Ed") and inside is not None:
            found.append((start, inside))
            inside = None
        elif inside is not None:
            shown = line.replace("\\e", "\\")
            if continued:
                inside[-1] += shown
            elif inside and inside[-1].startswith("$ ") and inside[-1].endswith("\\"):
                inside[-1] = inside[-1][:-1] + shown.lstrip()
            else:
                inside.append(shown)
            continued = line.endswith("\\") and not line.endswith("\\\\")
            if continued:
                inside[-1] = inside[-1][:-1]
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


def environment(prefix, python_dir, python_bin):
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([os.path.join(prefix, "bin"), python_bin, env.get("PATH", "")])
    env["PKG_CONFIG_PATH"] = os.path.join(prefix, "lib", "pkgconfig")
    env["LD_LIBRARY_PATH"] = os.path.join(prefix, "lib")
    env["PYTHONPATH"] = os.path.join(prefix, python_dir)
    env["LC_ALL"] = "C.UTF-8"
    return env


def anchor(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped,
    blanks as hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def anchors(path):
    """The anchors of a Markdown document's headings, a repeated one as
    name-1, name-2 after the first."""
    made, seen, inside = set(), {}, False
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.lstrip(" ").startswith("```"):
            inside = not inside
        elif not inside and re.match(r"#{1,6} ", line):
            name = anchor(line.lstrip("#"))
            made.add(name if name not in seen else f"{name}-{seen[name]}")
            seen[name] = seen.get(name, 0) + 1
    return made


def broken_links(document):
    """Each relative link of a Markdown document, its text perhaps over two
    lines, whose file, or anchor in it, is not there."""
    kept, inside = [], False
    for line in open(document, encoding="utf-8").read().split("\n"):
        fence = line.lstrip(" ").startswith("```")
        inside = inside != fence
        kept.append("" if inside or fence or line.startswith("    ") else line)
    # Code spans hold no links; their line ends stay, to count lines by.
    text = re.sub(r"`[^`]*`", lambda code: "\n" * code.group(0).count("\n"), "\n".join(kept))
    broken = []
    for link in kLink.finditer(text):
        target = link.group(1)
        if re.match(r"[a-z]+:", target):
            continue
        number = text.count("\n", 0, link.start(1)) + 1
        path, _, name = target.partition("#")
        path = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
        if not os.path.exists(path):
            broken.append(f"{os.path.relpath(document, kSource)}:{number}: {target}: no such file")
        elif name and (not path.endswith(".md") or name not in anchors(path)):
            broken.append(f"{os.path.relpath(document, kSource)}:{number}: {target}: no such heading")
    return broken


def documents_of(names):
    """The documents named, a folder's .md and .1 files in name order."""
    found = []
    for name in names:
        if os.path.isdir(name):
            found += sorted(os.path.join(name, f) for f in os.listdir(name) if f.endswith((".md", ".1")))
        else:
            found.append(name)
    return found


def main(argv):
    prefix, python_dir, documents = argv[1], argv[2], documents_of(argv[3:])
    # An example's python3 is the one running this, the build's: the one
    # with the packages the tests were given (pandas, Dask).
    python_bin = tempfile.mkdtemp(prefix="vek-doc-python-")
    os.symlink(sys.executable, os.path.join(python_bin, "python3"))
    env = environment(os.path.abspath(prefix), python_dir, python_bin)
    failures, skipped, ran = 0, [], 0
    lists = os.path.isdir(os.path.join(kLists, "ssa-high-groups"))
    for document in documents:
        if document.endswith(".md"):
            for where in broken_links(document):
                failures += 1
                print(f"FAIL {where}")
        top = tempfile.mkdtemp(prefix="vek-doc-")
        scratch = os.path.join(top, "work")
        try:
            shutil.copytree(kFixtures, scratch)
            # Examples that name a data folder name the source tree's "data".
            shutil.copytree(os.path.join(prefix, "share", "vek"), os.path.join(scratch, "data"))
            # SSA's lists beside the folder, as beside the source tree.
            if lists:
                os.symlink(kLists, os.path.join(top, "shared"))
            page = document.endswith(".1")
            text = open(document, encoding="utf-8").read()
            for start, lines in (page_blocks(text) if page else blocks(text)):
                named = kNamed.match(lines[0]) if lines else None
                if named:
                    with open(os.path.join(scratch, named.group(1)), "w", encoding="utf-8") as f:
                        f.write("\n".join(lines) + "\n")
                for command, want in examples(lines):
                    where = f"{os.path.relpath(document, kSource)}:{start}: $ {command}"
                    if command.split()[0] not in kRun or (not lists and "../shared" in command):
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
            shutil.rmtree(top)
    shutil.rmtree(python_bin)
    for where in skipped:
        print(f"not run here: {where}")
    print(f"{ran} examples run, {failures} differ from what the documents show or link nowhere")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
