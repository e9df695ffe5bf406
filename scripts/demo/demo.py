#!/usr/bin/env python3
"""The batch program's demonstration, on a catalogue of its own.

Makes a catalogue of a few thousand generated records (with their authority
records, series and 880 fields in Hebrew, Cyrillic and CJK) in SQLite with
scripts/new-catalogue, as a user makes one of their own records (loaded and
indexed, a cataloguing operator who may update bibliographic records, the
program's settings); and, with qm_write_request, one request in its
approved queue that changes the subject heading Railroads into Railways. Then runs the program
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
    tool = os.path.join(build, "tools/write_request/qm_write_request")
    for path in (quillmend, tool, os.path.join(build, "tools/catalogue_loader/qm_load_catalogue"),
                 os.path.join(build, "db/qmsqlora.so")):
        if not os.path.exists(path):
            sys.exit(f"demo: {path} is missing; build first")

    shutil.rmtree(demo, ignore_errors=True)
    private_folder(demo)
    records = private_folder(os.path.join(demo, "records"))
    logs = private_folder(os.path.join(demo, "logs"))
    db = os.path.join(demo, "catalogue.db")

    print(f"Quillmend demo in {demo}")
    started = time.monotonic()
    bibs = os.path.join(records, "bibliographic.mrc")
    auths = os.path.join(records, "authorities.mrc")
    subprocess.run([sys.executable, os.path.join(TOP, "tools/make_marc_sample.py"), "--records", str(RECORDS),
                    "--catalogue", "--authorities", auths, bibs], check=True, stderr=subprocess.DEVNULL)
    # The catalogue, its operator and the program's settings, as a user's
    # own would be made.
    status = run([os.path.join(TOP, "scripts/new-catalogue"), demo, bibs, "--auth", auths, "--type", "subjects",
                  "--operator", OPERATOR, "--build", build], dict(os.environ), os.path.join(logs, "load.log"))
    if status not in (0, 1):
        sys.exit(f"demo: scripts/new-catalogue failed (see {logs}/load.log)")
    with sqlite3.connect(db) as c:
        stored = c.execute("SELECT COUNT(*) FROM BIB_MASTER").fetchone()[0]
        authorities = c.execute("SELECT COUNT(*) FROM AUTH_MASTER").fetchone()[0]
    print(f"Catalogue: {stored} bibliographic and {authorities} authority records, indexed, in {db}")

    env = dict(os.environ)
    with open(os.path.join(demo, "environment")) as f:
        for pair in f.read().split()[1:]:
            name, value = pair.split("=", 1)
            env[name] = value
    queue = os.path.join(demo, "queues/subjects/approved")
    status = run([tool, "--initials", "qm", "--message", "Railroads is now Railways",
                  "--Codes.NewAuthoritySubjectSystemCode", "a", "--old", "150 BB $aRailroads",
                  "--new", "150 BB $aRailways", os.path.join(queue, REQUEST)], env, os.path.join(logs, "request.log"))
    if status != 0:
        sys.exit(f"demo: the request could not be written (see {logs}/request.log)")
    print(f"Request: 650 Railroads -> Railways, in {queue}")

    settings = os.path.join(demo, "config/quillmend/Quillmend.INI")
    with open(settings, newline="") as f:
        made = f.read()
    ok = True
    for mode, option in (("test mode", ["--test-mode"]), ("production mode", [])):
        # Each mode's reports in a folder of their own.
        reports = private_folder(os.path.join(demo, "reports", mode.split()[0]))
        write(settings, made.replace("FolderForReports=" + os.path.join(demo, "reports") + "/",
                                     "FolderForReports=" + reports + "/"))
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
