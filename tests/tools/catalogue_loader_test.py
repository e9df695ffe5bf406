#!/usr/bin/env python3
"""qm_load_catalogue run as the README sets it up, on files of damaged records.

Writes a private ODBC set-up (odbcinst.ini naming the SQLite driver, odbc.ini
a data source that loads our SQLite extension), loads each file made by
tools/make_damaged_marc.py --numeric-ids into a fresh catalogue, and checks,
for every record this script's own ISO 2709 splitter finds, that it is
stored as the file holds it (but for the 001 that holds its id and the 035
that keeps the file's 001) or named (file and byte offset) on standard
error, and never half stored; that the exit status is 0 only when every
record was stored as it was, 3 when all were and some are listed as
repaired; that the id map names every record stored; that under --ids 001
every record stored is stored octet for octet under its own 001; and that
--index stores the same records, each with its title and subject in the
index. Loads the README's 200-record sample (tools/make_marc_sample.py),
whose 001s are mostly not numbers and some of whose records are MARC-8, and
checks that every record is stored, with the file's 001 in an 035. Also
--help, usage errors, and a connection, a schema and a load that fail and
store nothing.

    catalogue_loader_test.py --loader TOOL --driver SO --extension SO
        --schema SQL --generator GEN --sample GEN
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


def less_ids(rec):
    """What of a record no id changes: the leader but for its lengths, and
    every field but the 001 and the 035s, in directory order; None when
    the directory cannot be read."""
    try:
        base = int(rec[12:17])
        fields = []
        for at in range(24, base - 1, 12):
            tag, length, start = rec[at:at + 3], int(rec[at + 3:at + 7]), int(rec[at + 7:at + 12])
            if tag not in (b"001", b"035"):
                fields.append((tag, rec[base + start:base + start + length]))
        return rec[5:12] + rec[17:24], tuple(fields)
    except ValueError:
        return None


def as_stored(rec):
    """A record of the file as the loader stores it: leader/20-23, the
    entry map every write gives as "4500", are stored so when they hold an
    octet outside 0x20-0x7E."""
    if any(o < 0x20 or o > 0x7E for o in rec[20:24]):
        return rec[:20] + b"4500" + rec[24:]
    return rec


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


def fresh(database):
    if os.path.exists(database):
        os.remove(database)


def offsets_said(result, path, where):
    """The byte offsets the lines of standard error name, whether one says
    a record was not stored or bytes were lost, and whether one says a
    record was stored with a note (repaired, or left unchanged by
    requests)."""
    offsets, refused, repaired = [], False, False
    for line in result.stderr.splitlines():
        m = re.match(rb"^(.*?): (?:record \d+ at byte (\d+): |Byte (\d+): |\d+ records read)", line)
        if m is None or m.group(1) != path.encode():
            fail("%s: a line that names no file and record: %r" % (where, line))
            continue
        if m.group(2) or m.group(3):
            offsets.append(int(m.group(2) or m.group(3)))
        refused = refused or bool(m.group(3)) or b": not stored: " in line
        repaired = repaired or b": stored as the file holds it" in line
    return offsets, refused, repaired


def check_assigned(loader, database, schema, folder, path, name, found, other):
    """Under the default --ids assign: every record stored but for its ids,
    or named; the exit status; the id map."""
    fresh(database)
    id_map = os.path.join(folder, "ids.tsv")
    result = loader("--dsn", "QmCatalogueWriter", "--schema", schema, "--id-map", id_map, "--bib", path)
    where = "qm_load_catalogue on " + name
    offsets, refused, repaired = offsets_said(result, path, where)
    stored = stored_records(database)
    kept = {less_ids(held) for held in stored.values()}
    unstored = False
    for at, rec in found:
        if less_ids(as_stored(rec)) is not None and less_ids(as_stored(rec)) in kept:
            continue
        unstored = True
        if not any(at <= o < at + len(rec) for o in offsets):
            fail("%s: the record at byte %d is neither stored as it was nor reported" % (where, at))
    file_records = {less_ids(as_stored(rec)) for _, rec in found}
    for bib_id, held in stored.items():
        if less_ids(held) not in file_records:
            fail("%s: record %d is stored as no record of the file was" % (where, bib_id))
        if control_number(held) != str(bib_id).encode():
            fail("%s: record %d is stored with the 001 %r" % (where, bib_id, control_number(held)))
    want = 1 if (unstored or refused or re.search(rb"\d", other)) else 3 if repaired else 0
    if result.returncode != want:
        fail("%s: exit status %d, %d expected\n%s" % (where, result.returncode, want,
                                                      result.stderr.decode(errors="replace")))
    if result.returncode in (0, 1, 3):
        with open(id_map, "rb") as f:
            lines = f.read().splitlines()
        mapped = sorted(int(line.split(b"\t")[1]) for line in lines[1:] if line.startswith(b"bib\t"))
        if lines[:1] != [b"kind\tid\tfile\trecord\t001\tdigest"] or mapped != sorted(stored):
            fail("%s: the id map names %d records, %d stored" % (where, len(mapped), len(stored)))
    return result.returncode, stored


def check_own_001(loader, database, schema, path, name, found):
    """Under --ids 001: every record stored octet for octet under its own
    001, or named."""
    fresh(database)
    result = loader("--dsn", "QmCatalogueWriter", "--schema", schema, "--ids", "001", "--bib", path)
    where = "qm_load_catalogue --ids 001 on " + name
    offsets, _, _ = offsets_said(result, path, where)
    stored = stored_records(database)
    for at, rec in found:
        number = control_number(rec)
        held = stored.get(int(number)) if number and number.isdigit() else None
        if held != as_stored(rec) and not any(at <= o < at + len(rec) for o in offsets):
            fail("%s: the record at byte %d is neither stored as it was nor reported" % (where, at))
    for bib_id, held in stored.items():
        if not any(held == as_stored(rec) for _, rec in found):
            fail("%s: record %d is stored as no record of the file was" % (where, bib_id))


def check_indexed(loader, database, schema, path, name, status, stored):
    """With --index: the records the load without it stored (`stored`,
    with exit status `status`), each with its title and subject in the
    index."""
    with_title = {i for i, rec in stored.items() if field(rec, b"245")}
    with_subject = {i for i, rec in stored.items() if field(rec, b"650")}
    fresh(database)
    indexed = loader("--dsn", "QmCatalogueWriter", "--schema", schema, "--index", "--bib", path)
    where = "qm_load_catalogue --index on " + name
    if indexed.returncode != status:
        fail("%s: exit status %d, %d expected" % (where, indexed.returncode, status))
    with sqlite3.connect(database) as db:
        titles = {r[0] for r in db.execute("SELECT BIB_ID FROM BIB_INDEX WHERE INDEX_CODE = '2450'")}
        subjects = {r[0] for r in db.execute("SELECT DISTINCT BIB_ID FROM BIB_HEADING B, HEADING H "
                                             "WHERE B.HEADING_ID = H.HEADING_ID AND H.INDEX_TYPE = 'S'")}
    if titles != with_title or subjects != with_subject:
        fail("%s: the index holds %d titles and %d subjects, %d and %d expected"
             % (where, len(titles), len(subjects), len(with_title), len(with_subject)))


def check_sample(loader, database, schema, folder, generator):
    """The README's sample: every record stored, the file's 001 kept."""
    sample = os.path.join(folder, "sample.mrc")
    subprocess.run([sys.executable, generator, "--records", "200", sample], check=True, stderr=subprocess.DEVNULL)
    fresh(database)
    result = loader("--dsn", "QmCatalogueWriter", "--schema", schema, "--index", "--bib", sample)
    found, _ = split(open(sample, "rb").read())
    stored = stored_records(database)
    summary = result.stderr.decode(errors="replace")
    if result.returncode != 0 or len(stored) != len(found) or len(found) != 200:
        fail("the sample: status %d, %d of %d records stored\n%s" % (result.returncode, len(stored), len(found),
                                                                    summary))
    if not re.search(r"200 stored \(200 bibliographic; [1-9]\d* in MARC-8, [1-9]\d* in UTF-8\)", summary):
        fail("the sample: the summary counts no bibliographic, MARC-8 and UTF-8 records: " + summary)
    kept = {less_ids(held): held for held in stored.values()}
    for _, rec in found:
        held = kept.get(less_ids(rec))
        own = control_number(rec)
        if held is None:
            fail("the sample: a record is not stored as the file holds it")
        elif own != control_number(held) and b"\x1fa(OCoLC)" + own + b"\x1e" not in held:
            fail("the sample: the record with the 001 %r keeps it in no 035" % own)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--loader", "--driver", "--extension", "--schema", "--generator", "--sample"):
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
        # text, and no error number that says nothing to a reader of it;
        # the schema runs whole or not at all, and nothing is stored.
        bad_schema = os.path.join(folder, "bad.sql")
        with open(bad_schema, "w") as f:
            f.write("CREATE TABLE FIRST_OF_TWO (A INTEGER);\nCREATE TABLE;\n")
        refused = loader("--dsn", "QmCatalogueWriter", "--schema", bad_schema, "--bib", os.devnull)
        if refused.returncode != 4 or not re.match(rb"^qm_load_catalogue: [A-Za-z][^:\n]*: ", refused.stderr):
            fail("a refused statement: status %d, 4 and a line of source and text expected: %r"
                 % (refused.returncode, refused.stderr))
        with sqlite3.connect(database) as db:
            if db.execute("SELECT COUNT(*) FROM sqlite_master WHERE name = 'FIRST_OF_TWO'").fetchone()[0]:
                fail("a schema refused in its second statement left its first table")
        if os.path.exists(database):
            os.remove(database)
        unknown = loader("--dsn", "QmNoSuchSource", "--bib", os.devnull)
        if unknown.returncode != 4 or b"cannot connect to QmNoSuchSource" not in unknown.stderr:
            fail("a data source that is not there: status %d, 4 expected: %r" % (unknown.returncode, unknown.stderr))
        check_sample(loader, database, args.schema, folder, args.sample)
        # The schema run again over the catalogue it made: the load fails and
        # stores nothing, and what the first load stored stays.
        sample = os.path.join(folder, "sample.mrc")
        again = loader("--dsn", "QmCatalogueWriter", "--schema", args.schema, "--bib", sample)
        if again.returncode != 4 or len(stored_records(database)) != 200:
            fail("the schema run twice: status %d and %d records; 4 and the 200 of the first load expected\n%s"
                 % (again.returncode, len(stored_records(database)), again.stderr.decode(errors="replace")))

        inputs = os.path.join(folder, "in")
        subprocess.run([sys.executable, args.generator, "--numeric-ids", inputs], check=True)
        files = sorted(os.listdir(inputs))
        for name in files:
            path = os.path.join(inputs, name)
            found, other = split(open(path, "rb").read())
            status, stored = check_assigned(loader, database, args.schema, folder, path, name, found, other)
            # With --index (on every fourth file, to keep the time down) the
            # same records are stored, each with its title and subject in the
            # index.
            if files.index(name) % 4 == 0:
                check_indexed(loader, database, args.schema, path, name, status, stored)
            check_own_001(loader, database, args.schema, path, name, found)
    print("%d files: %d failures" % (len(files), len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
