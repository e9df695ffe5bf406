#!/usr/bin/env python3
"""apply_correction --out: each changed record as the application hands it
to the catalogue, octet for octet.

The scenarios of tests/data/correction/write_back_*: a record held composed
(NFC) with a subject request and with a name request on its name-title,
and a MARC-8 record with EACC and Hebrew 880 fields. In the records written
every field but the one the request changed holds the file's own octets
(the MARC-8 record's translated into UTF-8, its 066 left out); the changed
field is written composed where the record is, with the subfields the
change did not write as the file holds them. A record the request leaves
unchanged is not written; `--out` without a file is a usage error.

    apply_correction_out_test.py --apply TOOL --data DIR
"""

import argparse
import os
import subprocess
import sys
import tempfile

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message, file=sys.stderr)


def fields(record):
    """[(tag, data)] of an exchange-format record, by its directory."""
    base = int(record[12:17])
    out = []
    for at in range(24, base - 1, 12):
        entry = record[at:at + 12]
        length, start = int(entry[3:7]), int(entry[7:12])
        out.append((entry[:3], record[base + start:base + start + length - 1]))
    return out


def records(data):
    out, at = [], 0
    while at < len(data):
        out.append(data[at:at + int(data[at:at + 5])])
        at += len(out[-1])
    return out


def d(text):
    return text.encode().replace(b"$", b"\x1f")


COMPOSED_650 = d(" 0$aRailways$zRussia (Federation)$xHistory.")
COMPOSED_700 = d("12$aSkovoroda, Hryhori\u012d Savych,$d1722-1794.$tSad bozhestvennykh pi\u0361esne\u012d.")
MARC8_FIELDS = [
    (b"001", b"61234568"),
    (b"008", b"190312s2019    cc       b    001 0 chi d"),
    (b"040", d("  $aDLC$beng$erda$cDLC")),
    (b"100", d("1 $6880-01$aLi, Bai,$d701-762.")),
    (b"245", d("10$6880-02$aZhongguo shi ge /$cLi Bai.")),
    (b"246", d("31$6880-03$aIvrit")),
    (b"500", d("  $aTranslated by Jose\u0301.")),
    (b"650", d(" 0$aRailways$zChina.")),
    (b"880", "1 \x1f6100-01/$1\x1fa\u674e\u767d,\x1fd701-762.".encode()),
    (b"880", "10\x1f6245-02/$1\x1fa\u4e2d\u570b shi ge /\x1fc\u674e\u767d.".encode()),
    (b"880", "31\x1f6246-03/(2/r\x1fa\u05e2\u05d1\u05e8\u05d9\u05ea".encode()),
]


def run(tool, data, name, out):
    done = subprocess.run([tool, "--out", out, os.path.join(data, name + ".ini"), os.path.join(data, name + ".mrc")],
                          capture_output=True)
    if done.returncode != 0:
        fail("%s: apply_correction ended with %d\n%s" % (name, done.returncode, done.stderr.decode()))
        return None
    with open(out, "rb") as f:
        written = records(f.read())
    if len(written) != 1:
        fail("%s: %d records written, 1 expected" % (name, len(written)))
        return None
    with open(os.path.join(data, name + ".mrc"), "rb") as f:
        return fields(f.read()), fields(written[0]), written[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--apply", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "written.mrc")
        for name, tag, changed in (("write_back_subject", b"650", COMPOSED_650),
                                   ("write_back_name_title", b"700", COMPOSED_700)):
            result = run(args.apply, args.data, name, out)
            if result is None:
                continue
            held, written, _ = result
            expected = [(t, changed if t == tag else data) for t, data in held]
            if written != expected:
                fail("%s: written\n%s\n%s expected" % (name, written, expected))
        result = run(args.apply, args.data, "write_back_marc8_880", out)
        if result is not None and (result[1] != MARC8_FIELDS or result[2][9:10] != b"a"):
            fail("write_back_marc8_880: written\n%s\n%s expected" % (result[1], MARC8_FIELDS))

        # A record the request does not change is not written.
        done = subprocess.run([args.apply, "--out", out, os.path.join(args.data, "write_back_name_title.ini"),
                               os.path.join(args.data, "write_back_marc8_880.mrc")], capture_output=True)
        with open(out, "rb") as f:
            if done.returncode != 0 or f.read() != b"":
                fail("an unchanged record: ended with %d and wrote a record" % done.returncode)
        done = subprocess.run([args.apply, "--out"], capture_output=True)
        if done.returncode != 2:
            fail("--out without a file ended with %d, 2 expected" % done.returncode)
    if FAILURES:
        print("apply_correction --out: %d failures" % len(FAILURES), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
