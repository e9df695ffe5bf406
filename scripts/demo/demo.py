#!/usr/bin/env python3
"""The batch program's demonstration, on a catalogue of its own.

Makes a catalogue of a few thousand generated records (with their authority
records, series and 880 fields in Hebrew, Cyrillic and CJK) in SQLite,
loaded and indexed by the catalogue loader; a cataloguing operator who may
update bibliographic records; and one request in an approved queue that
changes the subject heading Railroads into Railways. Then runs the program
headless, first in test mode and then in production mode, and says for
each what it inspected and changed, how many catalogue rows changed, and
where its reports are.

Everything lives under the demo folder (settings, ODBC set-up, the library
system's settings file, temporary files); nothing of the user's is read or
written. The folder is made afresh on each run.

    demo.py BUILD_DIR DEMO_DIR
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
RECORDS = 3000
OPERATOR = "demo"
REQUEST = "railroads-to-railways.cor"


def private_folder(path):
    os.makedirs(path, mode=0o700, exist_ok=True)
    os.chmod(path, 0o700)
    return path


def write(path, text, mode=0o600):
    with open(path, "w", newline="") as out:
        out.write(text)
    os.chmod(path, mode)


def sqlite_driver():
    for folder in ("/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc",
                   "/usr/lib64", "/usr/lib"):
        path = os.path.join(folder, "libsqlite3odbc.so")
        if os.path.exists(path):
            return path
    sys.exit("demo: the SQLite ODBC driver (libsqlite3odbc.so) is not installed; run scripts/install-deps")


def run(args, env, log):
    with open(log, "w") as out:
        return subprocess.run(args, env=env, stdout=out, stderr=subprocess.STDOUT).returncode


def catalogue_rows(db):
    """Every row of the tables a write-back changes, by table and key."""
    rows = {}
    with sqlite3.connect(f"file:{db}?mode=ro", uri=True) as c:
        for key, value in c.execute("SELECT BIB_ID || '.' || SEQNUM, hex(RECORD_SEGMENT) FROM BIB_DATA"):
            rows[("BIB_DATA", key)] = value
        for key, *value in c.execute("SELECT BIB_ID, LIBRARY_ID, SUPPRESS_IN_OPAC, UPDATE_DATE FROM BIB_MASTER"):
            rows[("BIB_MASTER", key)] = tuple(value)
        for key, *value in c.execute("SELECT rowid, BIB_ID, ACTION_DATE, OPERATOR_ID FROM BIB_HISTORY"):
            rows[("BIB_HISTORY", key)] = tuple(value)
    return rows


def rows_changed(before, after):
    return sum(1 for k in set(before) | set(after) if before.get(k) != after.get(k))


def summary_counts(reports):
    """Records inspected and changed, from the last block of the run's summary."""
    counts = {"records inspected": 0, "records changed": 0}
    for name in sorted(os.listdir(reports)):
        if name.startswith("RuduRod.") and name.endswith(".Summary.txt"):
            with open(os.path.join(reports, name), encoding="latin-1") as f:
                for line in f:
                    for what in counts:
                        if line.rstrip().endswith(what):
                            counts[what] = int(line.split()[0])
    return counts["records inspected"], counts["records changed"]


def first_change(reports):
    for name in sorted(os.listdir(reports)):
        if name.endswith("Details.txt"):
            with open(os.path.join(reports, name), encoding="utf-8", errors="replace") as f:
                lines = [l.rstrip("\r\n") for l in f]
            for i, line in enumerate(lines):
                if line.startswith("    Changed ") and i + 1 < len(lines):
                    return line.strip(), lines[i + 1].strip()
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, demo = (os.path.abspath(a) for a in sys.argv[1:])
    quillmend = os.path.join(build, "src/application/quillmend")
    loader = os.path.join(build, "tools/catalogue_loader/qm_load_catalogue")
    extension = os.path.join(build, "db/qmsqlora.so")
    for path in (quillmend, loader, extension):
        if not os.path.exists(path):
            sys.exit(f"demo: {path} is missing; build first")

    shutil.rmtree(demo, ignore_errors=True)
    private_folder(demo)
    config = private_folder(os.path.join(demo, "config"))
    settings = private_folder(os.path.join(config, "quillmend"))
    odbc = private_folder(os.path.join(demo, "odbc"))
    ils = private_folder(os.path.join(demo, "ils"))
    records = private_folder(os.path.join(demo, "records"))
    queue = private_folder(os.path.join(demo, "queues/subjects/approved"))
    logs = private_folder(os.path.join(demo, "logs"))
    db = os.path.join(demo, "catalogue.db")
    env = dict(os.environ)
    env.update({
        "XDG_CONFIG_HOME": config,
        "XDG_STATE_HOME": private_folder(os.path.join(demo, "state")),
        "TMPDIR": private_folder(os.path.join(demo, "tmp")),
        "ODBCSYSINI": odbc,
        "ODBCINI": os.path.join(odbc, "odbc.ini"),
    })

    print(f"Quillmend demo in {demo}")
    started = time.monotonic()
    bibs = os.path.join(records, "bibliographic.mrc")
    auths = os.path.join(records, "authorities.mrc")
    subprocess.run([sys.executable, os.path.join(TOP, "tools/make_marc_sample.py"), "--records", str(RECORDS),
                    "--catalogue", "--authorities", auths, bibs], check=True, stderr=subprocess.DEVNULL)

    write(os.path.join(odbc, "odbcinst.ini"), f"[ODBC]\nTrace=No\n\n[QM SQLite]\nDriver={sqlite_driver()}\n")
    write(os.path.join(odbc, "odbc.ini"),
          f"[QmDemoWriter]\nDriver=QM SQLite\nDatabase={db}\nLoadExt={extension}\nTimeout=5000\n\n"
          f"[QmDemo]\nDriver=QM SQLite\nDatabase=file:{db}?mode=ro\nLoadExt={extension}\nTimeout=5000\n")
    status = run([loader, "--dsn", "QmDemoWriter", "--schema", os.path.join(TOP, "db/schema/sqlite.sql"), "--index",
                  "--bib", bibs, "--auth", auths], env, os.path.join(logs, "load.log"))
    if status not in (0, 1):
        sys.exit(f"demo: the catalogue loader failed (see {logs}/load.log)")
    with sqlite3.connect(db) as c:
        stored = c.execute("SELECT COUNT(*) FROM BIB_MASTER").fetchone()[0]
        authorities = c.execute("SELECT COUNT(*) FROM AUTH_MASTER").fetchone()[0]
        # The cataloguing operator, a library and a cataloguing location.
        c.execute("INSERT INTO LIBRARY VALUES (1, 'Main', 'Main Library', 'XMAIN')")
        c.execute("INSERT INTO LOCATION VALUES (1, 'CAT', 'Cataloguing', 'Cataloguing Office', 'CT', 'N')")
        c.execute("INSERT INTO CAT_PROFILE VALUES (1, 'batch', 'N', 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', "
                  "'N', 'N')")
        c.execute("INSERT INTO CAT_OPERATOR VALUES (?, 1)", (OPERATOR,))
        c.execute("INSERT INTO CAT_SECURITY_LOCS VALUES (1, 1)")
        c.execute("INSERT INTO CAT_POLICY_LOCS VALUES (1, 'Y')")
    print(f"Catalogue: {stored} bibliographic and {authorities} authority records, indexed, in {db}")

    write(os.path.join(ils, "Vuzoder.INI"), "[Database]\r\nDSN=QmDemoWriter\r\nTNP=main.\r\n")
    shutil.copyfile(os.path.join(HERE, REQUEST), os.path.join(queue, REQUEST))
    print(f"Request: 650 Railroads -> Railways, in {queue}")

    ok = True
    for mode, option in (("test mode", ["--test-mode"]), ("production mode", [])):
        reports = private_folder(os.path.join(demo, "reports", mode.split()[0]))
        write(os.path.join(settings, "Quillmend.INI"),
              "[General]\r\nInterval=0\r\nCorrectionPath=#" + queue + "/\r\n"
              "[LogFiles]\r\nWriteChangedRecordsToVuzoder=TRUE\r\nWriteChangedRecordsToFile=TRUE\r\n"
              "WriteDetailsOfChanges=TRUE\r\nWriteSummaryReport=TRUE\r\nWriteUpdateErrors=TRUE\r\n"
              "WriteSubfield6=TRUE\r\nFolderForReports=" + reports + "/\r\n"
              "[ODBC]\r\nDSN=QmDemo\r\nUID=reader\r\nPWD=unused\r\nTNP=main.\r\n"
              "[Vuzoder]\r\nIniPath=" + ils + "/\r\nUID=" + OPERATOR + "\r\nPWD=unused\r\nCatalogingLocation=1\r\n"
              "[Validation]\r\nValidationScheme=2\r\n")
        before = catalogue_rows(db)
        status = run([quillmend, "--start", "--exit-when-idle"] + option, env,
                     os.path.join(reports, "quillmend.log"))
        inspected, changed = summary_counts(reports)
        rows = rows_changed(before, catalogue_rows(db))
        print(f"{mode.capitalize()}: {inspected} records inspected, {changed} changed; "
              f"{rows} catalogue rows changed; exit status {status}")
        print(f"  reports: {reports}")
        change = first_change(reports)
        if change:
            print(f"  for example: {change[0]}")
            print(f"               {change[1]}")
        ok = ok and status == 0
    print(f"Done in {time.monotonic() - started:.1f} s.")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
