"""vek.so, the SQLite extension, in the sqlite3 shell and in Python's sqlite3:
held to the vectors, field for field, and to vekscan's JSON lines for texts
no file of lines holds; its indexes, CHECK constraints, NULL, its data and
refused data.

Environment: VEK_SQLITE_MODULE (the built vek.so), VEK_SOURCE_DIR,
VEK_TEST_VEK and VEK_TEST_VEKSCAN (the built programs)."""

import json
import os
import shutil
import sqlite3
import subprocess
import sys

import pytest

MODULE = os.environ["VEK_SQLITE_MODULE"]
SOURCE = os.environ["VEK_SOURCE_DIR"]
VEK = os.environ["VEK_TEST_VEK"]
VEKSCAN = os.environ["VEK_TEST_VEKSCAN"]
VECTORS = os.path.join(SOURCE, "tests", "vectors")
# Each file of rows, and the data it is for.
SETS = [("shipped.tsv", os.path.join(SOURCE, "data")),
        ("fixture.tsv", os.path.join(VECTORS, "fixture")),
        ("undated.tsv", os.path.join(VECTORS, "undated"))]
# vekscan's columns after line, as vek_answers has them.
COLUMNS = ["input", "number", "verdict", "reasons", "area", "group", "serial", "place", "years",
           "today", "possible", "issued_after", "issued_by"]


def connect(data=None):
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(MODULE)
    db.enable_load_extension(False)
    if data is not None:
        db.execute("SELECT vek_open(?)", (data,))
    return db


def one(db, sql, *args):
    return db.execute(sql, args).fetchone()[0]


def tsv_text(field):
    """A text of a TSV row as it was: its escapes undone, then read as UTF-8."""
    out, k, raw = bytearray(), 0, field.encode("utf-8")
    while k < len(raw):
        if raw[k] == 0x5C:
            c = chr(raw[k + 1])
            if c == "x":
                out.append(int(raw[k + 2:k + 4], 16))
                k += 4
                continue
            out += {"\\": b"\\", "t": b"\t", "n": b"\n", "r": b"\r"}[c]
            k += 2
        else:
            out.append(raw[k])
            k += 1
    return out.decode("utf-8")


def expected_rows(rows_file):
    """Each vector row as vekscan's JSON line has it: null for an empty field,
    the reasons a list, possible a boolean."""
    lines = open(os.path.join(VECTORS, rows_file), encoding="utf-8").read().split("\n")
    header = lines[0].split("\t")
    assert header == ["line"] + COLUMNS
    rows = []
    for line in lines[1:]:
        if not line:
            continue
        fields = dict(zip(header, line.split("\t")))
        row = {}
        for name in COLUMNS:
            value = fields[name]
            if name == "reasons":
                row[name] = value.split(",") if value else []
            elif name == "possible":
                row[name] = {"yes": True, "no": False}[value]
            elif name == "input":
                row[name] = tsv_text(value)
            elif name == "place":
                row[name] = tsv_text(value) if value else None
            else:
                row[name] = value if value else None
        rows.append((int(fields["line"]), row))
    return rows


def inputs():
    """The texts of inputs.txt, as bytes: each line without its feed."""
    return open(os.path.join(VECTORS, "inputs.txt"), "rb").read().split(b"\n")[:-1]


def from_table(values):
    """A vek_answers row as vekscan's JSON line gives it."""
    row = dict(zip(COLUMNS, values))
    row["reasons"] = json.loads(row["reasons"])
    row["possible"] = bool(row["possible"])
    return row


# Every field of every row, and vek_check's JSON, vek_valid, vek_possible
# and vek_today beside them, on the data each file of rows is for.
VECTOR_QUERY = """
SELECT i.line, vek_check(i.text) AS json, vek_valid(i.text) AS valid,
       vek_possible(i.text) AS possible_now, vek_today(i.text) AS today_now, a.*
FROM inputs AS i, vek_answers(i.text) AS a ORDER BY i.line"""


def check_vector_rows(rows_file, got):
    want = expected_rows(rows_file)
    assert len(got) == len(want) == len(inputs())
    differ = []
    for (line, row), (got_line, json_text, valid, possible, today, *columns) in zip(want, got):
        as_table = from_table(columns)
        same = (got_line == line and json.loads(json_text) == row and as_table == row and
                valid == (row["verdict"] == "valid") and possible == row["possible"] and
                today == row["today"])
        if not same:
            differ.append((line, row, json_text, as_table, valid, possible, today))
    assert differ[:3] == []


@pytest.mark.parametrize("rows_file,data", SETS)
def test_python_gives_the_vectors(rows_file, data):
    db = connect(data)
    db.execute("CREATE TABLE inputs (line INTEGER, text TEXT)")
    db.executemany("INSERT INTO inputs VALUES (?, CAST(? AS TEXT))",
                   [(k + 1, text) for k, text in enumerate(inputs())])
    check_vector_rows(rows_file, db.execute(VECTOR_QUERY).fetchall())


@pytest.mark.parametrize("rows_file,data", SETS)
def test_the_shell_gives_the_vectors(rows_file, data, tmp_path):
    script = tmp_path / "vectors.sql"
    with open(script, "w", encoding="utf-8") as f:
        f.write(".load %s\n" % MODULE.removesuffix(".so"))
        f.write(".once /dev/null\nSELECT vek_open('%s');\n" % data.replace("'", "''"))
        f.write("CREATE TABLE inputs (line INTEGER, text TEXT);\nBEGIN;\n")
        for k, text in enumerate(inputs()):
            f.write("INSERT INTO inputs VALUES (%d, CAST(X'%s' AS TEXT));\n" % (k + 1, text.hex()))
        f.write("COMMIT;\n.mode json\n%s;\n" % VECTOR_QUERY.strip())
    ran = subprocess.run(["sqlite3", "-batch", "-bail", ":memory:"], stdin=open(script, "rb"),
                         capture_output=True)
    assert ran.stderr == b"" and ran.returncode == 0
    got = [[r["line"], r["json"], r["valid"], r["possible_now"], r["today_now"]] +
           [r[name] for name in COLUMNS] for r in json.loads(ran.stdout)]
    check_vector_rows(rows_file, got)


def vekscan_json(text, data):
    """vekscan's JSON line for one line of text, without its line."""
    ran = subprocess.run([VEKSCAN, "-f", "jsonl", "-d", data], input=text + b"\n",
                         capture_output=True)
    row = json.loads(ran.stdout)
    assert row.pop("line") == 1
    return row


# Texts no vector holds: long ones, NULs, bytes that are no UTF-8, controls.
ODD_TEXTS = [
    b"001-08-1234" + b"x" * (1024 * 1024),
    b"x" * (1024 * 1024) + b"001-08-1234",
    b"001-08-1234\x00999",
    b"\x00001-08-1234",
    b"001-08-\xff1234",
    b"\xc3(001081234\xed\xa0\x80",
    b"\x1b[31m001081234\x7f\xc2\x85",
    b"\"001-08-1234\" \\ / \t",
    b"",
]


@pytest.mark.parametrize("text", ODD_TEXTS, ids=range(len(ODD_TEXTS)))
def test_vek_check_is_vekscans_json_line(text):
    data = os.path.join(SOURCE, "data")
    db = connect(data)
    want = vekscan_json(text, data)
    assert json.loads(one(db, "SELECT vek_check(CAST(? AS TEXT))", text)) == want
    assert json.loads(one(db, "SELECT vek_check(?)", text)) == want  # a blob: its bytes
    got = db.execute("SELECT * FROM vek_answers(CAST(? AS TEXT))", (text,)).fetchall()
    assert [from_table(row) for row in got] == [want]


# How a value that is not text is read.
VALUES = [
    (78051120, "078051120", "not-valid"),  # an integer's dropped zero put back
    (1081234, "001081234", "valid"),
    (0, "000000000", "not-valid"),
    (1234567890, "1234567890", "malformed"),
    (-1081234, "-1081234", "malformed"),
    (1081234.0, "1081234.0", "malformed"),
    (b"001-08-1234", "001-08-1234", "valid"),
]


@pytest.mark.parametrize("value,input_shown,verdict", VALUES)
def test_numbers_and_blobs(value, input_shown, verdict):
    db = connect(os.path.join(SOURCE, "data"))
    answer = json.loads(one(db, "SELECT vek_check(?)", value))
    assert (answer["input"], answer["verdict"]) == (input_shown, verdict)
    assert one(db, "SELECT vek_valid(?)", value) == (verdict == "valid")


def test_null_gives_null():
    db = connect(os.path.join(SOURCE, "data"))
    assert db.execute("SELECT vek_valid(NULL), vek_possible(NULL), vek_today(NULL), "
                      "vek_check(NULL), vek_open(NULL)").fetchone() == (None,) * 5
    assert db.execute("SELECT count(*) FROM vek_answers(NULL)").fetchone() == (0,)
    db.execute("CREATE TABLE t (ssn)")
    db.executemany("INSERT INTO t VALUES (?)", [("001-08-1234",), (None,)])
    assert db.execute("SELECT a.verdict FROM t LEFT JOIN vek_answers(t.ssn) AS a "
                      "ORDER BY t.rowid").fetchall() == [("valid",), (None,)]


def test_json_is_json_to_sqlite():
    db = connect(os.path.join(SOURCE, "data"))
    assert one(db, "SELECT vek_check('001-08-1234') ->> '$.place'") == "New Hampshire"
    nested = json.loads(one(db, "SELECT json_object('a', vek_check('001-08-1234'))"))
    assert nested["a"]["verdict"] == "valid"


def test_an_expression_index_a_generated_column_and_a_check_constraint(tmp_path):
    path = str(tmp_path / "people.db")
    db = connect(os.path.join(SOURCE, "data"))
    db.execute("ATTACH ? AS people", (path,))
    db.executescript("""
        CREATE TABLE people.staff (ssn TEXT CHECK (vek_possible(ssn)),
                                   today TEXT AS (vek_today(ssn)));
        CREATE INDEX people.staff_valid ON staff (vek_valid(ssn));
    """)
    texts = ["001-08-1234", "773-01-0001", "002-02-0003", "900-70-0001"]
    db.executemany("INSERT INTO staff (ssn) VALUES (?)", [(t,) for t in texts[:3]])
    with pytest.raises(sqlite3.IntegrityError, match="CHECK constraint failed"):
        db.execute("INSERT INTO staff (ssn) VALUES (?)", (texts[3],))
    plan = db.execute("EXPLAIN QUERY PLAN SELECT ssn FROM staff WHERE vek_valid(ssn) = 1"
                      ).fetchall()
    assert "staff_valid" in str(plan)
    by_index = db.execute("SELECT ssn FROM staff WHERE vek_valid(ssn) = 1 ORDER BY ssn").fetchall()
    scanned = db.execute("SELECT ssn FROM staff NOT INDEXED WHERE +vek_valid(ssn) = 1 "
                         "ORDER BY ssn").fetchall()
    assert by_index == scanned == [("001-08-1234",), ("002-02-0003",)]
    assert db.execute("SELECT today FROM staff ORDER BY rowid").fetchall() == \
        [("issued",), ("assignable",), ("issued",)]
    db.commit()
    db.close()
    # Another connection, and one that trusts no schema: the functions are
    # innocuous, so its index, column and constraint still work.
    db = connect(os.path.join(SOURCE, "data"))
    db.execute("PRAGMA trusted_schema = OFF")
    db.execute("ATTACH ? AS people", (path,))
    assert one(db, "PRAGMA people.integrity_check") == "ok"
    with pytest.raises(sqlite3.IntegrityError):
        db.execute("INSERT INTO staff (ssn) VALUES ('000-00-0000')")
    assert db.execute("SELECT count(*) FROM staff WHERE vek_valid(ssn)").fetchone() == (2,)


def test_vek_open_is_never_run_from_a_schema():
    db = connect()
    db.execute("CREATE VIEW opened AS SELECT vek_open('/tmp') AS date")
    with pytest.raises(sqlite3.OperationalError, match="unsafe use of vek_open"):
        db.execute("SELECT * FROM opened").fetchall()


def test_each_connection_has_its_own_data():
    shipped = connect(os.path.join(SOURCE, "data"))
    fixture = connect(os.path.join(VECTORS, "fixture"))
    undated = connect(os.path.join(VECTORS, "undated"))
    for _ in range(2):
        assert one(shipped, "SELECT vek_check('002-02-0003') ->> 'years'") == "2004-2006"
        assert one(fixture, "SELECT vek_check('002-02-0003') ->> 'years'") is None
        assert one(undated, "SELECT vek_today('002-02-0003')") == "unknown"
    assert one(fixture, "SELECT vek_data_date()") != one(shipped, "SELECT vek_data_date()")


def test_the_data_is_opened_once(tmp_path):
    data, other = os.path.join(SOURCE, "data"), os.path.join(VECTORS, "fixture")
    db = connect(data)
    assert one(db, "SELECT vek_open(?)", data) == one(db, "SELECT vek_data_date()") == "20110624"
    with pytest.raises(sqlite3.OperationalError, match="already answers from the data in " + data):
        db.execute("SELECT vek_open(?)", (other,))
    assert one(db, "SELECT vek_check('002-02-0003') ->> 'years'") == "2004-2006"
    # Found at the first answer, in the current folder: then fixed too.
    shutil.copytree(data, tmp_path / "here")
    ran = subprocess.run([sys.executable, "-c", """
import sqlite3, sys
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(sys.argv[1])
print(db.execute("SELECT vek_valid('001-08-1234')").fetchone()[0])
try:
    db.execute("SELECT vek_open(?)", (sys.argv[2],))
except sqlite3.OperationalError as e:
    print(e)
""", MODULE, other], cwd=tmp_path / "here", capture_output=True, text=True)
    assert ran.stdout.splitlines() == [
        "1", "vek_open: this connection already answers from the data libvek found; its data is "
             "opened once: open another connection for other data"]


def vek_message(cwd):
    """vek's own message about the data in cwd, without its "VEK: "."""
    ran = subprocess.run([VEK, "001-08-1234"], cwd=cwd, capture_output=True, text=True)
    assert ran.returncode != 0 and ran.stderr.startswith("VEK: ")
    return ran.stderr.removeprefix("VEK: ").rstrip("\n")


# Data vek refuses: a file missing, one damaged.
def damage_missing(dir):
    os.remove(dir / "VEKWHERE.LST")


def damage_high_group(dir):
    with open(dir / "VEKHIGH.DAT", "r+b") as f:
        f.truncate(100)


@pytest.mark.parametrize("damage", [damage_missing, damage_high_group])
def test_refused_data_is_an_error_with_vek_message(damage, tmp_path):
    dir = tmp_path / "data"
    shutil.copytree(os.path.join(SOURCE, "data"), dir)
    damage(dir)
    want = "vek cannot use its data: " + vek_message(dir)
    ran = subprocess.run([sys.executable, "-c", """
import sqlite3, sys
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(sys.argv[1])
for sql in ["SELECT vek_open('')", "SELECT vek_valid('001-08-1234')",
            "SELECT * FROM vek_answers('001-08-1234')", "SELECT vek_data_date()"]:
    try:
        db.execute(sql).fetchall()
        print("answered")
    except sqlite3.OperationalError as e:
        print(e)
""", MODULE], cwd=dir, capture_output=True, text=True)
    assert ran.stdout.splitlines() == [want] * 4
    # In the shell too, its status not 0.
    ran = subprocess.run(["sqlite3", "-batch", ":memory:", ".load " + MODULE,
                          "SELECT vek_valid('001-08-1234')"], cwd=dir, capture_output=True,
                         text=True)
    assert ran.returncode != 0 and ran.stderr.strip().endswith(want)


def test_vek_answers_needs_its_text():
    db = connect(os.path.join(SOURCE, "data"))
    with pytest.raises(sqlite3.OperationalError, match=r"vek_answers\(TEXT\)"):
        db.execute("SELECT * FROM vek_answers").fetchall()
    # A join either way round finds its plan.
    db.execute("CREATE TABLE t (ssn)")
    db.executemany("INSERT INTO t VALUES (?)", [("001-08-1234",), ("1",)])
    assert db.execute("SELECT a.verdict FROM vek_answers(t.ssn) AS a, t ORDER BY t.rowid"
                      ).fetchall() == [("valid",), ("malformed",)]
    assert db.execute("SELECT text FROM vek_answers(123)").fetchall() == [(123,)]


def test_random_bytes_never_crash_it():
    db = connect(os.path.join(SOURCE, "data"))
    got = db.execute("""
        WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 2000)
        SELECT count(*), count(json_valid(vek_check(b))), sum(length(a.input) <= 259)
        FROM (SELECT CAST(randomblob(abs(random()) % 600) AS TEXT) AS b FROM k), vek_answers(b) AS a
    """).fetchone()
    assert got == (2000, 2000, 2000)


def test_the_installed_module_finds_the_installed_data(tmp_path):
    """cmake --install's lib/vek.so, loaded by its name from LD_LIBRARY_PATH
    as from /usr/lib, in a folder without data: share/vek beside its lib/."""
    prefix = os.environ["VEK_TEST_PREFIX"]
    assert os.path.isfile(os.path.join(prefix, "lib", "vek.so"))
    env = dict(os.environ, LD_LIBRARY_PATH=os.path.join(prefix, "lib"))
    ran = subprocess.run(["sqlite3", ":memory:", ".load vek",
                          "SELECT vek_valid('001-08-1234'), vek_check('001-08-1234') ->> 'place'"],
                         cwd=tmp_path, env=env, capture_output=True, text=True)
    assert (ran.stdout, ran.stderr) == ("1|New Hampshire\n", "")


# Names vek_open takes for no folder, and what it says.
BAD_FOLDERS = [
    ("data\x00more", "vek_open: not a folder's name"),
    ("x" * 5000, "vek_open: not a folder's name"),
    ("/nowhere", "vek cannot use its data: /nowhere/VEKHIGH.DAT: No such file or directory"),
]


@pytest.mark.parametrize("dir,message", BAD_FOLDERS, ids=["nul", "long", "missing"])
def test_vek_open_refuses_what_names_no_data(dir, message):
    db = connect()
    with pytest.raises(sqlite3.OperationalError) as refused:
        db.execute("SELECT vek_open(?)", (dir,))
    assert str(refused.value) == message
    # Nothing was opened: data named next is taken.
    assert one(db, "SELECT vek_open(?)", os.path.join(SOURCE, "data")) == "20110624"


def test_an_index_read_with_other_data_is_found_out_and_rebuilt(tmp_path):
    """The index answers for the data it was built with: integrity_check
    finds rows missing from it on other data, REINDEX there mends it, and an
    UPDATE computes the stored column again."""
    path = str(tmp_path / "years.db")
    db = connect(os.path.join(SOURCE, "data"))
    db.execute("ATTACH ? AS y", (path,))
    db.executescript("""
        CREATE TABLE y.t (ssn, years AS (vek_check(ssn) ->> 'years') STORED);
        CREATE INDEX y.t_years ON t (vek_check(ssn) ->> 'years');
        INSERT INTO t VALUES ('002-02-0003'), ('001-08-1234');
    """)
    db.commit()
    db.close()
    db = connect(os.path.join(VECTORS, "fixture"))
    db.execute("ATTACH ? AS y", (path,))
    where = "SELECT count(*) FROM t WHERE vek_check(ssn) ->> 'years' = '2004-2006'"
    assert one(db, where) == 1  # through the index: the shipped data's years
    assert one(db, "PRAGMA y.integrity_check").startswith("row 1 missing from index t_years")
    db.execute("REINDEX y.t_years")
    db.execute("UPDATE t SET ssn = ssn")
    assert one(db, "PRAGMA y.integrity_check") == "ok"
    assert one(db, where) == 0
    assert db.execute("SELECT years FROM t").fetchall() == [(None,), (None,)]
