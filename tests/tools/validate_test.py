#!/usr/bin/env python3
"""qm_validate as a user runs it.

    validate_test.py --validate TOOL --damaged GEN --sample GEN

- The damaged files of tools/make_damaged_marc.py and 2,000 records of
  tools/make_marc_sample.py, with every test a missing ORVIK.INI switches on
  and a rule file of test and force rules, written out with --out: every
  record read is accounted for (valid, with errors, or refused at intake,
  said on standard error), every one is written, a refused one as it was,
  and the exit status says which; no sanitizer report.
- Holdings records as the holdings format defines them (852, 853, 863,
  866-868, 876) and a 245 with its 880 partner, in exchange format and in
  MARCXML, and the sample under --switches lint: no message names those tags.
- Real-shaped records with the punctuation tested and adjusted: an 852 and
  an 856 keep their $x notes, an 880 $6 naming a four-letter script is
  sound.
- What the catalogue loader stores is validated, each repair of its load an
  L line: text before a field's first delimiter, "2 " at leader/10-11, a
  MARC-8 octet at leader/22, a tag of letters; a MARC-8 octet in a UTF-8
  record is refused at intake in the loader's words; an ORVIK.INI's
  switches are taken; without --out the force rules change nothing; usage
  errors and --help.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

FT = b"\x1e"
RT = b"\x1d"
SF = b"\x1f"
FAILURES = []
TOOL_ENV = dict(os.environ)
SUMMARY = re.compile(r"^(\d+) records read, (\d+) valid, (\d+) with errors, (\d+) with load notes, (\d+) changed, "
                     r"(\d+) refused at intake$")
STDERR_LINE = re.compile(r"^(?P<file>.*?): (?:record (?P<n>\d+) at byte (?P<at>\d+): "
                         r"(?P<kind>refused at intake|not validated): (?P<why>.*)|Byte \d+: .*|"
                         r"bytes that hold no readable record were passed over)$")

RULES = """[TestRules]
1=BDFMPSU 245 T 245/a 5:9 Title lacks $a
2=BDFMPSU 020 T 020/a OR 020/z 3:5 ISBN field with neither $a nor $z
3=BDFMPSU 650/x=*History* T 650/v 1:1 History without a form subdivision
[ForceRules]
20=BDFMPSU 000 F 000/18=a {1:1 Descriptive cataloguing form set}
21=BDFMPSU 245 AND 100 F 245:1=1 {1:1 Title added entry}
22=BDFMPSU 650 F 650/x=History_and_criticism//Criticism_and_interpretation {1:1 Subdivision updated}
"""


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, file=sys.stderr)


def record(fields, leader):
    """An exchange-format record from (tag, text) pairs; "$" in a text is the
    delimiter."""
    directory = b""
    data = b""
    for tag, text in fields:
        field = text.replace(b"$", SF) + FT
        directory += tag + b"%04d%05d" % (len(field), len(data))
        data += field
    base = 24 + len(directory) + 1
    return b"%05d" % (base + len(data) + 1) + leader[5:12] + b"%05d" % base + leader[17:] + directory + FT + data + RT


HOLDINGS = [
    (b"001", b"ocm12345678-h1"), (b"004", b"1001"), (b"008", b"9701034p    8   4001uueng0970103"),
    (b"852", b"01$aDLC$bGEN$hQH1$i.A5$tc.1"), (b"853", b"20$81$av.$bno.$u12$vr$i(year)$j(month)$wm"),
    (b"863", b"40$81.1$a1-10$b1-12$i1990-1999$j01-12"), (b"866", b"41$80$av.1-10 (1990-1999)"),
    (b"867", b"41$80$aSupplements 1-3"), (b"868", b"40$80$aIndex v.1-10"),
    (b"876", b"  $a39015012345678$tc.1$zBound with v.2."),
]
HOLDINGS_LEADER = b"00000ny  a22000004n 4500"
LINKED = [
    (b"001", b"1001"), (b"008", b"900101s1990    ru            000 1 rus d"), (b"040", b"  $aDLC$beng$cDLC"),
    (b"245", b"10$6880-01$aVojna i mir /$cLev Tolstoj."),
    (b"880", b"10$6245-01/(N$a" + "Война и мир /".encode() + b"$c" + "Лев Толстой.".encode()),
]
BIB_LEADER = b"00000nam a2200000 a 4500"
TAGS = {"852", "853", "863", "866", "867", "868", "876", "245", "880"}


def marcxml(records):
    """A MARCXML collection of (leader, fields) records."""
    def esc(b):
        return b.replace(b"&", b"&amp;").replace(b"<", b"&lt;").replace(b">", b"&gt;")
    out = [b'<?xml version="1.0" encoding="UTF-8"?>',
           b'<collection xmlns="http://www.loc.gov/MARC21/slim">']
    for leader, fields in records:
        out.append(b"<record><leader>" + leader + b"</leader>")
        for tag, text in fields:
            if tag < b"010":
                out.append(b'<controlfield tag="' + tag + b'">' + esc(text) + b"</controlfield>")
                continue
            parts = text.split(b"$")
            out.append(b'<datafield tag="' + tag + b'" ind1="' + parts[0][0:1] + b'" ind2="' + parts[0][1:2] + b'">')
            for p in parts[1:]:
                out.append(b'<subfield code="' + p[0:1] + b'">' + esc(p[1:]) + b"</subfield>")
            out.append(b"</datafield>")
        out.append(b"</record>")
    out.append(b"</collection>")
    return b"\n".join(out) + b"\n"


class Outcome:
    def __init__(self, result, where, messages=True):
        self.status = result.returncode
        self.stdout = result.stdout.decode("utf-8", "replace")
        self.stderr = result.stderr.decode("utf-8", "replace")
        self.messages = []
        self.summary = None
        for line in self.stdout.splitlines() if messages else []:
            m = SUMMARY.match(line)
            if m:
                self.summary = [int(g) for g in m.groups()]
                continue
            parts = line.split("\t")
            if len(parts) != 7 or parts[3] not in ("E", "C", "L") or not re.fullmatch(
                    r"" if parts[3] == "L" else r"-?\d+:-?\d+", parts[5]):
                fail("%s: a message line not of seven fields: %r" % (where, line))
                continue
            self.messages.append(parts)
        if re.search(r"Sanitizer|runtime error:", self.stderr):
            fail("%s: a sanitizer report:\n%s" % (where, self.stderr))


def run(command, where):
    return Outcome(subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600,
                                  env=TOOL_ENV), where, "--help" not in command)


def check_file(tool, path, folder, whole=False):
    """The full configuration with the rule file, every record validated
    written; `whole`: a file of sound records, each ending in its record
    terminator."""
    where = "qm_validate on " + os.path.basename(path)
    out_path = os.path.join(folder, "out.mrc")
    rules = os.path.join(folder, "rules.cfg")
    o = run([tool, "--rules", rules, "--out", out_path, path], where)
    if o.summary is None:
        fail("%s: no summary (status %d)" % (where, o.status))
        return None
    read, valid, with_errors, _, changed, refused = o.summary
    refusals = {}
    lost = False
    mended = set()  # where the reader said it mended or skipped something
    for line in o.stderr.splitlines():
        m = STDERR_LINE.match(line)
        if m is None or m.group("file") != path:
            fail("%s: a line of standard error that names no file and record: %r" % (where, line))
            continue
        if m.group("kind") == "not validated":
            fail("%s: %s" % (where, line))
        elif m.group("kind") is not None:
            refusals[int(m.group("n"))] = int(m.group("at"))
        else:
            lost = lost or "passed over" in line or "skipped" in line
            mended.update(int(b) for b in re.findall(r"^.*?: Byte (\d+):", line))
    if read != valid + with_errors + refused or refused != len(refusals):
        fail("%s: the summary %r does not add up (%d refusals said)" % (where, o.summary, len(refusals)))
    if {int(m[1]) for m in o.messages if m[3] == "E"} and with_errors == 0:
        fail("%s: errors listed, none counted" % where)
    # Every record validated is written, ending in the one record terminator
    # it holds; one refused at intake is left out. Of a file of sound
    # records, each the validation did not change is written as the file
    # holds it.
    written = open(out_path, "rb").read()
    if written.count(RT) != read - refused or not written.endswith(RT * (read > refused)):
        fail("%s: %d records written of %d read, %d refused" % (where, written.count(RT), read, refused))
    data = open(path, "rb").read()
    if whole:
        pairs = list(zip(data.split(RT)[:-1], written.split(RT)[:-1]))
        differing = sum(1 for a, b in pairs if a != b)
        if len(pairs) != read or differing != changed:
            fail("%s: %d records written otherwise than read, %d counted as changed" % (where, differing, changed))
    want = 1 if refused or lost else 3 if with_errors else 0
    if o.status != want:
        fail("%s: exit status %d, the account calls for %d" % (where, o.status, want))
    return o


def check_no_message_on_the_tags(tool, folder, sample):
    for name, data in (("holdings.mrc", record(HOLDINGS, HOLDINGS_LEADER) + record(LINKED, BIB_LEADER)),
                       ("holdings.xml", marcxml([(HOLDINGS_LEADER, HOLDINGS), (BIB_LEADER, LINKED)]))):
        path = os.path.join(folder, name)
        open(path, "wb").write(data)
        o = run([tool, path], "qm_validate on " + name)
        if o.status != 0 or o.messages or o.summary != [2, 2, 0, 0, 0, 0]:
            fail("qm_validate on %s: status %d, %r\n%s" % (name, o.status, o.summary, o.stdout))
    o = run([tool, "--switches", "lint", sample], "qm_validate --switches lint on the sample")
    named = [m for m in o.messages if m[4] in TAGS]
    if named or o.summary is None or o.summary[0] != 2000:
        fail("qm_validate --switches lint on the sample: %r, %d messages on the tags, first %r" %
             (o.summary, len(named), named[:1]))


def check_real_shaped_records(tool, folder):
    """Records as real catalogues hold them, through the full configuration
    with the bibliographic punctuation tested and adjusted."""
    ini = os.path.join(folder, "punctuation.ini")
    # BooleansDefaultFalse: position 9 adjusts the punctuation, 12 tests it.
    open(ini, "wb").write(b"[General]\r\nBooleansDefaultFalse=FFFFFFFFTFFT\r\n")
    located = [(b"001", b"ocm00012345"), (b"008", b"900101s1990    nyu           000 0 eng d"),
               (b"040", b"  $aDLC$beng$cDLC"), (b"245", b"00$aTitle /$cby someone."),
               (b"852", b"01$aDLC$bGEN$hQH1$i.A5$xStaff note: ask at desk"),
               (b"856", b"40$uhttp://example.org/item$xChecked 2019-03-01")]
    thai = [(b"001", b"ocm00012346"), (b"008", b"900101s1990    th            000 1 tha d"),
            (b"040", b"  $aDLC$beng$cDLC"), (b"245", b"10$6880-01$aKhwam rak /$cSomchai."),
            (b"880", b"10$6245-01/Thai$a" + "ความรัก /".encode() + b"$c" + "สมชาย.".encode())]
    path = os.path.join(folder, "real.mrc")
    out_path = os.path.join(folder, "real-out.mrc")
    open(path, "wb").write(record(located, BIB_LEADER) + record(thai, BIB_LEADER))
    o = run([tool, "--ini", ini, "--out", out_path, path], "qm_validate on real-shaped records")
    written = open(out_path, "rb").read()
    named = [m for m in o.messages if m[4] in ("852", "856", "245", "880")]
    if named or b"$xStaff note: ask at desk".replace(b"$", SF) not in written or b"Checked 2019-03-01" not in written:
        fail("qm_validate: an 852 or 856 $x, or an 880 $6 of a four-letter script, was misjudged: %r\n%s"
             % (named, o.stdout))


def check_load_notes(tool, folder):
    """What the load changes is said, one L line a note, and a record no rule
    changes is written as the file holds it."""
    sound = [(b"001", b"ocm00020001"), (b"008", b"900101s1990    nyu           000 0 eng d"),
             (b"040", b"  $aDLC$beng$cDLC")]
    letter = sound + [(b"245", b"1a$aTitle /$cby someone.")]
    two_008 = sound[:2] + [(b"008", b"910101s1991    nyu           000 0 eng d")] + sound[2:] + [
        (b"245", b"10$aTitle /$cby someone.")]
    records = [record(letter, BIB_LEADER), record(two_008, BIB_LEADER)]
    path = os.path.join(folder, "notes.mrc")
    out_path = os.path.join(folder, "notes-out.mrc")
    open(path, "wb").write(b"".join(records))
    o = run([tool, "--out", out_path, path], "qm_validate on records the load changes")
    notes = [(m[1], m[4], m[5], m[6]) for m in o.messages if m[3] == "L"]
    want = [("1", "245", "", 'Field 245 (directory entry 4): indicators "1a" are stored as "1 "'),
            ("2", "008", "", "Field 008 (directory entry 3): a second 008: its text is written over the first's")]
    if notes != want or o.status != 3 or o.summary is None or o.summary[2:4] != [2, 2]:
        fail("qm_validate: the load's notes %r (status %d, %r), %r expected\n%s" % (notes, o.status, o.summary,
                                                                                    want, o.stdout))
    if open(out_path, "rb").read() != b"".join(records):
        fail("qm_validate --out: records no rule changed were not written as the file holds them")
    # A record the load alone puts in order and decomposes, with no rule to
    # change it, is written as the file holds it and not counted as changed.
    tidy = sound[:2] + [(b"040", b"  $aDLC$beng$erda$cDLC"), (b"245", "10$aCafé society.".encode())]
    open(path, "wb").write(record(tidy, BIB_LEADER))
    empty_rules = os.path.join(folder, "no-rules.cfg")
    open(empty_rules, "wb").write(b"")
    o = run([tool, "--rules", empty_rules, "--out", out_path, path], "qm_validate on a record only its load changes")
    if open(out_path, "rb").read() != record(tidy, BIB_LEADER) or o.summary is None or o.summary[4] != 0:
        fail("qm_validate --out: a record only its load changes was written otherwise than the file holds it "
             "(%r)\n%s" % (o.summary, o.stdout))
    check_every_difference_said(tool, folder)
    # What loses nothing is said too, and leaves the record valid.
    tidied = sound + [(b"245", b"10$aQur" + "ʾ".encode() + b"an /$cby someone. "), (b"100", b"1 $aSomeone.")]
    open(path, "wb").write(record(tidied, BIB_LEADER))
    o = run([tool, "--out", out_path, path], "qm_validate on a record the load tidies")
    notes = [(m[4], m[6]) for m in o.messages if m[3] == "L"]
    want = [("245", "Field 245 (directory entry 4): blanks at the ends of its subfields are not stored; its U+02BE "
                    "(modifier letter right half ring) is stored as U+02BC"),
            ("", "Fields: put in the order the field-order rules give")]
    if notes != want or o.summary is None or o.summary[1:4] != [1, 0, 1]:
        fail("qm_validate: the notes of a tidied record %r (%r), %r expected\n%s" % (notes, o.summary, want,
                                                                                      o.stdout))


def fields_of(data):
    """(tag, indicators and subfields as one text, NFC) of each field of an
    exchange-format record, in directory order."""
    base = int(data[12:17])
    out = []
    for at in range(24, base - 1, 12):
        tag, length, start = data[at:at + 3], int(data[at + 3:at + 7]), int(data[at + 7:at + 12])
        text = data[base + start:base + start + length - 1].decode("utf-8", "surrogateescape")
        out.append((tag.decode(), unicodedata.normalize("NFC", text)))
    return out


def unsaid_differences(read, written, lines):
    """What differs between a record as read and as written that no C or L
    line of it says: fields put in another order, a field's subfields put in
    another order, a field or the leader changed (a C line of its tag)."""
    said = " ".join(m[6] for m in lines if m[3] in ("C", "L"))
    changed_tags = {m[4] for m in lines if m[3] == "C"}
    a, b = fields_of(read), fields_of(written)
    both = {t for t, _ in a} & {t for t, _ in b}
    unsaid = []
    if [t for t, _ in a if t in both] != [t for t, _ in b if t in both] and "Field order changed" not in said and \
            "Fields: put in the order" not in said:
        unsaid.append("fields moved")
    if read[5:24] != written[5:24] and read[5:12] + read[17:24] != written[5:12] + written[17:24] and \
            "000" not in changed_tags:
        unsaid.append("leader changed")
    for tag, text in a:
        subfields = text.split("\x1f")[1:]
        if any(t == tag and x.split("\x1f")[1:] != subfields and sorted(x.split("\x1f")[1:]) == sorted(subfields)
               for t, x in b) and "Subfields put in order in " + tag not in said and \
                subfields not in (x.split("\x1f")[1:] for t, x in b if t == tag):
            unsaid.append("subfields of %s moved" % tag)
        if all(t != tag or sorted(x.split("\x1f")) != sorted(text.split("\x1f")) for t, x in b) and \
                tag not in changed_tags:
            unsaid.append("%s changed" % tag)
    return unsaid


def check_every_difference_said(tool, folder):
    """A record a rule changes is written as the validator holds it: every
    field and subfield it moved is said. One only its load changes is
    written as read, with no C line."""
    linked = [(b"001", b"ocm00020002"), (b"008", b"190608s2019    ja            000 1 jpn d"),
              (b"040", b"  $aDLC$beng$erda$cDLC"), (b"100", "1 $aMüller, Linda,$eeditor.".encode()),
              (b"700", "1 $6880-01$aNatsume, Sōseki".encode()),
              (b"245", "00$aLetters society /$cLinda Müller.".encode()),
              (b"502", b"  $aThesis (Ph. D.)--University of Poland, 1975."), (b"650", b" 0$aJapanese letters."),
              (b"880", "1 $6700-01/\0001$a夏目漱石".encode())]
    path = os.path.join(folder, "moved.mrc")
    out_path = os.path.join(folder, "moved-out.mrc")
    rules = os.path.join(folder, "title-rule.cfg")
    open(rules, "w").write("[ForceRules]\n21=BDFMPSU 245 AND 100 F 245:1=1 {1:1 Title added entry}\n")
    empty_rules = os.path.join(folder, "no-rules.cfg")
    open(empty_rules, "wb").write(b"")
    data = record(linked, BIB_LEADER).replace(b"\0", b"$")  # the CJK script code "$1"
    open(path, "wb").write(data)
    o = run([tool, "--rules", rules, "--out", out_path, path], "qm_validate on a record a rule changes")
    written = open(out_path, "rb").read()
    unsaid = unsaid_differences(data, written, o.messages)
    if written == data or unsaid or o.summary is None or o.summary[4] != 1:
        fail("qm_validate --out: a changed record written with %r unsaid (%r)\n%s" % (unsaid, o.summary, o.stdout))
    o = run([tool, "--rules", empty_rules, "--out", out_path, path], "qm_validate on a record only its load changes")
    changes = [m for m in o.messages if m[3] == "C"]
    if open(out_path, "rb").read() != data or changes or o.summary is None or o.summary[4] != 0:
        fail("qm_validate --out: a record only its load changes was written otherwise than read, or with "
             "C lines (%r)\n%s" % (o.summary, o.stdout))


def check_what_the_loader_stores(tool, folder):
    """Every record the catalogue loader stores is validated, each repair of
    its load an L line that loses nothing: fields whose data begins with
    text before its first delimiter (25 shapes of real exports), a leader
    with "2 " at 10-11, and a MARC-8 octet at leader/22 where the entry
    map's "0" was meant, in a MARC-8 and a UTF-8 record."""
    base = [(b"001", b"ocm00030001"), (b"008", b"900101s1990    nyu           000 0 eng d"),
            (b"040", b"  $aDLC$beng$cDLC"), (b"245", b"10$aTitle /$cby someone.")]
    leading = [(b"245", b"10Title /$cby someone."), (b"500", b"  Includes index."), (b"650", b" 0Cats$xBehavior."),
               (b"700", b"1 Smith, John,$d1950-"), (b"260", b"  New York :$bPublisher,$c1990."),
               (b"300", b"  x, 200 p. ;$c24 cm."), (b"504", b"  Includes bibliographical references."),
               (b"020", b"  0195001234"), (b"100", b"1 Someone,$d1900-1980."), (b"246", b"3 Other title"),
               (b"490", b"0 Series ;$vv. 1"), (b"651", b" 0France$xHistory."), (b"050", b"00QA76.73.C153$bS77 1990"),
               (b"082", b"00005.13/3$220"), (b"250", b"  2nd ed."), (b"505", b"0 Part one -- Part two."),
               (b"520", b"  A summary."), (b"600", b"10Shakespeare, William,$d1564-1616."),
               (b"610", b"20United Nations."), (b"710", b"2 Publisher."), (b"740", b"02Another title."),
               (b"830", b" 0Series."), (b"856", b"40http://example.org/1"), (b"041", b"0 eng$hfre"),
               (b"043", b"  e-fr---")]
    records, wanted = [], []
    for tag, text in leading:
        records.append(record(sorted([f for f in base if f[0] != tag] + [(tag, text)]), BIB_LEADER))
        wanted.append("the text before its first delimiter is stored as $a")
    sound = record(base, BIB_LEADER)
    records.append(sound[:10] + b"2 " + sound[12:])
    wanted.append('leader/10-11 "2 " and leader/20-23 "4500" are written as "22" and "4500"')
    marc8 = record(base, b"01201cim  2200313Ia 4500")
    records.append(marc8[:22] + b"\xed" + marc8[23:])
    wanted.append('leader/20-23 "45\\xED0" are written as "22" and "4500"')
    utf8 = record(base, b"00760cam a22002534a 4500")
    records.append(utf8[:22] + b"\x92" + utf8[23:])
    wanted.append('leader/20-23 "45\\x920" are written as "22" and "4500"')
    path = os.path.join(folder, "stored.mrc")
    open(path, "wb").write(b"".join(records))
    o = run([tool, path], "qm_validate on what the loader stores")
    if o.summary is None or o.summary[0] != len(records) or o.summary[3] != len(records) or o.summary[5] != 0:
        fail("qm_validate on what the loader stores: %r, %d read with notes and none refused expected\n%s%s"
             % (o.summary, len(records), o.stdout, o.stderr))
    for n, note in enumerate(wanted, 1):
        if not any(m[1] == str(n) and m[3] == "L" and note in m[6] for m in o.messages):
            fail("qm_validate on what the loader stores: record %d has no L line %r\n%s" % (n, note, o.stdout))


def check_intake_settings_and_usage(tool, folder):
    def write(name, data):
        path = os.path.join(folder, name)
        open(path, "wb").write(data)
        return path
    sound = [(b"001", b"ocm00000001"), (b"008", b"900101s1990    nyu           000 0 eng d"),
             (b"040", b"  $aDLC$beng$cDLC"), (b"245", b"00$aTitle /$cby someone."), (b"949", b"  $aLocal")]
    letters = record(sound, BIB_LEADER).replace(b"949", b"94X", 1)
    marc8 = record(sound[:3] + [(b"245", b"00$aCaf\xe2e.")], BIB_LEADER)
    path = write("refused.mrc", record(sound, BIB_LEADER) + letters + marc8)
    o = run([tool, path], "qm_validate on refused records")
    dropped = [m for m in o.messages if m[1] == "2" and m[3] == "L" and "dropped: its tag is not three digits" in m[6]]
    if (o.status != 1 or o.summary != [3, 0, 2, 1, 0, 1] or not dropped
            or not re.search(r"record 3 at byte \d+: refused at intake: its leader/09 says UTF-8, and the octet at "
                             r"byte \d+ of the record begins no well-formed UTF-8 character", o.stderr)):
        fail("qm_validate on refused records: status %d, %r\n%s%s" % (o.status, o.summary, o.stdout, o.stderr))

    # Position 14 of the first flag string is the tag test: off, the 949
    # is no error.
    ini = write("ORVIK.INI", b"[General]\r\nBooleansDefaultTrue=TTTTTTTTTTTTTF\r\n")
    one = write("one.mrc", record(sound, BIB_LEADER))
    plain = run([tool, one], "qm_validate without ORVIK.INI")
    taken = run([tool, "--ini", ini, one], "qm_validate with ORVIK.INI")
    if not any(m[4] == "949" for m in plain.messages) or any(m[4] == "949" for m in taken.messages):
        fail("qm_validate --ini: the tag test was not switched off\n%s\n%s" % (plain.stdout, taken.stdout))

    # Without --out the force rules only report; with it they change.
    rules = write("force.cfg", b"[ForceRules]\n1=BDFMPSU 245 F 245:2=4 2:2 Nonfiling\n")
    reported = run([tool, "--rules", rules, one], "qm_validate with a force rule")
    changed = run([tool, "--rules", rules, "--out", os.path.join(folder, "o.mrc"), one], "... and --out")
    if (not any(m[3] == "E" and m[6] == "Nonfiling" for m in reported.messages) or reported.summary[4] != 0
            or changed.summary[4] != 1 or b"\x1e04\x1faTitle" not in open(os.path.join(folder, "o.mrc"), "rb").read()):
        fail("qm_validate: the force rule\n%s\n%s" % (reported.stdout, changed.stdout))

    helped = run([tool, "--help"], "qm_validate --help")
    if helped.status != 0 or not helped.stdout.startswith("usage: qm_validate"):
        fail("qm_validate --help: status %d" % helped.status)
    for args in (["--switches", "all", one], ["--no-such-option", one], [], ["--rules", path + ".missing", one],
                 ["--tables", folder, one]):
        wrong = run([tool] + args, "qm_validate " + " ".join(args))
        if wrong.status != 2 or "usage: qm_validate" not in wrong.stderr:
            fail("qm_validate %s: status %d, 2 expected" % (" ".join(args), wrong.status))
    missing = run([tool, os.path.join(folder, "missing.mrc")], "qm_validate on a missing file")
    if missing.status != 1 or "missing.mrc" not in missing.stderr:
        fail("qm_validate on a missing file: status %d" % missing.status)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--validate", required=True)
    parser.add_argument("--damaged", required=True)
    parser.add_argument("--sample", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="qm-validate-test-") as folder:
        for name, variable in (("config", "XDG_CONFIG_HOME"), ("tmp", "TMPDIR")):
            os.mkdir(os.path.join(folder, name), 0o700)
            TOOL_ENV[variable] = os.path.join(folder, name)
        open(os.path.join(folder, "rules.cfg"), "w").write(RULES)
        inputs = os.path.join(folder, "in")
        subprocess.run([sys.executable, args.damaged, inputs], check=True)
        sample = os.path.join(folder, "sample.mrc")
        subprocess.run([sys.executable, args.sample, "--records", "2000", sample], check=True,
                       stdout=subprocess.DEVNULL)
        files = [os.path.join(inputs, n) for n in sorted(os.listdir(inputs))]
        for path in files:
            check_file(args.validate, path, folder)
        o = check_file(args.validate, sample, folder, whole=True)
        if o is not None and (o.summary[0] != 2000 or o.summary[5] != 0 or o.summary[4] == 0):
            fail("qm_validate on the sample: %r (2,000 read, some changed, none refused expected)" % o.summary)
        check_no_message_on_the_tags(args.validate, folder, sample)
        check_real_shaped_records(args.validate, folder)
        check_load_notes(args.validate, folder)
        check_what_the_loader_stores(args.validate, folder)
        check_intake_settings_and_usage(args.validate, folder)
        left = [os.path.join(d, n) for d, dirs, names in os.walk(os.path.join(folder, "tmp")) for n in names + dirs
                if n.startswith("qm-validate-") or n in names]
        if left:
            fail("qm_validate left %r in its temporary folder" % left)
    print("%d files and the sample validated: %d failures" % (len(files), len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
