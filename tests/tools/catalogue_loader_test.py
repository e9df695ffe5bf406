#!/usr/bin/env python3
"""qm_load_catalogue run as the README sets it up, on files of damaged records.

Writes a private ODBC set-up (odbcinst.ini naming the SQLite driver, odbc.ini
a data source that loads our SQLite extension), loads each file made by
tools/make_damaged_marc.py --numeric-ids into a fresh catalogue, and checks,
for every record this script's own ISO 2709 splitter finds, that it is
stored as the file holds it or named (file and byte offset) on standard
error, and never half stored; and that the exit status is 0 only when every
record was stored; and that --index stores the same records, each with its
title and subject in the index. Also --help and usage errors.

    catalogue_loader_test.py --loader TOOL --driver SO --extension SO
        --schema SQL --generator GEN
"""

import argparse
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from damaged_files_test import split  # noqa: E402

FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, file=sys.stderr)


def field(rec, tag):
    """The first field `tag` of a record as its directory gives it, or None."""
    try:
        base = int(rec[12:17])
        for at in range(24, base - 1, 12):
            if rec[at:at + 3] == tag:
                length, start = int(rec[at + 3:at + 7]), int(rec[at + 7:at + 12])
                return rec[base + start:base + start + length - 1]
    except ValueError:
        pass
    return None


def control_number(rec):
    """The 001 of a record as its directory gives it, or None."""
    return field(rec, b"001")


def stored_records(database):
    """Bibliographic id -> the record its segments make."""
    with sqlite3.connect(database) as db:
        rows = db.execute("SELECT BIB_ID, RECORD_SEGMENT FROM BIB_DATA ORDER BY BIB_ID, SEQNUM").fetchall()
        masters = {row[0] for row in db.execute("SELECT BIB_ID FROM BIB_MASTER")}
    records = {}
    for bib_id, segment in rows:
        records[bib_id] = records.get(bib_id, b"") + (segment if isinstance(segment, bytes) else segment.encode())
    if set(records) != masters:
        fail("segments and master rows differ: %s" % sorted(set(records) ^ masters))
    return records


def main():
    parser = argparse.ArgumentParser()
    for option in ("--loader", "--driver", "--extension", "--schema", "--generator"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="catalogue-loader-") as folder:
        database = os.path.join(folder, "catalogue.db")
        with open(os.path.join(folder, "odbcinst.ini"), "w") as f:
            f.write("[QM SQLite]\nDriver=%s\n" % args.driver)
        with open(os.path.join(folder, "odbc.ini"), "w") as f:
            f.write("[QmCatalogueWriter]\nDriver=QM SQLite\nDatabase=%s\nLoadExt=%s\nTimeout=5000\n"
                    % (database, args.extension))
        env = dict(os.environ, ODBCSYSINI=folder, ODBCINI=os.path.join(folder, "odbc.ini"),
                   XDG_CONFIG_HOME=folder, TMPDIR=folder)

        def loader(*words):
            return subprocess.run([args.loader] + list(words), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=env, timeout=60)

        helped = loader("--help")
        if helped.returncode != 0 or not helped.stdout.startswith(b"usage: ") or b"001" not in helped.stdout:
            fail("--help: status %d, the usage on standard output expected" % helped.returncode)
        for words in ([], ["--no-such-option", "x"], ["--dsn"]):
            wrong = loader(*words)
            if wrong.returncode != 2 or b"usage: " not in wrong.stderr:
                fail("%s: status %d, 2 and the usage expected" % (words, wrong.returncode))

        # A statement the database refuses: the line names its source and
        # text, and no error number that says nothing to a reader of it.
        bad_schema = os.path.join(folder, "bad.sql")
        with open(bad_schema, "w") as f:
            f.write("CREATE TABLE;\n")
        refused = loader("--dsn", "QmCatalogueWriter", "--schema", bad_schema, "--bib", os.devnull)
        if refused.returncode != 1 or not re.match(rb"^qm_load_catalogue: [A-Za-z][^:\n]*: ", refused.stderr):
            fail("a refused statement: status %d, a line of source and text expected: %r"
                 % (refused.returncode, refused.stderr))
        if os.path.exists(database):
            os.remove(database)

        inputs = os.path.join(folder, "in")
        subprocess.run([sys.executable, args.generator, "--numeric-ids", inputs], check=True)
        files = sorted(os.listdir(inputs))
        for name in files:
            path = os.path.join(inputs, name)
            if os.path.exists(database):
                os.remove(database)
            result = loader("--dsn", "QmCatalogueWriter", "--schema", args.schema, "--bib", path)
            where = "qm_load_catalogue on " + name
            offsets = []
            for line in result.stderr.splitlines():
                m = re.match(rb"^(.*?): (?:record \d+ at byte (\d+): |Byte (\d+): |\d+ records read)", line)
                if m is None or m.group(1) != path.encode():
                    fail("%s: a line that names no file and record: %r" % (where, line))
                    continue
                if m.group(2) or m.group(3):
                    offsets.append(int(m.group(2) or m.group(3)))
            stored = stored_records(database)
            found, other = split(open(path, "rb").read())
            unstored = False
            for at, rec in found:
                number = control_number(rec)
                reported = any(at <= o < at + len(rec) for o in offsets)
                held = stored.get(int(number)) if number and number.isdigit() else None
                if held == rec:
                    continue
                unstored = True
                if not reported:
                    fail("%s: the record at byte %d is neither stored as it was nor reported" % (where, at))
            for bib_id, held in stored.items():
                if not any(held == rec for _, rec in found):
                    fail("%s: record %d is stored as no record of the file was" % (where, bib_id))
            want = 1 if (unstored or offsets or re.search(rb"\d", other)) else 0
            if result.returncode != want:
                fail("%s: exit status %d, %d expected\n%s" % (where, result.returncode, want,
                                                              result.stderr.decode(errors="replace")))
            # With --index (on every fourth file, to keep the time down) the
            # same records are stored, each with its title and subject in the
            # index.
            if files.index(name) % 4:
                continue
            with_title = {i for i, rec in stored.items() if field(rec, b"245")}
            with_subject = {i for i, rec in stored.items() if field(rec, b"650")}
            os.remove(database)
            indexed = loader("--dsn", "QmCatalogueWriter", "--schema", args.schema, "--index", "--bib", path)
            if indexed.returncode != result.returncode:
                fail("%s --index: exit status %d, %d expected" % (where, indexed.returncode, result.returncode))
            with sqlite3.connect(database) as db:
                titles = {r[0] for r in db.execute("SELECT BIB_ID FROM BIB_INDEX WHERE INDEX_CODE = '2450'")}
                subjects = {r[0] for r in db.execute("SELECT BIB_ID FROM BIB_HEADING")}
            if titles != with_title or subjects != with_subject:
                fail("%s --index: the index holds %d titles and %d subjects, %d and %d expected"
                     % (where, len(titles), len(subjects), len(with_title), len(with_subject)))
    print("%d files: %d failures" % (len(files), len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
