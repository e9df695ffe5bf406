#!/usr/bin/env python3
"""scripts/new-catalogue on a file shaped as real exports are: one file that
mixes bibliographic, authority and holdings records, a holdings record
before the record it holds, records without a 001. Each record is stored
as the kind its leader names, each holdings record linked to its
bibliographic record; run again over the same file, the script lists every
record the catalogue holds already, by its own kind, those without a 001
by the digest the id maps keep, and adds nothing; with id maps of five
columns, as they were before digests, the records with a 001 are still
known. new-catalogue stopped during the load of a 20,000-record file, by
SIGINT or SIGTERM to its group or by its loader killed, ends with status 2
and one line, and writes no settings; run again, it stores every record
once and writes the marker. A production run after a writer was killed
in its write starts and finishes its request, though its reader is
read-only.

An export of every shape the loader notes or refuses (a 16-digit 001, an
008 of 38 octets, `##` indicators, an 035 that repeats the 001, no 001, a
letter for an indicator, a second 008, local tags, a field terminator
inside a field, a control octet in the leader, Latin-1 text under a
leader that says UTF-8, a directory that does not line up; MARC-8 and
UTF-8; the three kinds): new-catalogue stores every
record but those it refuses, each as its kind, under an id the program
can take; run again, it stores none and says the same of the refused ones;
a request for the heading they share, in test mode and in production,
changes each record whose notes lose nothing, with its notes in Details,
leaves the others with a NotWorked line, and counts every candidate as
inspected or not found. On SQLite, and on PostgreSQL too when
scripts/with-postgres has exported QM_PG_HOST.

    new_catalogue_test.py --top DIR --build DIR [--checks mixed interrupted killed-writer export]
"""

import argparse
import collections
import concurrent.futures
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_request_test import count, engines, execute, suppress_driver_leaks  # noqa: E402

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


def new_catalogue(top, build, folder, files, options, operator=None, session=False):
    """new-catalogue started on `files`; in a session of its own, so that a
    signal to its group reaches it and its loader alone, when `session`."""
    env = dict(os.environ)
    if options:
        env.update(QM_OWNER_PASSWORD=os.environ["QM_PG_WRITER_PWD"], QM_READER_PASSWORD=os.environ["QM_PG_READER_PWD"],
                   QM_OPERATOR_PASSWORD="Kinds-Op-%d" % os.getpid())
    # An operator of this test's own (a name of at most 10 letters): another
    # test's may be at work on the same server.
    command = ([os.path.join(top, "scripts/new-catalogue"), folder] + files
               + ["--build", build, "--operator", operator or "qk%d" % os.getpid()] + options)
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            start_new_session=session)


def finished(process):
    out, err = process.communicate(timeout=600)
    return process.returncode, out, err


def kinds_stored(engine, folder, options):
    return tuple(count(engine, folder, options, "SELECT COUNT(*) FROM {p}%s" % table)
                 for table in ("BIB_MASTER", "AUTH_MASTER", "MFHD_MASTER"))


def held_already(top, build, folder, path, options):
    """new-catalogue run again over `path`: its status, the numbers of the
    records it lists as held already, and what it printed, the loader's
    report first."""
    status, out, err = finished(new_catalogue(top, build, folder, [path], options))
    listed = sorted(int(line.split(": record ", 1)[1].split(":", 1)[0]) for line in err.splitlines()
                    if "already stored" in line and line.endswith("; not replaced"))
    return status, listed, out + err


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
    """Whether the PostgreSQL catalogue's schema is there."""
    schema = options[options.index("--pg-schema") + 1]
    return count(engine, folder, options, "SELECT COUNT(*) FROM pg_tables WHERE schemaname = '%s' AND "
                 "tablename = 'versions'" % schema) == 1


def loader_of(process):
    """The pid of the loader new-catalogue runs, None while it runs none."""
    for pid in (p for p in os.listdir("/proc") if p.isdigit()):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                program = f.read().split(b"\0")[0]
        except (OSError, IndexError, ValueError):
            continue
        if parent == process.pid and program.endswith(b"/qm_load_catalogue"):
            return int(pid)
    return None


# The first octets of an SQLite rollback journal once the database file may
# hold what it undoes: a journal only a connection that may write can roll
# back.
HOT_JOURNAL = bytes.fromhex("d9d505f920a163d7")


def journal_of_the_load(folder):
    """Whether the catalogue's journal is hot and holds pages enough to be
    the load's, which saves every page the schema made (about 100 KiB): the
    schema's own transaction, on a database that held nothing, saves none."""
    path = os.path.join(folder, "catalogue.db-journal")
    try:
        with open(path, "rb") as f:
            return f.read(len(HOT_JOURNAL)) == HOT_JOURNAL and os.path.getsize(path) > 16 * 1024
    except OSError:
        return False


def loader_in_its_load(process, engine, folder, options):
    """The pid of new-catalogue's loader once it is storing records, after
    the schema it ran: on SQLite once its journal holds what a stop leaves
    to roll back (a read-only look at the schema cannot be had then, and a
    busy machine may get there first); None when it ends first."""
    while process.poll() is None:
        loader = loader_of(process)
        if loader and (journal_of_the_load(folder) if engine == "sqlite" else has_schema(engine, folder, options)):
            break
        time.sleep(0.01)
    else:
        return None
    if engine != "sqlite":
        time.sleep(1)
        return loader if process.poll() is None else None
    return loader


# Each way a load is stopped: by Ctrl-C at a terminal (SIGINT to the
# group, at its default), by SIGTERM to the group, by the loader killed;
# what new-catalogue's last line says of it.
STOPS = (
    ("SIGINT to the group", lambda process, loader: os.killpg(process.pid, signal.SIGINT),
     "new-catalogue: stopped: run the same command again to finish the catalogue"),
    ("SIGTERM to the group", lambda process, loader: os.killpg(process.pid, signal.SIGTERM),
     "new-catalogue: stopped: run the same command again to finish the catalogue"),
    ("SIGKILL of the loader", lambda process, loader: os.kill(loader, signal.SIGKILL),
     "the catalogue loader was stopped by signal 9 and stored nothing"),
)
STOPPED_RECORDS = 20000


def stop_and_finish(top, build, work, sample, way, engine, options):
    """new-catalogue stopped in its load one way: it ends with 2 and its one
    line, writes no settings; run again, it stores every record once."""
    name, send, said = STOPS[way]
    where = "%s, %s" % (engine, name)
    folder = os.path.join(work, "stopped-%d-%s" % (way, engine))
    settings = os.path.join(folder, "config/quillmend/Quillmend.INI")
    marker = os.path.join(folder, ".quillmend-catalogue")
    operator = "qk%d%d" % (os.getpid(), way)
    process = new_catalogue(top, build, folder, [sample], options, operator, session=True)
    loader = loader_in_its_load(process, engine, folder, options)
    if loader is None:
        fail("%s: the loader ended before it could be stopped in its load\n%s" % (where, finished(process)))
        return
    send(process, loader)
    status, out, err = finished(process)
    lines = err.strip().splitlines()
    # Nothing may tidy the catalogue before new-catalogue runs again.
    journal = engine != "sqlite" or os.path.exists(os.path.join(folder, "catalogue.db-journal"))
    if (status != 2 or not lines or said not in lines[-1] or "Traceback" in err or "To run a request there" in out
            or os.path.exists(settings) or os.path.exists(marker) or not journal):
        fail("%s: new-catalogue stopped in its load ended with %d (settings %s, marker %s, journal %s); 2, "
             "%r and neither expected\n%s%s" % (where, status, os.path.exists(settings), os.path.exists(marker),
                                               journal, said, out, err))
        return
    status, out, err = finished(new_catalogue(top, build, folder, [sample], options, operator))
    stored = kinds_stored(engine, folder, options)
    if (status != 0 or stored != (STOPPED_RECORDS, 0, 0) or not os.path.exists(settings)
            or not os.path.exists(marker) or "To run a request there" not in out):
        fail("%s: run again, new-catalogue ended with %d and left %s records, settings %s, marker %s; 0, %d, "
             "the settings and the marker expected\n%s%s" % (where, status, stored, os.path.exists(settings),
                                                            os.path.exists(marker), STOPPED_RECORDS, out, err))


def check_interrupted(top, build, work):
    """new-catalogue stopped in the load of a catalogue-sized file each way
    at once, each run again."""
    sample = os.path.join(work, "catalogue.mrc")
    subprocess.run([sys.executable, os.path.join(top, "tools/make_marc_sample.py"), "--records",
                    str(STOPPED_RECORDS), "--catalogue", sample], check=True, stderr=subprocess.DEVNULL)
    runs = [(way, engine, options) for way in range(len(STOPS)) for engine, options in engines("stop%d" % way)]
    with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
        for done in [pool.submit(stop_and_finish, top, build, work, sample, *run) for run in runs]:
            done.result()


# A writer of the catalogue killed in the middle of a transaction whose
# pages reached the database file, as a cataloguing client's can be: the
# rollback journal it leaves only a connection that may write rolls back.
KILLED_WRITER = """
import os, signal, sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("PRAGMA cache_size = 1")
c.execute("BEGIN")
c.execute("UPDATE BIB_DATA SET RECORD_SEGMENT = RECORD_SEGMENT || X'00'")
os.kill(os.getpid(), signal.SIGKILL)
"""


def check_killed_writer(top, build, work):
    """A production run after a writer was killed in its write: the
    program's reader may not write, so its writer connects first and rolls
    the catalogue back; the run starts, reads the catalogue and finishes
    the request on the records as they were."""
    sample = os.path.join(work, "small.mrc")
    subprocess.run([sys.executable, os.path.join(top, "tools/make_marc_sample.py"), "--records", "300",
                    "--catalogue", sample], check=True, stderr=subprocess.DEVNULL)
    folder = os.path.join(work, "killed-writer")
    status, out, err = finished(new_catalogue(top, build, folder, [sample], []))
    if status != 0:
        return fail("new-catalogue ended with %d\n%s%s" % (status, out, err))
    subprocess.run([sys.executable, "-c", KILLED_WRITER, os.path.join(folder, "catalogue.db")])
    with open(os.path.join(folder, "catalogue.db-journal"), "rb") as f:
        if f.read(len(HOT_JOURNAL)) != HOT_JOURNAL:
            return fail("the killed writer left no journal to roll back")
    env = dict(os.environ)
    with open(os.path.join(folder, "environment")) as f:
        env.update(pair.split("=", 1) for pair in f.read().split()[1:])
    queue = os.path.join(folder, "queues/NONE/approved")
    subprocess.run([os.path.join(build, "tools/write_request/qm_write_request"), "--old", "150 BB $aRailroads",
                    "--new", "150 BB $aRailways", os.path.join(queue, "railways.cor")], env=env, check=True)
    done = subprocess.run([os.path.join(build, "src/application/quillmend"), "--start", "--exit-when-idle"],
                          env=env, capture_output=True, text=True)
    boxes = [l for l in done.stdout.splitlines() if l.startswith("BOX ")]
    summary = run_reports(folder, os.path.join(work, "reports-killed-writer"))[2]
    inspected = [int(l.split()[0]) for l in summary if l.endswith(" records inspected")]
    # Each record holds the heading, as it stood before the writer began.
    if (done.returncode != 0 or boxes or os.listdir(queue) or not inspected or inspected[0] == 0
            or "%d records changed" % inspected[0] not in summary):
        fail("after a killed writer, production ended with %d, boxes %s, the queue holding %s; 0, none, nothing and "
             "every record inspected changed expected\n%s%s" % (done.returncode, boxes, os.listdir(queue),
                                                                "\n".join(summary), done.stderr))


def marc8(raw):
    """`raw` with its leader/09 blank: MARC-8."""
    return raw[:9] + b" " + raw[10:]


def replaced(raw, at, octets):
    return raw[:at] + octets + raw[at + len(octets):]


def out_of_line(raw):
    """`raw` with every directory entry after the first starting five
    octets into its field."""
    base = int(raw[12:17])
    for at in range(24 + 12, base - 1, 12):
        raw = replaced(raw, at + 7, b"%05d" % (int(raw[at + 7:at + 12]) + 5))
    return raw


RAILROADS = (b"650", b" 0\x1faRailroads\x1fzRussia.")
# A record of an export: its name; its text; the kind it is stored as
# ("bib", "auth", "holdings"), None when the loader refuses it; whether a
# request leaves it unchanged; what is said of it: in its Details entry's
# "also written" lines when a request changes it (a line for each, and no
# other: the catalogue gets nothing else the request did not change), in
# its NotWorked line when one leaves it unchanged, in the loader's line
# when it is refused; `details`, when given, holds those "also written"
# lines instead, the first of `said` then being the loader's line of the
# record.
Exported = collections.namedtuple("Exported", "name raw kind left said details", defaults=(None,))
# One export of a library system's catalogue, as real ones come: every
# kind of record in one file, MARC-8 beside UTF-8, and records of the
# shapes other systems write. Each bibliographic record holds the heading
# the request changes.
EXPORT = [
    Exported("a 16-digit 001 after its 003, in MARC-8", marc8(record(b"a", [
        (b"001", b"9933522211902921"), (b"003", b"QmU"), (b"005", b"20190312101500.0"), (b"008", BIB_008),
        (b"040", b"  \x1faQmU\x1fbger\x1fcQmU"), (b"100", b"1 \x1faM\xe8uller, Hans."),
        (b"245", b"10\x1faEisenbahnen in \xe8Osterreich /\x1fcHans M\xe8uller."), RAILROADS])), "bib", False,
        ["the record in UTF-8 (translated from MARC-8; 066 dropped)"]),
    Exported("an 008 of 38 octets", record(b"a", [
        (b"001", b"ocm00000201"), (b"003", b"OCoLC"), (b"008", BIB_008[:38]),
        (b"100", "1 \x1faDąbrowska, Maria.".encode()), (b"245", b"10\x1faKoleje /\x1fcMaria D\xc4\x85browska."),
        RAILROADS]), "bib", False, ["padded with blanks from 38 to 40 octets"]),
    Exported("## indicators and the lengths 45 0", record(b"a", [
        (b"001", b"ocm00000202"), (b"003", b"OCoLC"), (b"008", BIB_008), (b"245", b"10\x1faRail and empire."),
        (b"504", b"##\x1faIncludes bibliographical references."), RAILROADS], b" i 45 0"), "bib", False,
        ['indicators "##" are stored as "  "', 'leader/20-23 "45 0" are written as "22" and "4500"']),
    # A MARC-8 octet where the "0" of "4500" was meant, in MARC-8 and UTF-8
    # exports: the catalogue gets "4500" there, so the run has nothing more
    # to write of the leader.
    Exported("0xED at leader/22 of a MARC-8 record", marc8(record(b"i", [
        (b"001", b"ocm00000205"), (b"003", b"OCoLC"), (b"008", BIB_008), (b"245", b"10\x1faWhistles."),
        RAILROADS], b"Ia 45\xed0")), "bib", False,
        ['stored as the file holds it but for leader/20-23, stored as "4500", repaired when written: Leader: '
         'leader/10-11 "22" and leader/20-23 "45\\xED0" are written as "22" and "4500"'],
        ["the record in UTF-8 (translated from MARC-8; 066 dropped)"]),
    Exported("0x92 at leader/22 of a UTF-8 record", record(b"a", [
        (b"001", b"ocm00000206"), (b"003", b"OCoLC"), (b"008", BIB_008), (b"245", b"10\x1faLevel crossings."),
        RAILROADS], b"4a 45\x920"), "bib", False,
        ['but for leader/20-23, stored as "4500", repaired when written: Leader: leader/10-11 "22" and '
         'leader/20-23 "45\\x920"'], []),
    Exported("an 035 $a equal to the 001", record(b"a", [
        (b"001", b"203"), (b"008", BIB_008), (b"035", b"  \x1fa203"), (b"245", b"10\x1faThe iron road."),
        RAILROADS]), "bib", False, ["dropped: it repeats the 001"]),
    Exported("no 001, and a field that holds nothing", record(b"a", [
        (b"008", BIB_008), (b"245", b"00\x1faRailway timetables."), (b"500", b"  "), RAILROADS]), "bib", False,
        ["dropped: it holds nothing after its indicators"]),
    Exported("a record the library withdraws after the load", record(b"a", [
        (b"001", b"204"), (b"008", BIB_008), (b"245", b"10\x1faSteam."), RAILROADS]), "bib", False, []),
    Exported("an indicator that is a letter", marc8(record(b"a", [
        (b"001", b"ocm00000301"), (b"008", BIB_008), (b"245", b"1a\x1faLes chemins de fer fran\xf0cais."),
        RAILROADS])), "bib", True, ['indicators "1a" are stored as "1 "']),
    Exported("a second 008", record(b"a", [
        (b"001", b"ocm00000302"), (b"008", BIB_008), (b"008", BIB_008.replace(b"2007", b"2008")),
        (b"245", b"10\x1faTracks."), RAILROADS]), "bib", True, ["a second 008"]),
    Exported("local fields CAT and LOC", record(b"a", [
        (b"001", b"ocm00000303"), (b"008", BIB_008), (b"245", b"10\x1faStations."), RAILROADS,
        (b"CAT", b"  \x1faJDOE\x1fb30\x1fc20190312"), (b"LOC", b"  \x1faMAIN")]), "bib", True,
        ['Field "CAT" (directory entry 6): dropped', 'Field "LOC" (directory entry 7): dropped']),
    Exported("an authority record", record(b"z", [
        (b"001", b"sh 85110889"), (b"003", b"DLC"), (b"008", AUTH_008), (b"150", b"  \x1faRailroads"),
        (b"450", b"  \x1faRailways")], b"n  4500"), "auth", False, []),
    Exported("holdings whose 008 is a book's length, the last 8 octets blank", record(b"x", [
        (b"001", b"h0000901"), (b"004", b"9933522211902921"), (b"008", HOLD_008 + b" " * 8),
        (b"852", b"0 \x1fbMAIN\x1fhHE3136\x1fi.M84 2019")], b"1n 4500"), "holdings", False, []),
    Exported("a field terminator inside a field", record(b"a", [
        (b"001", b"ocm00000401"), (b"008", BIB_008), (b"245", b"10\x1faSignals\x1e and points."),
        RAILROADS]), None, False, ["Field 245 holds a field terminator before its end"]),
    Exported("a control octet in the leader", replaced(record(b"a", [
        (b"001", b"ocm00000402"), (b"008", BIB_008), (b"245", b"10\x1faBridges."), RAILROADS]), 9, b"\x01"),
        None, False, ["holds octets outside 0x20-0x7E"]),
    Exported("Latin-1 text under a leader that says UTF-8", record(b"a", [
        (b"001", b"ocm00000404"), (b"008", BIB_008), (b"245", b"10\x1faLes gares de l'\xc9tat."), RAILROADS]),
        None, False, ["its leader/09 says UTF-8, and the octet at byte"]),
    Exported("a directory that does not line up", out_of_line(record(b"a", [
        (b"001", b"ocm00000403"), (b"008", BIB_008), (b"245", b"10\x1faTunnels."), RAILROADS])), None, False,
        ["the directory does not line up with the field terminators"]),
]


LARGEST_ID = 2147483647


def first_id_map(folder):
    """{record number: (kind, id)} of the first load's id map."""
    loads = os.path.join(folder, "loads")
    name = sorted(n for n in os.listdir(loads) if n.startswith("ids-"))[0]
    with open(os.path.join(loads, name)) as f:
        rows = [line.split("\t") for line in f.read().splitlines()[1:]]
    return {int(row[3]): (row[0], int(row[1])) for row in rows}


def run_reports(folder, kept):
    """The reports of the run just ended, moved from DIR/reports to `kept`:
    {id: lines} of Details.txt, {id: why} of NotWorked.txt, and the lines
    of the last block of Summary.txt."""
    os.makedirs(kept)
    reports = os.path.join(folder, "reports")
    texts = {}
    for name in os.listdir(reports):
        with open(os.path.join(reports, name), "rb") as f:
            texts[name.rsplit(".", 2)[-2]] = f.read().decode("utf-8", "replace").replace("\r\n", "\n")
        os.rename(os.path.join(reports, name), os.path.join(kept, name))
    details = {}
    for entry in texts.get("Details", "").split("\n\n"):
        lines = entry.strip("\n").split("\n")
        if lines[0].startswith("Vuzoder "):
            details[int(lines[0].split()[1])] = lines[1:]
    not_worked = {}
    for line in texts.get("NotWorked", "").splitlines():
        _, _, number, why = line.split("\t", 3)
        not_worked[int(number)] = why
    summary = [l.strip() for l in texts.get("Summary", "").split("* Summary of activity")[-1].splitlines()]
    return details, not_worked, summary


def check_run(run, done, reports, changed, unchanged, withdrawn):
    """One run of the request over EXPORT, test mode or production."""
    details, not_worked, summary = reports
    if done.returncode != 0 or set(details) != set(changed):
        fail("%s: the run ended with %d and changed %s; 0 and %s expected\n%s%s"
             % (run, done.returncode, sorted(details), sorted(changed), done.stdout, done.stderr))
    for id in set(changed) & set(details):
        also = [l for l in details[id] if l.startswith("  also written: ")]
        said = changed[id].said if changed[id].details is None else changed[id].details
        if (len(also) != len(said) or any(not any(s in l for l in also) for s in said)
                or any(not any(s in l for s in said) for l in also)):
            fail("%s: record %d (%s): its Details entry says other than one \"also written\" line for each of %s\n%s"
                 % (run, id, changed[id].name, said, "\n".join(details[id])))
    expected = {id: "left unchanged: " for id in unchanged}
    expected[withdrawn] = "the catalogue holds no record %d" % withdrawn
    if ({id: why[:len(expected.get(id, ""))] for id, why in not_worked.items()} != expected
            or any(said not in not_worked.get(id, "") for id, e in unchanged.items() for said in e.said)):
        fail("%s: NotWorked holds\n%s\nthe records left unchanged, with their notes, and the withdrawn one expected"
             % (run, "\n".join("%d %s" % pair for pair in sorted(not_worked.items()))))
    # Every candidate is inspected or not found.
    working = [l for l in done.stdout.splitlines() if l.startswith("STATUS WORKING ")]
    candidates = int(working[-1].rsplit("/", 1)[1]) if working else -1
    inspected = len(changed) + len(unchanged)
    wanted = ["%d records inspected" % inspected, "%d records changed" % len(changed),
              "%d records passed over" % len(unchanged), "1 records not found in the catalogue"]
    if any(l not in summary for l in wanted) or inspected + 1 != candidates:
        fail("%s: the summary of %d candidates reads\n%s\n%s expected" % (run, candidates, "\n".join(summary), wanted))


def check_request(where, build, folder, work, ids, withdrawn):
    """A request matching every bibliographic record of EXPORT, in test mode
    and in production: the records whose notes lose nothing are changed,
    each with its notes as "also written", the others left unchanged, and
    the withdrawn one not found; then each record read back."""
    env = dict(os.environ)
    with open(os.path.join(folder, "environment")) as f:
        env.update(pair.split("=", 1) for pair in f.read().split()[1:])
    subprocess.run([os.path.join(build, "tools/write_request/qm_write_request"), "--old", "150 BB $aRailroads",
                    "--new", "150 BB $aRailways", "--message", "Railroads is now Railways",
                    os.path.join(folder, "queues/NONE/approved/railways.cor")], env=env, check=True)
    bibs = {ids[n][1]: e for n, e in enumerate(EXPORT, 1) if e.kind == "bib" and ids[n][1] != withdrawn}
    changed = {id: e for id, e in bibs.items() if not e.left}
    unchanged = {id: e for id, e in bibs.items() if e.left}
    for mode in ("test mode", "production"):
        done = subprocess.run([os.path.join(build, "src/application/quillmend"), "--start", "--exit-when-idle"]
                              + (["--test-mode"] if mode == "test mode" else []),
                              env=env, capture_output=True, text=True)
        reports = run_reports(folder, os.path.join(work, "reports-%s-%s" % (where, mode.replace(" ", "-"))))
        check_run("%s, %s" % (where, mode), done, reports, changed, unchanged, withdrawn)
    for id, e in sorted(bibs.items()):
        shown = subprocess.run([os.path.join(build, "tools/show_record/qm_show_record"), str(id)], env=env,
                               capture_output=True, encoding="utf-8", errors="replace").stdout
        heading = [l for l in shown.splitlines() if l.startswith(" 650")]
        if heading != [" 650: 0: |a %s |z Russia." % ("Railroads" if e.left else "Railways")]:
            fail("%s: record %d (%s) reads back after production as\n%s" % (where, id, e.name, shown))


def check_real_export(top, build, work):
    """EXPORT through new-catalogue, twice, and a request over it."""
    path = os.path.join(work, "export.mrc")
    with open(path, "wb") as f:
        # As some systems write them, a line end after each record.
        f.write(b"".join(e.raw + b"\r\n" for e in EXPORT))
    refused = [n for n, e in enumerate(EXPORT, 1) if e.kind is None]
    expected = {n: e.kind for n, e in enumerate(EXPORT, 1) if e.kind}
    kinds = tuple(sum(1 for e in EXPORT if e.kind == k) for k in ("bib", "auth", "holdings"))
    for engine, options in engines("export"):
        folder = os.path.join(work, "export-" + engine)
        status, out, err = finished(new_catalogue(top, build, folder, [path], options))
        said = [l for l in out.splitlines() if ": not stored: " in l]
        if (status != 1 or len(said) != len(refused)
                or any(not l.startswith("%s: record %d at byte " % (path, n)) or EXPORT[n - 1].said[0] not in l
                       for n, l in zip(refused, said))):
            fail("%s: new-catalogue ended with %d and refused\n%s\n1 and records %s expected\n%s%s"
                 % (engine, status, "\n".join(said), refused, out, err))
            continue
        ids = first_id_map(folder)
        highest = max(count(engine, folder, options, "SELECT COALESCE(MAX(%s), 0) FROM {p}%s" % pair)
                      for pair in (("BIB_ID", "BIB_MASTER"), ("AUTH_ID", "AUTH_MASTER"), ("MFHD_ID", "MFHD_MASTER")))
        stored = {n: kind for n, (kind, _) in ids.items()}
        if stored != expected or kinds_stored(engine, folder, options) != kinds or highest > LARGEST_ID:
            fail("%s: stored %s, the highest id %d; %s expected" % (engine, stored, highest, expected))
            continue
        # The holdings record is linked to the record its 004 names, by the
        # 16-digit 001 that gave that record no id.
        links = count(engine, folder, options, "SELECT COUNT(*) FROM {p}BIB_MFHD WHERE BIB_ID = %d" % ids[1][1])
        if links != 1:
            fail("%s: the holdings record is linked %d times to the record its 004 names" % (engine, links))

        # Again: every record stored is held already; the refused ones are
        # refused again, in the same words, of the same places in the file.
        status, listed, printed = held_already(top, build, folder, path, options)
        again = [l for l in printed.splitlines() if ": not stored: " in l]
        # Its summary counts the file's records, not those of the copy it loaded.
        summary = "%s: %d records read, %d held already, 0 stored" % (path, len(EXPORT), len(expected))
        if (status != 1 or listed != sorted(expected) or kinds_stored(engine, folder, options) != kinds
                or again != said or not any(l.startswith(summary) for l in printed.splitlines())):
            fail("%s: a second load ended with %d, listed %s as held already and refused\n%s\n1, records %s and "
                 "the first load's refusals expected\n%s" % (engine, status, listed, "\n".join(again),
                                                              sorted(expected), printed))

        # A record deleted by hand, its index rows left behind: its heading
        # gives a candidate the catalogue holds no record of.
        withdrawn = ids[next(n for n, e in enumerate(EXPORT, 1) if "withdraws" in e.name)][1]
        execute(engine, folder, options, ["DELETE FROM {p}BIB_DATA WHERE BIB_ID = %d" % withdrawn,
                                          "DELETE FROM {p}BIB_MASTER WHERE BIB_ID = %d" % withdrawn])
        check_request(engine, build, folder, work, ids, withdrawn)

CHECKS = {"mixed": check_mixed, "interrupted": check_interrupted, "killed-writer": check_killed_writer,
          "export": check_real_export}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--checks", nargs="+", choices=sorted(CHECKS), default=sorted(CHECKS))
    args = parser.parse_args()
    top, build = os.path.abspath(args.top), os.path.abspath(args.build)
    # The programs started get SIGINT at its default, as at a terminal,
    # even where this test's was ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    work = tempfile.mkdtemp(prefix="qm-new-catalogue-")
    try:
        suppress_driver_leaks(work)
        for name in args.checks:
            CHECKS[name](top, build, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("new catalogue: %d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
