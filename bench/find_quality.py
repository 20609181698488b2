#!/usr/bin/env python3
"""vekfind's precision and recall on its labelled corpus (tests/find_corpus),
at its default threshold, against a plain regular expression and the same
with python-stdnum's check of each match (Debian's python3-stdnum, the
yardstick): each method's finds, by line, against the labels.

    bench/find_quality.py VEKFIND [DATA_DIR]
"""

import collections
import os
import re
import subprocess
import sys

import stdnum.us.ssn

kSource = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
kCorpus = os.path.join(kSource, "tests", "find_corpus")
# What finders are written with: three digits, two, four, each with an
# optional separator, at word boundaries.
kPattern = re.compile(r"\b\d{3}[- .]?\d{2}[- .]?\d{4}\b")


def labels():
    found = {}
    with open(os.path.join(kCorpus, "labels.tsv")) as f:
        next(f)
        for line in f:
            name, number, label, kind = line.rstrip("\n").split("\t")
            found[(name, int(number))] = (label, kind)
    return found


def texts():
    return sorted({name for name, _ in labels()})


def regex_lines(check):
    lines = set()
    for name in texts():
        with open(os.path.join(kCorpus, name), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if any(check(m.group(0)) for m in kPattern.finditer(line)):
                    lines.add((name, number))
    return lines


def stdnum_valid(text):
    return stdnum.us.ssn.is_valid(re.sub(r"[ .]", "-", text))


def vekfind_lines(vekfind, data):
    lines = set()
    for name in texts():
        command = [vekfind, "--no-header"] + (["-d", data] if data else []) + [os.path.join(kCorpus, name)]
        out = subprocess.run(command, capture_output=True, text=True)
        if out.returncode not in (0, 1):
            sys.exit("vekfind: status %d: %s" % (out.returncode, out.stderr))
        for row in out.stdout.splitlines():
            lines.add((name, int(row.split("\t")[1])))
    return lines


def measure(found, truth):
    true = sum(1 for key in found if truth.get(key, ("other",))[0] == "ssn")
    false = len(found) - true
    positives = sum(1 for label, _ in truth.values() if label == "ssn")
    precision = true / len(found) if found else 1.0
    recall = true / positives if positives else 1.0
    kinds = collections.Counter(truth.get(key, ("other", "unlabelled"))[1] for key in found
                                if truth.get(key, ("other",))[0] != "ssn")
    return {"found": len(found), "true": true, "false": false, "missed": positives - true,
            "precision": precision, "recall": recall, "kinds": kinds}


def main():
    vekfind = sys.argv[1]
    data = sys.argv[2] if len(sys.argv) > 2 else os.path.join(kSource, "data")
    truth = labels()
    positives = sum(1 for label, _ in truth.values() if label == "ssn")
    print("the finding corpus: %d labelled lines in %d texts, %d of them a person's number"
          % (len(truth), len(texts()), positives))
    methods = [("regular expression", regex_lines(lambda text: True)),
               ("expression + stdnum", regex_lines(stdnum_valid)),
               ("vekfind (default)", vekfind_lines(vekfind, data))]
    results = [(name, measure(found, truth)) for name, found in methods]
    print("%-22s %6s %6s %6s %6s %10s %8s" % ("method", "found", "true", "false", "missed", "precision", "recall"))
    for name, r in results:
        print("%-22s %6d %6d %6d %6d %10.3f %8.3f" % (name, r["found"], r["true"], r["false"], r["missed"],
                                                      r["precision"], r["recall"]))
    for name, r in results:
        worst = ", ".join("%s %d" % kv for kv in r["kinds"].most_common(6))
        print("  %s's false finds by kind: %s" % (name, worst or "none"))
    ours = results[-1][1]
    beats = all(ours["precision"] > r["precision"] and ours["recall"] >= r["recall"] for _, r in results[:-1])
    print("vekfind's default beats both on precision at equal or better recall: %s" % ("met" if beats else "MISSED"))
    return 0 if beats else 1


sys.exit(main())
