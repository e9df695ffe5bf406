#!/usr/bin/env python3
"""The record tools on MARCXML files as other systems write them.

Each file is made here, its records shaped like real exports, and run
through the tools that read MARCXML; each run must write or report what the
file holds, with the exit status that says so:

  - a collection without 005 or 008: every record written with the fields
    the document holds, in the order written, no 005 or 008 added;
  - MARC-8 octets in a document declared UTF-8 (yaz-marcdump's MARCXML
    without its character-set conversion): each such text said as not UTF-8
    and counted as repaired (apply_correction leaves the record unchanged),
    and refused at intake by qm_validate in the catalogue loader's words;
  - leaders whose entry map holds a character beyond ASCII (MARC-8
    records' 0xED or 0x92 at leader/22, as writers that read leader octets
    as Latin-1 give them) and a subfield whose code attribute is two
    characters: each leader read as the leader-lengths repair (written
    "4500", the record corrected and validated), the subfield dropped and
    said;
  - a collection with one broken subfield element in the middle (its code
    without the closing quote): that record reported with its number, byte
    offset and reason, every other record written;
  - a file that holds no MARC record (other XML, a short text), and an
    empty file: "<file>: no record found" with status 1, but for the empty
    file.

    marcxml_files_test.py --roundtrip TOOL --convert TOOL --marc-xml TOOL
                          --validate TOOL --apply TOOL [--yaz YAZ_MARCDUMP]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message, file=sys.stderr)


def exchange(leader, lines):
    """An exchange-format record of a leader and "TAG II $a...$b..." lines."""
    directory, data = b"", b""
    for line in lines:
        tag = line[:3]
        field = line[4:] if tag.startswith(b"00") else line[4:6] + line[7:].replace(b"$", b"\x1f")
        field += b"\x1e"
        directory += tag + b"%04d%05d" % (len(field), len(data))
        data += field
    base = 24 + len(directory) + 1
    body = leader[5:12] + b"%05d" % base + leader[17:] + directory + b"\x1e" + data + b"\x1d"
    return b"%05d" % (5 + len(body)) + body


def records(data):
    """The records of a file of sound exchange-format records."""
    out, at = [], 0
    while at < len(data):
        length = int(data[at:at + 5])
        out.append(data[at:at + length])
        at += length
    return out


def tags(record):
    base = int(record[12:17])
    return [record[at:at + 3].decode() for at in range(24, base - 1, 12)]


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)


def expect(where, result, status, lines):
    """The run's exit status and, for each pattern, a line it wrote."""
    err = result.stderr.decode(errors="replace") + result.stdout.decode(errors="replace")
    if result.returncode != status:
        fail("%s: exit status %d, not %d\n%s" % (where, result.returncode, status, err[-1500:]))
    for pattern in lines:
        if not re.search(pattern, err, re.M):
            fail("%s: no line matches %r in\n%s" % (where, pattern, err[-1500:]))


NO_005_OR_008 = [
    (b"01204cam a2200301 i 4500",
     [b"001 ocm000000777", b"003 OCoLC", b"040    $aDLC$beng$erda$cDLC",
      b"100 1  $6880-01$aPushkin, Aleksandr Sergeevich,$d1799-1837.",
      b"245 10 $6880-02$aStikhotvoreniia /$cA.S. Pushkin.",
      b"650  0 $aRailroads$zRussia.$0http://id.example.org/authorities/subjects/sh0000001",
      b"880 1  $6100-01/(N$a\xd0\x9f\xd1\x83\xd1\x88\xd0\xba\xd0\xb8\xd0\xbd, \xd0\x90.\xd0\xa1.",
      b"880 10 $6245-02/(N$a\xd0\xa1\xd1\x82\xd0\xb8\xd1\x85\xd0\xbe\xd1\x82\xd0\xb2\xd0\xbe\xd1\x80\xd0\xb5"
      b"\xd0\xbd\xd0\xb8\xd1\x8f /"]),
    (b"00512nam a2200157 a 4500",
     [b"001 9933522211902921", b"035    $a(OCoLC)12345", b"245 00 $aAnnual report.", b"500    $aNo dates."]),
    (b"00321nz  a2200121n  4500",
     [b"001 n  79021164", b"100 1  $aTwain, Mark,$d1835-1910", b"400 1  $aClemens, Samuel Langhorne"]),
]

MARC8 = (b"00000cam  2200000 a 4500",
         [b"001 ocm00012345", b"003 OCoLC", b"008 850101s1985    gw            000 0 ger d",
          b"100 1  $aM\xe8uller, J\xe8urgen.", b"245 10 $aK\xe8oln /$cJ. M\xe8uller.", b"650  0 $aCities$zGermany."])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("roundtrip", "convert", "marc-xml", "validate", "apply"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--yaz", default="yaz-marcdump")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        def made(name, data):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            return path

        def yaz_xml(name, recs, convert):
            source = made(name + ".mrc", b"".join(recs))
            command = [args.yaz] + (["-f", "MARC-8", "-t", "UTF-8"] if convert else []) + ["-o", "marcxml", source]
            return made(name + ".xml", subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout)

        # No 005 or 008: the fields as written.
        plain = yaz_xml("plain", [exchange(leader, lines) for leader, lines in NO_005_OR_008], True)
        back = os.path.join(work, "plain.back")
        expect("marc_roundtrip on a collection without 005 or 008", run([args.roundtrip, "-o", back, plain]), 0,
               [r"3 records read, 3 written \(0 of them repaired\)"])
        written = records(open(back, "rb").read()) if os.path.exists(back) else []
        wanted = [[line[:3].decode() for line in lines] for _, lines in NO_005_OR_008]
        if [tags(r) for r in written] != wanted:
            fail("the collection without 005 or 008 came back with the tags %r, not %r" %
                 ([tags(r) for r in written], wanted))

        # MARC-8 octets declared UTF-8.
        marc8 = yaz_xml("marc8", [exchange(*MARC8)], False)
        not_utf8 = r"record 1 at byte \d+: repaired: Field 100 .*its text is not UTF-8 from octet 4 on"
        for tool in ([args.roundtrip], [args.convert, "--to", "U"], [args.convert, "--to", "M"], [args.marc_xml]):
            expect("%s on MARC-8 octets" % os.path.basename(tool[0]), run(tool + ["-o", os.devnull, marc8]), 3,
                   [not_utf8])
        expect("qm_validate on MARC-8 octets", run([args.validate, marc8]), 1,
               [r"record 1 at byte \d+: refused at intake: its leader/09 says UTF-8, and the octet at byte \d+ of "
                r"the record begins no well-formed UTF-8 character"])
        definition = made("change.ini", b"[Definition]\nCharacterSet=U\nOldTag=650\nOldField=$aCities\n"
                                        b"NewTag=650\nNewField=$aTowns\n")
        expect("apply_correction on MARC-8 octets", run([args.apply, definition, marc8]), 3,
               [r"^left unchanged: Field 100 .*its text is not UTF-8 from octet 4 on"])

        # Leader/22 beyond ASCII, and a code of two characters.
        def xml_record(leader, fields):
            out = b"<record><leader>" + leader + b"</leader>"
            for tag, body in fields:
                out += (b'<controlfield tag="%s">%s</controlfield>' % (tag, body) if tag < b"010" else
                        b'<datafield tag="%s" ind1=" " ind2="0">%s</datafield>' % (tag, body))
            return out + b"</record>"
        subject = b'<subfield code="a">Cats</subfield><subfield code="x">Behavior.</subfield>'
        mapped = made("leader22.xml", b'<?xml version="1.0" encoding="UTF-8"?>\n'
                      b'<collection xmlns="http://www.loc.gov/MARC21/slim">' +
                      xml_record("01201cim  2200313Ia 45\u00ed0".encode(), [
                          (b"001", b"ocm00000022"), (b"245", b'<subfield code="a">Recorded talks.</subfield>'),
                          (b"650", subject)]) +
                      xml_record("00760cam a22002534a 45\u00920".encode(), [
                          (b"001", b"ocm00000023"), (b"245", b'<subfield code="a">Lectures.</subfield>'),
                          (b"650", subject + b'<subfield code="ab">Two</subfield>')]) + b"</collection>\n")
        written = os.path.join(work, "leader22.mrc")
        expect("marc_roundtrip on leader/22 beyond ASCII", run([args.roundtrip, "-o", written, mapped]), 3,
               [r"record 1 at byte \d+: repaired: Leader: leader/10-11 \"22\" and leader/20-23 \"45\\xED0\" are "
                r"written as \"22\" and \"4500\"$",
                r"record 2 at byte \d+: repaired: Leader: leader/10-11 \"22\" and leader/20-23 \"45\\x920\"",
                r"record 2 at byte \d+: repaired: Field 650 at byte \d+: dropped: the subfield at byte \d+, whose code "
                r"attribute \"ab\" is not one character$", r"2 records read, 2 written \(2 of them repaired\)"])
        if os.path.exists(written) and [r[20:24] for r in records(open(written, "rb").read())] != [b"4500"] * 2:
            fail("marc_roundtrip on leader/22 beyond ASCII wrote %r" % open(written, "rb").read())
        cats = made("cats.ini", b'[Definition]\nCharacterSet=U\nOldTag=150\nOldIndicators="  "\n'
                                b'OldField=$aCats$xBehavior\nNewTag=150\nNewIndicators="  "\n'
                                b"NewField=$aCats$xPsychology\nOldAuthoritySubjectSystemCode=a\n")
        expect("apply_correction on leader/22 beyond ASCII", run([args.apply, cats, mapped]), 3,
               [r"650  0 \$aCats\$xPsychology\.", r"^left unchanged: .*whose code attribute \"ab\" is not one character"])
        expect("qm_validate on leader/22 beyond ASCII", run([args.validate, mapped]), 3,
               [r"\t1\tocm00000022\tL\t000\t\tLeader: leader/10-11 \"22\" and leader/20-23 \"45\\xED0\"",
                r"\t2\tocm00000023\tL\t\t\tField 650 at byte \d+: dropped: the subfield",
                r"2 records read, \d+ valid, \d+ with errors, 2 with load notes, 0 changed, 0 refused at intake"])

        # One broken subfield element in the middle.
        four = [exchange(b"00000cam a2200000 a 4500", [b"001 ocm%08d" % n, b"245 00 $aTitle %d." % n,
                                                       b"650  0 $aCats$vJuvenile fiction."]) for n in range(1, 5)]
        whole = open(yaz_xml("four", four, True), "rb").read()
        third = whole.index(b"<record", whole.index(b"<record", whole.index(b"<record") + 1) + 1)
        quote = whole.index(b'code="a"', third) + len(b'code="a')
        broken = made("broken.xml", whole[:quote] + whole[quote + 1:])
        expect("marc_roundtrip on a broken subfield element", run([args.roundtrip, "-o", os.devnull, broken]), 1,
               [r"^.*broken.xml: record 3 at byte %d: not written: the start tag at byte \d+ has an attribute value "
                r"that runs into the \"<\"" % third, r"4 records read, 3 written"])

        # No record at all.
        others = [made("rss.xml", b'<?xml version="1.0"?>\n<rss version="2.0"><channel><title>News</title>'
                                  b"<item><title>Not a MARC record</title></item></channel></rss>\n"),
                  made("short.txt", b"no records\n")]
        empty = made("empty.mrc", b"")
        tools = [[args.roundtrip], [args.convert, "--to", "U"], [args.marc_xml], [args.validate],
                 [args.apply, definition]]
        for tool in tools:
            for path in others:
                expect("%s on %s" % (os.path.basename(tool[0]), os.path.basename(path)), run(tool + [path]), 1,
                       [r"%s: no record found$" % re.escape(path)])
            expect("%s on an empty file" % os.path.basename(tool[0]), run(tool + [empty]), 0, [])
    if FAILURES:
        return 1
    print("MARCXML files read or reported by every tool")
    return 0


if __name__ == "__main__":
    sys.exit(main())
