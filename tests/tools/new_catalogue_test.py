#!/usr/bin/env python3
"""scripts/new-catalogue on a file shaped as real exports are: one file that
mixes bibliographic, authority and holdings records, a holdings record
before the record it holds, records without a 001. Each record is stored
as the kind its leader names, each holdings record linked to its
bibliographic record; run again over the same file, the script lists every
record the catalogue holds already, by its own kind, those without a 001
by the digest the id maps keep, and adds nothing; with id maps of five
columns, as they were before digests, the records with a 001 are still
known. new-catalogue whose loader is stopped during its load fails and
writes no settings; run again, it completes the catalogue. On SQLite, and
on PostgreSQL too when scripts/with-postgres has exported QM_PG_HOST.

    new_catalogue_test.py --top DIR --build DIR
"""

import argparse
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_request_test import count, engines, suppress_driver_leaks  # noqa: E402

FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, file=sys.stderr)


def record(kind, fields, leader_tail=b" i 4500"):
    """An exchange record of (tag, data) fields: leader/06 `kind`, UTF-8,
    leader/17-23 `leader_tail`."""
    directory, body = b"", b""
    for tag, data in fields:
        directory += tag + b"%04d%05d" % (len(data) + 1, len(body))
        body += data + b"\x1e"
    base = 24 + len(directory) + 1
    level = b"m" if kind in b"acdefgijkmoprt" else b" "
    return (b"%05dn" % (base + len(body) + 1) + kind + level + b" a22%05d" % base + leader_tail + directory
            + b"\x1e" + body + b"\x1d")


BIB_008 = b"070524s2007    xxu           000 0 eng d"
AUTH_008 = b"860211n| acannaabn          |a aaa      "
HOLD_008 = b"0506211u    8   4001uu   0901128"

# As one library system exports its catalogue: a holdings record first
# (its 004 names the book after it), a book with its OCLC number as 001,
# an authority record with LC's control number, a score whose 001 is the
# system's own number and its holdings record (whose 008 is written as long
# as a book's, the last 8 octets blanks), and records without a 001.
MIXED = [
    record(b"y", [(b"001", b"h0000042"), (b"004", b"ocm00012345"), (b"008", HOLD_008),
                  (b"852", b"0 \x1fbMAIN\x1fhQA76.73\x1fi.C15 2007")], b"1n 4500"),
    record(b"a", [(b"001", b"ocm00012345"), (b"003", b"OCoLC"), (b"005", b"20070524093000.0"), (b"008", BIB_008),
                  (b"040", b"  \x1faDLC\x1fbeng\x1fcDLC"), (b"100", b"1 \x1faKernighan, Brian W."),
                  (b"245", b"14\x1faThe C programming language /\x1fcBrian W. Kernighan."),
                  (b"650", b" 0\x1faC (Computer program language)")]),
    record(b"z", [(b"001", b"n  79021164"), (b"003", b"DLC"), (b"008", AUTH_008),
                  (b"100", b"1 \x1faKernighan, Brian W.")], b"n  4500"),
    record(b"c", [(b"001", b"900417"), (b"008", BIB_008), (b"245", b"10\x1faSonatas, piano.")]),
    record(b"x", [(b"001", b"h0000043"), (b"004", b"900417"), (b"008", HOLD_008 + b" " * 8),
                  (b"852", b"0 \x1fbMUSIC\x1fhM23")], b"1n 4500"),
    record(b"a", [(b"005", b"20110101120000.0"), (b"008", BIB_008), (b"245", b"00\x1faA note without a number.")]),
    record(b"e", [(b"008", BIB_008), (b"245", b"00\x1faA map without a number.")]),
]
# Of the kinds of MIXED: bibliographic, authority, holdings.
MIXED_KINDS = (4, 1, 2)


def new_catalogue(top, build, folder, files, options):
    env = dict(os.environ)
    if options:
        env.update(QM_OWNER_PASSWORD=os.environ["QM_PG_WRITER_PWD"], QM_READER_PASSWORD=os.environ["QM_PG_READER_PWD"],
                   QM_OPERATOR_PASSWORD="Kinds-Op-%d" % os.getpid())
    # An operator of this test's own (a name of at most 10 letters): another
    # test's may be at work on the same server.
    command = ([os.path.join(top, "scripts/new-catalogue"), folder] + files
               + ["--build", build, "--operator", "qk%d" % os.getpid()] + options)
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def finished(process):
    out, err = process.communicate(timeout=600)
    return process.returncode, out, err


def kinds_stored(engine, folder, options):
    return tuple(count(engine, folder, options, "SELECT COUNT(*) FROM {p}%s" % table)
                 for table in ("BIB_MASTER", "AUTH_MASTER", "MFHD_MASTER"))


def held_already(top, build, folder, path, options):
    """new-catalogue run again over `path`: its status, the numbers of the
    records it lists as held already, and its standard error."""
    status, _, err = finished(new_catalogue(top, build, folder, [path], options))
    listed = sorted(int(line.split(": record ", 1)[1].split(":", 1)[0]) for line in err.splitlines()
                    if "already stored" in line and line.endswith("; not replaced"))
    return status, listed, err


def check_mixed(top, build, work):
    """A file of mixed kinds, loaded and then loaded again."""
    mixed = os.path.join(work, "mixed.mrc")
    with open(mixed, "wb") as f:
        f.write(b"\r\n".join(MIXED))
    for engine, options in engines("kinds"):
        folder = os.path.join(work, "mixed-" + engine)
        status, out, err = finished(new_catalogue(top, build, folder, [mixed], options))
        if status != 0:
            fail("%s: the mixed file: new-catalogue ended with %d\n%s%s" % (engine, status, out, err))
            continue
        if "7 stored (4 bibliographic, 1 authority, 2 holdings;" not in out or "1 of them repaired" not in out:
            fail("%s: the load's summary does not count each kind:\n%s" % (engine, out))
        stored = kinds_stored(engine, folder, options)
        if stored != MIXED_KINDS:
            fail("%s: %s records of each kind stored, %s expected" % (engine, stored, MIXED_KINDS))
        # Each holdings record is linked to the record its 004 names, the
        # one before it as the one after it.
        links = count(engine, folder, options, "SELECT COUNT(*) FROM {p}BIB_MFHD L, {p}BIB_INDEX I WHERE "
                      "L.BIB_ID = I.BIB_ID AND I.INDEX_CODE = '035A' AND I.DISPLAY_HEADING = '(OCoLC)ocm00012345'")
        own = count(engine, folder, options, "SELECT COUNT(*) FROM {p}BIB_MFHD WHERE BIB_ID = 900417")
        if (links, own) != (1, 1):
            fail("%s: the holdings are linked to %d and %d of their records, 1 and 1 expected" % (engine, links, own))
        # The authority's heading is an authority's, not a book's: only the
        # book's own 100 is a bibliographic heading.
        names = count(engine, folder, options, "SELECT COUNT(*) FROM {p}BIB_HEADING WHERE DISPLAY_HEADING = "
                      "'Kernighan, Brian W.'")
        authorities = count(engine, folder, options, "SELECT COUNT(*) FROM {p}AUTH_HEADING WHERE "
                            "DISPLAY_HEADING = 'Kernighan, Brian W.'")
        if (names, authorities) != (1, 1):
            fail("%s: the name is %d bibliographic and %d authority headings, 1 and 1 expected"
                 % (engine, names, authorities))

        # Again: every record is held already, those without a 001 by the
        # digest the first load's id map keeps.
        status, listed, err = held_already(top, build, folder, mixed, options)
        stored = kinds_stored(engine, folder, options)
        if status != 1 or listed != list(range(1, len(MIXED) + 1)) or stored != MIXED_KINDS:
            fail("%s: a second load ended with %d, listed records %s and left %s of each kind; 1, every record "
                 "and %s expected\n%s" % (engine, status, listed, stored, MIXED_KINDS, err))
        # Maps made before they kept digests, of five columns: the records
        # with a 001 are known all the same, those without are not.
        loads = os.path.join(folder, "loads")
        for name in os.listdir(loads):
            if name.startswith("ids-"):
                with open(os.path.join(loads, name), "rb") as f:
                    lines = [line.rsplit(b"\t", 1)[0] for line in f.read().splitlines()]
                with open(os.path.join(loads, name), "wb") as f:
                    f.write(b"".join(line + b"\n" for line in lines))
        status, listed, err = held_already(top, build, folder, mixed, options)
        stored = kinds_stored(engine, folder, options)
        if status != 1 or listed != [1, 2, 3, 4, 5] or stored != (6, 1, 2):
            fail("%s: with maps of five columns a load ended with %d, listed records %s and left %s of each kind; "
                 "1, the records with a 001 and (6, 1, 2) expected\n%s" % (engine, status, listed, stored, err))


def has_schema(engine, folder, options):
    if engine == "sqlite":
        try:
            with sqlite3.connect("file:%s?mode=ro" % os.path.join(folder, "catalogue.db"), uri=True) as c:
                return c.execute("SELECT COUNT(*) FROM sqlite_master WHERE name = 'VERSIONS'").fetchone()[0] == 1
        except sqlite3.Error:
            return False
    schema = options[options.index("--pg-schema") + 1]
    return count(engine, folder, options, "SELECT COUNT(*) FROM pg_tables WHERE schemaname = '%s' AND "
                 "tablename = 'versions'" % schema) == 1


def loader_in_its_load(process, engine, folder, options):
    """The pid of new-catalogue's loader once the schema it ran is there,
    so that it is storing records; None when it ends first."""
    while process.poll() is None:
        children = []
        for pid in (p for p in os.listdir("/proc") if p.isdigit()):
            try:
                with open("/proc/%s/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    program = f.read().split(b"\0")[0]
            except OSError:
                continue
            if int(fields[1]) == process.pid and program.endswith(b"/qm_load_catalogue"):
                children.append(int(pid))
        if children and has_schema(engine, folder, options):
            return children[0]
        time.sleep(0.01)
    return None


def check_interrupted(top, build, work):
    """new-catalogue whose loader is killed during its load fails, writes no
    settings and says no command; run again, it completes the catalogue."""
    sample = os.path.join(work, "catalogue.mrc")
    subprocess.run([sys.executable, os.path.join(top, "tools/make_marc_sample.py"), "--records", "2000",
                    "--catalogue", sample], check=True, stderr=subprocess.DEVNULL)
    for engine, options in engines("stopped"):
        folder = os.path.join(work, "stopped-" + engine)
        settings = os.path.join(folder, "config/quillmend/Quillmend.INI")
        process = new_catalogue(top, build, folder, [sample], options)
        loader = loader_in_its_load(process, engine, folder, options)
        if loader is None:
            fail("%s: the loader ended before it could be stopped in its load\n%s" % (engine, finished(process)))
            continue
        os.kill(loader, signal.SIGKILL)
        status, out, err = finished(process)
        stored = kinds_stored(engine, folder, options)
        if (status != 2 or "stopped by signal 9 and stored nothing" not in err or "To run a request there" in out
                or os.path.exists(settings) or os.path.exists(os.path.join(folder, ".quillmend-catalogue"))
                or stored != (0, 0, 0)):
            fail("%s: new-catalogue whose load was stopped ended with %d, left %s records, settings %s; 2, none "
                 "and none expected\n%s%s" % (engine, status, stored, os.path.exists(settings), out, err))
        status, out, err = finished(new_catalogue(top, build, folder, [sample], options))
        stored = kinds_stored(engine, folder, options)
        if status != 0 or stored != (2000, 0, 0) or not os.path.exists(settings) or "To run a request there" not in out:
            fail("%s: run again, new-catalogue ended with %d and left %s records, settings %s; 0, 2000 and the "
                 "settings expected\n%s%s" % (engine, status, stored, os.path.exists(settings), out, err))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    top, build = os.path.abspath(args.top), os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="qm-new-catalogue-")
    try:
        suppress_driver_leaks(work)
        check_mixed(top, build, work)
        check_interrupted(top, build, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("new catalogue: %d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
