#!/usr/bin/env python3
"""A first request on a catalogue of one's own, as the README gives it.

Checks that the README quotes every line of scripts/demo/first-request.sh
word for word, then runs the script in a new folder over records made by
tools/make_marc_sample.py and one shaped as other systems write them
(a 001 of letters, "45 0" leader lengths, a $0, 880 partners): the
catalogue made by scripts/new-catalogue, a request written by
qm_write_request into its queue, the program in test mode and then in
production mode, and changed records read back through the reader (on
PostgreSQL by an operator whose role may do no more than the update
needs); then the README's genre deletion (a 655 with a $2 source).
Then scripts/new-catalogue again on the same folder with files that
overlap: the records held already, by their number or by the 035 that
keeps their 001, are listed and kept, the new records are added (one whose
number is an id the loader gave another under a new id) and indexed, the
load's id map naming them as the file given numbers them, and no setting
changes. On SQLite, and on PostgreSQL too when
scripts/with-postgres has exported QM_PG_HOST.

    first_request_test.py --top DIR --build DIR
"""

import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, file=sys.stderr)


def records(path):
    with open(path, "rb") as f:
        return [r + b"\x1d" for r in f.read().split(b"\x1d") if r.strip()]


def write(path, recs):
    with open(path, "wb") as f:
        f.write(b"".join(recs))


def exchange_record(leader_tail, fields):
    """A record of (tag, data) fields; the leader's positions 12 on are
    `leader_tail`."""
    directory, body = b"", b""
    for tag, data in fields:
        directory += tag + b"%04d%05d" % (len(data) + 1, len(body))
        body += data + b"\x1e"
    base = 24 + len(directory) + 1
    return b"%05dnam a22%05d" % (base + len(body) + 1, base) + leader_tail + directory + b"\x1e" + body + b"\x1d"


# As records come from other systems: a 001 of letters with its 003, the
# leader lengths "45 0", a heading with its authority's URI, and 880s in
# Cyrillic partnered to a 100 and a 245.
SUBJECT_URI = b"http://id.example.org/authorities/subjects/sh0000001"
REAL_SHAPED = exchange_record(b" i 45 0", [
    (b"001", b"ocm000000777"), (b"003", b"OCoLC"), (b"008", b"070524s2007    ru a          000 0 rus d"),
    (b"040", b"  \x1faDLC\x1fbeng\x1fcDLC"), (b"100", b"1 \x1f6880-01\x1faIvanov, Ivan."),
    (b"245", b"10\x1f6880-02\x1faZheleznye dorogi /\x1fcIvan Ivanov."),
    (b"650", b" 0\x1faRailroads\x1fzRussia.\x1f0" + SUBJECT_URI),
    (b"880", "1 \x1f6100-01/(N\x1faИванов, Иван.".encode()),
    (b"880", "10\x1f6245-02/(N\x1faЖелезные дороги /".encode())])


def real_shaped_record_kept(where, shown):
    """Checks the real-shaped record as read back after the request."""
    wanted = [" 035:  : |a (OCoLC)ocm000000777",
              " 100:1 : |6 880-01 |a Ivanov, Ivan.",
              " 245:10: |6 880-02 |a Zheleznye dorogi /",
              " 650: 0: |a Railways |z Russia. |0 " + SUBJECT_URI.decode(),
              " 880:1 : |6 100-01/(N |a Иванов, Иван.",
              " 880:10: |6 245-02/(N |a Железные дороги /"]
    lines = shown.splitlines()
    for line in wanted:
        if not any(l.startswith(line) for l in lines):
            fail("%s: the real-shaped record lacks %r after the request:\n%s" % (where, line, shown))


def readme_quotes_the_script(top):
    with open(os.path.join(top, "README.md")) as f:
        readme = f.read()
    with open(os.path.join(top, "scripts/demo/first-request.sh")) as f:
        lines = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
    for line in lines:
        if line + "\n" not in readme:
            fail("the README does not quote the script's line: " + line)


def engines(name="first"):
    """Each engine and new-catalogue's options for it; on PostgreSQL a
    schema named after `name` and this process."""
    yield "sqlite", []
    if os.environ.get("QM_PG_HOST"):
        yield "postgresql", ["--pg", os.environ["QM_PG_HOST"], os.environ["QM_PG_PORT"],
                             os.environ["QM_PG_DATABASE"], "--pg-owner", os.environ["QM_PG_WRITER"],
                             "--pg-reader", os.environ["QM_PG_READER"],
                             "--pg-schema", "qm_%s_%d" % (name, os.getpid())]


def suppress_driver_leaks(work):
    """Under the leak checker, the PostgreSQL driver's few allocations kept
    for the life of a process are not the programs'."""
    suppressions = os.path.join(work, "lsan.supp")
    with open(suppressions, "w") as f:
        f.write("leak:psqlodbca.so\n")
    lsan = os.environ.get("LSAN_OPTIONS", "")
    os.environ["LSAN_OPTIONS"] = (lsan + ":" if lsan else "") + "suppressions=" + suppressions


# Rights the cataloguing operator must not have, though its update writes
# beside them: it could remove records or their history, rewrite history,
# give itself locations, or change authority and holdings records.
FORBIDDEN_RIGHTS = [("BIB_MASTER", "INSERT"), ("BIB_MASTER", "DELETE"), ("BIB_DATA", "UPDATE"),
                    ("BIB_HISTORY", "UPDATE"), ("BIB_HISTORY", "DELETE"), ("BIB_HISTORY_DATA", "DELETE"),
                    ("HEADING", "DELETE"), ("BIB_INDEX", "TRUNCATE"), ("CAT_OPERATOR", "INSERT"),
                    ("CAT_SECURITY_LOCS", "UPDATE"), ("AUTH_DATA", "INSERT"), ("MFHD_MASTER", "UPDATE")]


def operator_rights_beyond_the_update(options, operator):
    """The forbidden rights the operator's role holds."""
    host, port, database = options[1:4]
    schema = options[options.index("--pg-schema") + 1]
    checks = ", ".join("has_table_privilege('%s', '%s.%s', '%s')" % (operator, schema, table.lower(), right)
                       for table, right in FORBIDDEN_RIGHTS)
    done = subprocess.run(["psql", "-X", "-A", "-t", "-F", " ", "-h", host, "-p", port, "-U",
                           os.environ["QM_PG_WRITER"], "-d", database, "-c", "SELECT " + checks],
                          env=dict(os.environ, PGPASSWORD=os.environ["QM_PG_WRITER_PWD"]),
                          capture_output=True, text=True, check=True)
    return [pair for pair, held in zip(FORBIDDEN_RIGHTS, done.stdout.split()) if held != "f"]


def writer_sql(options, sql):
    """`sql` run by psql as the catalogue's owner, {p} its schema."""
    host, port, database = options[1:4]
    schema = options[options.index("--pg-schema") + 1]
    return subprocess.run(["psql", "-X", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", port, "-U",
                           os.environ["QM_PG_WRITER"], "-d", database, "-c", sql.replace("{p}", schema + ".")],
                          env=dict(os.environ, PGPASSWORD=os.environ["QM_PG_WRITER_PWD"]),
                          capture_output=True, text=True)


def report_sets(folder):
    """Each run's stamp in the reports folder, with its Details text."""
    reports = os.path.join(folder, "reports")
    sets = {}
    for name in sorted(os.listdir(reports)):
        if name.startswith("RuduRod.") and name.endswith("Details.txt"):
            with open(os.path.join(reports, name), encoding="utf-8", errors="replace") as f:
                sets[name[len("RuduRod."):-len("Details.txt")]] = f.read()
    return sets


def each_run_keeps_its_reports(where, folder, run_env, build):
    """The road's two runs, and the same two again with the request turned
    round, started one right after another: four sets of reports, each
    with its own run's entries."""
    steps = [[os.path.join(build, "tools/write_request/qm_write_request"), "--old", "150 BB $aRailways", "--new",
              "150 BB $aRailroads", os.path.join(folder, "queues/NONE/approved/railroads.cor")],
             [os.path.join(build, "src/application/quillmend"), "--start", "--test-mode", "--exit-when-idle"],
             [os.path.join(build, "src/application/quillmend"), "--start", "--exit-when-idle"]]
    for step in steps:
        done = subprocess.run(step, env=run_env, capture_output=True, encoding="utf-8", errors="replace")
        if done.returncode != 0:
            fail("%s: %s ended with %d\n%s" % (where, os.path.basename(step[0]), done.returncode, done.stderr))
    # (mode, old heading, records changed) of each set, in the order of
    # their stamps: a test run and a production run change the same records.
    got = []
    for text in report_sets(folder).values():
        mode = "test" if text.startswith("test mode: nothing was written back") else "production"
        old = "Railroads" if "To change 150:  : |aRailroads" in text else "Railways"
        got.append((mode, old, text.count("Vuzoder ")))
    shapes = [g[:2] for g in got]
    wanted = [("test", "Railroads"), ("production", "Railroads"), ("test", "Railways"), ("production", "Railways")]
    if shapes != wanted or got[0][2] != got[1][2] or got[2][2] != got[3][2] or min(g[2] for g in got) == 0:
        fail("%s: the road's runs and the same again left the report sets (mode, old heading, entries)\n%s\n"
             "%s expected, each with its own run's entries" % (where, got, wanted))


def count(engine, folder, options, sql):
    if engine == "sqlite":
        with sqlite3.connect(os.path.join(folder, "catalogue.db")) as c:
            return c.execute(sql.replace("{p}", "")).fetchone()[0]
    return int(writer_sql(options, sql).stdout.strip() or -1)


def execute(engine, folder, options, statements):
    """Runs `statements` in one transaction."""
    if engine == "sqlite":
        with sqlite3.connect(os.path.join(folder, "catalogue.db")) as c:
            for sql in statements:
                c.execute(sql.replace("{p}", ""))
        return
    writer_sql(options, "BEGIN; " + "; ".join(statements) + "; COMMIT").check_returncode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    top, build = os.path.abspath(args.top), os.path.abspath(args.build)
    readme_quotes_the_script(top)
    work = tempfile.mkdtemp(prefix="qm-first-request-")
    try:
        suppress_driver_leaks(work)
        sample = os.path.join(work, "sample.mrc")
        subprocess.run([sys.executable, os.path.join(top, "tools/make_marc_sample.py"), "--records", "120",
                        "--catalogue", sample], check=True, stderr=subprocess.DEVNULL)
        recs = records(sample)
        first, second = os.path.join(work, "first.mrc"), os.path.join(work, "second.mrc")
        write(first, recs[:80] + [REAL_SHAPED])
        write(second, recs[60:] + [REAL_SHAPED])
        # Its id, the next above the file's numbers: the sample's 81 must
        # then be stored under another.
        real = 81
        # A record the request changes: a 650 of Railroads among the first 80.
        record = next(i + 1 for i, r in enumerate(recs[:80]) if b"\x1faRailroads" in r)
        for engine, options in engines():
            where = engine
            folder = os.path.join(work, engine)
            env = dict(os.environ, CATALOGUE=folder, RECORDS=first, RECORD=str(record), BUILD=build,
                       NEW_CATALOGUE_OPTIONS=" ".join(options))
            if options:
                env.update(QM_OWNER_PASSWORD=os.environ["QM_PG_WRITER_PWD"],
                           QM_READER_PASSWORD=os.environ["QM_PG_READER_PWD"],
                           QM_OPERATOR_PASSWORD="Op3rator-Secret-%d" % os.getpid())
            done = subprocess.run(["sh", os.path.join(top, "scripts/demo/first-request.sh")], cwd=top, env=env,
                                  capture_output=True, encoding="utf-8", errors="replace")
            if done.returncode != 0:
                fail("%s: the script ended with %d\n%s%s" % (where, done.returncode, done.stdout, done.stderr))
                continue
            if (os.stat(folder).st_mode & 0o777) != 0o700:
                fail("%s: the catalogue's folder is not private" % where)
            settings_path = os.path.join(folder, "config/quillmend/Quillmend.INI")
            with open(settings_path) as f:
                settings = f.read()
            if "PWD=unused" in settings or "Op3rator-Secret" in settings or "PWD=" + os.environ.get(
                    "QM_PG_WRITER_PWD", "unused") in settings:
                fail("%s: a password is in the settings in the clear" % where)
            beyond = operator_rights_beyond_the_update(options, "cataloguer") if options else []
            if beyond:
                fail("%s: the operator may do more than its update needs: %s" % (where, beyond))
            shown = [l for l in done.stdout.splitlines() if l.startswith(" 650")]
            if not any("|a Railways" in l for l in shown) or any("|a Railroads" in l for l in shown):
                fail("%s: record %d was not corrected as read back:\n%s" % (where, record, "\n".join(shown)))
            # The README's genre deletion: the 655s of Maps with the source
            # lcgft go, the rest of the record stays.
            maps = next(i + 1 for i, r in enumerate(recs[:80]) if b"\x1faMaps.\x1f2lcgft" in r)
            run_env = dict(env)
            with open(os.path.join(folder, "environment")) as f:
                run_env.update(pair.split("=", 1) for pair in f.read().split()[1:])
            show = [os.path.join(build, "tools/show_record/qm_show_record"), str(real)]
            real_shaped_record_kept(where, subprocess.run(show, env=run_env, capture_output=True,
                                                          encoding="utf-8", errors="replace").stdout)
            each_run_keeps_its_reports(where, folder, run_env, build)
            steps = [[os.path.join(build, "tools/write_request/qm_write_request"), "--action", "delete", "--old",
                      "155 BB $aMaps", "--Codes.OldAuthoritySubjectSystemCode", "zlcgft",
                      os.path.join(folder, "queues/NONE/approved/maps.cor")],
                     [os.path.join(build, "src/application/quillmend"), "--start", "--exit-when-idle"],
                     [os.path.join(build, "tools/show_record/qm_show_record"), str(maps)]]
            for step in steps:
                done = subprocess.run(step, env=run_env, capture_output=True, encoding="utf-8", errors="replace")
                if done.returncode != 0:
                    fail("%s: %s ended with %d\n%s" % (where, os.path.basename(step[0]), done.returncode,
                                                       done.stderr))
            lines = done.stdout.splitlines()
            if any(l.startswith(" 655") and "|a Maps." in l for l in lines) or not any(
                    l.startswith(" 245") for l in lines):
                fail("%s: record %d after the genre deletion:\n%s" % (where, maps, done.stdout))
            rows_before = count(engine, folder, options, "SELECT COUNT(*) FROM {p}BIB_INDEX WHERE BIB_ID <= 81")
            # Again, with a file of which a third is stored already, the
            # real-shaped record among them under the id it was given.
            again = subprocess.run([os.path.join(top, "scripts/new-catalogue"), folder, second, "--build", build]
                                   + options, env=env, capture_output=True, text=True)
            listed = [l.split(": ", 1)[1] for l in again.stderr.splitlines() if "already stored" in l
                      and l.endswith("; not replaced")]
            expected = ["record %d: number %d is already stored; not replaced" % (n, n + 60) for n in range(1, 21)]
            expected.append("record 61: its 001 (OCoLC)ocm000000777 is already stored, in an 035 of record 81; "
                            "not replaced")
            if again.returncode != 1 or listed != expected:
                fail("%s: a second load ended with %d and listed\n%s\n1 and the 20 stored numbers and the "
                     "real-shaped record expected\n%s" % (where, again.returncode, "\n".join(listed), again.stderr))
            with open(settings_path) as f:
                if f.read() != settings:
                    fail("%s: a second load changed the settings" % where)
            # Its id map names the records added as the file given numbers them.
            loads = os.path.join(folder, "loads")
            with open(os.path.join(loads, sorted(n for n in os.listdir(loads) if n.startswith("ids-"))[-1])) as f:
                mapped = [tuple(line.split("\t")[2:4]) for line in f.read().splitlines()[1:]]
            if mapped != [('"%s"' % second, str(n)) for n in range(21, 61)]:
                fail("%s: the second load's id map names the records added as\n%s" % (where, mapped))
            stored = count(engine, folder, options, "SELECT COUNT(*) FROM {p}BIB_MASTER")
            new_rows = count(engine, folder, options, "SELECT COUNT(DISTINCT BIB_ID) FROM {p}BIB_INDEX "
                             "WHERE BIB_ID > 81")
            old_rows = count(engine, folder, options, "SELECT COUNT(*) FROM {p}BIB_INDEX WHERE BIB_ID <= 81")
            if stored != 121 or new_rows != 40 or old_rows != rows_before:
                fail("%s: after the second load %d records stored, %d added ones indexed and %d index rows of "
                     "the first ones (%d before); 121, 40 and the same expected"
                     % (where, stored, new_rows, old_rows, rows_before))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("first request: %d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
