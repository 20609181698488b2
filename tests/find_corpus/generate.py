#!/usr/bin/env python3
"""Writes vekfind's labelled corpus into this folder: six texts of the kinds
numbers leak into (logs, e-mails, CSV with a header and without, JSON lines,
free text) and labels.tsv, a line for each line of them that holds a number
or something that looks like one: its file, line, label (ssn: a person's
Social Security Number, which a finder must report; other: not one) and
kind. One such token a line, at most, so that a line's finds are its label's.
The same every run: the choices come from a fixed generator.

    tests/find_corpus/generate.py [FOLDER]
"""

import json
import os
import random
import sys

rng = random.Random(32)


def pick(items):
    return items[rng.randrange(len(items))]


# Numbers a person may hold: early groups, issued everywhere long ago, and
# any fields at all since SSA assigns them at random, but never the ones that
# are not assigned (area 000, 666, 900 and up, group 00, serial 0000).
def person_number():
    if rng.random() < 0.6:
        area = rng.randrange(1, 600)
        group = pick([1, 3, 5, 7, 9])
    else:
        area = rng.randrange(1, 900)
        while area == 666:
            area = rng.randrange(1, 900)
        group = rng.randrange(1, 100)
    return "%03d%02d%04d" % (area, group, rng.randrange(1, 10000))


def spelled(digits, spelling=None):
    spelling = spelling or pick(["-", "-", "-", " ", ".", ""])
    if spelling == "":
        return digits
    return digits[:3] + spelling + digits[3:5] + spelling + digits[5:]


def nine_digits():
    return "%09d" % rng.randrange(10 ** 8, 10 ** 9)


# Look-alikes: what a pattern of digits and separators takes for a number.
def lookalike():
    kind = pick(["phone", "phone-ssn-shape", "zip4", "zip9", "order", "invoice", "account",
                 "routing", "ein", "ein9", "card", "date", "tracking", "ten-digits",
                 "impossible", "pocketbook", "itin", "fax", "joined", "bare-id", "bare-id",
                 "placeholder"])
    if kind == "phone":
        text = "%03d-%03d-%04d" % (rng.randrange(200, 999), rng.randrange(200, 999), rng.randrange(10000))
        return kind, pick(["call ", "phone ", "tel: ", "mobile "]) + text
    if kind == "phone-ssn-shape":
        return kind, pick(["phone ", "Tel. ", "cell: ", "telephone "]) + spelled(nine_digits(), pick(["-", " ", "."]))
    if kind == "fax":
        return kind, "fax " + spelled(nine_digits())
    if kind == "zip4":
        return kind, "ZIP %05d-%04d" % (rng.randrange(10000, 99999), rng.randrange(10000))
    if kind == "zip9":
        return kind, pick(["zip ", "zipcode ", "postal code "]) + nine_digits()
    if kind == "order":
        return kind, pick(["order ", "Order #", "order_id=", "orders "]) + nine_digits()
    if kind == "invoice":
        return kind, pick(["invoice ", "Invoice no. ", "inv# "]) + spelled(nine_digits())
    if kind == "account":
        return kind, pick(["account ", "acct ", "Account number: "]) + nine_digits()
    if kind == "routing":
        return kind, pick(["routing ", "routing number ", "ABA "]) + nine_digits()
    if kind == "ein":
        return kind, "EIN %02d-%07d" % (rng.randrange(10, 99), rng.randrange(10 ** 7))
    if kind == "ein9":
        return kind, pick(["EIN ", "FEIN: ", "employer id "]) + nine_digits()
    if kind == "card":
        return kind, "card %04d-%04d-%04d-%04d" % tuple(rng.randrange(10000) for _ in range(4))
    if kind == "date":
        return kind, "on %04d-%02d-%02d" % (rng.randrange(1990, 2030), rng.randrange(1, 13), rng.randrange(1, 29))
    if kind == "tracking":
        return kind, pick(["tracking ", "ticket "]) + nine_digits()
    if kind == "ten-digits":
        return kind, "ref %010d" % rng.randrange(10 ** 9, 10 ** 10)
    if kind == "impossible":
        digits = pick(["000", "666", "9%02d" % rng.randrange(0, 50)]) + "%02d%04d" % (rng.randrange(1, 100), rng.randrange(1, 10000))
        digits = pick([digits, "%03d00%04d" % (rng.randrange(1, 600), rng.randrange(1, 10000)),
                       "%03d%02d0000" % (rng.randrange(1, 600), rng.randrange(1, 100))])
        return kind, pick(["SSN ", "ssn: ", ""]) + spelled(digits)
    if kind == "pocketbook":
        return kind, pick(["SSN ", "sample card ", "e.g. "]) + spelled(pick(["078051120", "219099999", "457555462"]))
    if kind == "itin":
        return kind, pick(["ITIN ", "itin: "]) + spelled("9%02d%02d%04d" % (rng.randrange(100), pick([70, 71, 78, 88, 90, 94, 99]), rng.randrange(1, 10000)))
    if kind == "bare-id":
        # Nothing says what it is: a finder cannot tell it from a number.
        return kind, pick(["id ", "batch ", "#", "user ", "session "]) + nine_digits()
    if kind == "placeholder":
        return kind, pick(["e.g. ", "format ", "like "]) + pick(["123-45-6789", "111-11-1111", "999-99-9999", "000-00-0000"])
    # joined: digits joined to a number of the right shape
    digits = person_number()
    return kind, pick(["1-", "", "9."]) + spelled(digits, "-") + pick(["-1", "-0042", ".5"])


def ssn_phrase():
    digits = person_number()
    return spelled(digits), pick(["SSN ", "ssn: ", "SSN#", "SS# ", "social security number ", "Soc. Sec. ",
                                 "taxpayer id ", "TIN ", "", "", "number ", "account holder's SSN "])


NAMES = ["Ann Lee", "Bo Diaz", "Cy Park", "Di Moss", "Ed Ruiz", "Flo Kim", "Gus Orr", "Hal Ng"]
WORDS = ["request", "user", "updated", "record", "profile", "batch", "checkout", "export"]


def log_lines(labels, count):
    lines = []
    for n in range(1, count + 1):
        stamp = "2026-%02d-%02dT%02d:%02d:%02d.%03dZ" % (rng.randrange(1, 13), rng.randrange(1, 29), rng.randrange(24),
                                                       rng.randrange(60), rng.randrange(60), rng.randrange(1000))
        head = "%s %s pid=%d %s" % (stamp, pick(["INFO", "WARN", "DEBUG"]), rng.randrange(100, 99999), pick(WORDS))
        roll = rng.random()
        if roll < 0.25:
            text, before = ssn_phrase()
            lines.append("%s %s%s ok" % (head, before, text))
            labels.append(("logs.txt", n, "ssn", "log"))
        elif roll < 0.55:
            kind, text = lookalike()
            lines.append("%s %s done" % (head, text))
            labels.append(("logs.txt", n, "other", kind))
        else:
            lines.append("%s latency=%dms bytes=%d" % (head, rng.randrange(1, 900), rng.randrange(1, 10 ** 6)))
    return lines


def mail_lines(labels, count):
    lines = []
    n = 0
    while n < count:
        block = ["From: %s <hr%d@example.com>" % (pick(NAMES), rng.randrange(100)), "Subject: %s" % pick(WORDS), ""]
        roll = rng.random()
        if roll < 0.35:
            text, before = ssn_phrase()
            if rng.random() < 0.3:
                block += ["Her %s" % (before.strip() or "number") + ":", "    " + text]
                where = len(block)
            else:
                block.append("Please update %s%s in the file." % (before, text))
                where = len(block)
            label = ("ssn", "mail")
        else:
            kind, text = lookalike()
            block.append("Regards, reach me at %s." % text)
            where = len(block)
            label = ("other", kind)
        block += ["", "--", ""]
        for k, line in enumerate(block, 1):
            if k == where:
                labels.append(("mail.txt", n + k, label[0], label[1]))
        lines += block
        n += len(block)
    return lines


def csv_with_header(labels, count):
    lines = ["id,name,ssn,phone,routing,zip"]
    for n in range(2, count + 2):
        column = pick(["ssn", "ssn", "phone", "routing", "zip", "none"])
        cells = [str(n), pick(NAMES), "", "", "", ""]
        if column == "ssn":
            cells[2] = spelled(person_number(), pick(["-", ""]))
            labels.append(("people.csv", n, "ssn", "csv-header"))
        elif column != "none":
            cells[["phone", "routing", "zip"].index(column) + 3] = nine_digits()
            labels.append(("people.csv", n, "other", "csv-" + column))
        lines.append(",".join(cells))
    return lines


def csv_without_header(labels, count):
    lines = []
    for n in range(1, count + 1):
        roll = rng.random()
        if roll < 0.4:
            lines.append("%d,%s,%s,%d" % (n, pick(NAMES), spelled(person_number(), pick(["-", ""])), rng.randrange(1, 100)))
            labels.append(("export.csv", n, "ssn", "csv"))
        elif roll < 0.7:
            kind, text = lookalike()
            lines.append("%d,%s,%s,%d" % (n, pick(NAMES), text, rng.randrange(1, 100)))
            labels.append(("export.csv", n, "other", kind))
        else:
            lines.append("%d,%s,%d,%d" % (n, pick(NAMES), rng.randrange(1, 10 ** 6), rng.randrange(1, 100)))
    return lines


def json_lines(labels, count):
    lines = []
    for n in range(1, count + 1):
        record = {"id": n, "name": pick(NAMES)}
        roll = rng.random()
        if roll < 0.35:
            record[pick(["ssn", "social_security", "taxpayer_id"])] = spelled(person_number())
            labels.append(("events.jsonl", n, "ssn", "json"))
        elif roll < 0.7:
            key = pick(["phone", "order", "account", "routing", "zip", "tracking"])
            record[key] = nine_digits()
            labels.append(("events.jsonl", n, "other", "json-" + key))
        else:
            record["amount"] = rng.randrange(1, 10 ** 6)
        lines.append(json.dumps(record))
    return lines


def free_text(labels, count):
    lines = []
    for n in range(1, count + 1):
        roll = rng.random()
        if roll < 0.3:
            text, before = ssn_phrase()
            lines.append("%s said %s%s was on the form, and nothing else." % (pick(NAMES), before, text))
            labels.append(("notes.txt", n, "ssn", "text"))
        elif roll < 0.7:
            kind, text = lookalike()
            lines.append("%s wrote down %s before leaving." % (pick(NAMES), text))
            labels.append(("notes.txt", n, "other", kind))
        else:
            lines.append("%s met %s at %d:%02d about the %s." % (pick(NAMES), pick(NAMES), rng.randrange(1, 13),
                                                                rng.randrange(60), pick(WORDS)))
    return lines


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    labels = []
    texts = [("logs.txt", log_lines(labels, 1200)), ("mail.txt", mail_lines(labels, 900)),
             ("people.csv", csv_with_header(labels, 500)), ("export.csv", csv_without_header(labels, 500)),
             ("events.jsonl", json_lines(labels, 500)), ("notes.txt", free_text(labels, 500))]
    for name, lines in texts:
        with open(os.path.join(folder, name), "w", newline="") as out:
            out.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, "labels.tsv"), "w", newline="") as out:
        out.write("file\tline\tlabel\tkind\n")
        for name, line, label, kind in labels:
            out.write("%s\t%d\t%s\t%s\n" % (name, line, label, kind))


main()
