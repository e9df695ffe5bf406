#!/usr/bin/env python3
"""marc_roundtrip reads the MARCXML another system writes, and our own.

Writes a sample of records (tools/make_marc_sample.py; QM_MARC_SAMPLE names
a larger file instead) in UTF-8 twice with yaz-marcdump, as exchange format
and as MARCXML (one collection with no declaration, its records in the
default namespace), and runs marc_roundtrip on both. Both runs must write
every record, the same count as the sample, with exit status 0, and each
record read from MARCXML must be the same record read from exchange format,
octet for octet but leader/09, which yaz leaves blank in exchange format.
The same holds for the MARCXML marc_xml writes of the sample (one document
a record), read back against the sample turned into UTF-8 by marc_convert.

    marcxml_roundtrip_test.py --generator GEN --roundtrip TOOL --marc-xml TOOL
                              --convert TOOL [--yaz YAZ_MARCDUMP]
"""

import argparse
import os
import subprocess
import sys
import tempfile


def records(data):
    """The records of a file of sound exchange-format records."""
    out = []
    at = 0
    while at < len(data):
        length = int(data[at:at + 5])
        out.append(data[at:at + length])
        at += length
    return out


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False, **kwargs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generator", required=True)
    parser.add_argument("--roundtrip", required=True)
    parser.add_argument("--marc-xml", required=True)
    parser.add_argument("--convert", required=True)
    parser.add_argument("--yaz", default="yaz-marcdump")
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        sample = os.environ.get("QM_MARC_SAMPLE")
        if not sample:
            sample = os.path.join(work, "sample.mrc")
            subprocess.run([sys.executable, args.generator, "--records", "1500", sample], check=True,
                           stdout=subprocess.DEVNULL)
        count = len(records(open(sample, "rb").read()))
        written = {}
        for form in ("marc", "marcxml", "ours", "utf-8"):
            converted = os.path.join(work, "sample." + form)
            if form in ("marc", "marcxml"):
                with open(converted, "wb") as out:
                    subprocess.run([args.yaz, "-f", "MARC-8", "-t", "UTF-8", "-o", form, sample], stdout=out,
                                   check=True)
            else:
                tool = [args.marc_xml] if form == "ours" else [args.convert, "--to", "U"]
                made = run(tool + ["-o", converted, sample])
                if made.returncode != 0:
                    failures.append("%s: exit status %d\n%s" % (tool[0], made.returncode, made.stderr.decode()[-2000:]))
            back = os.path.join(work, form + ".back")
            result = run([args.roundtrip, "--keep-fields", "-o", back, converted])
            if result.returncode != 0:
                failures.append("marc_roundtrip on the %s file: exit status %d\n%s" %
                                (form, result.returncode, result.stderr.decode(errors="replace")[-2000:]))
            written[form] = records(open(back, "rb").read()) if os.path.exists(back) else []
            if len(written[form]) != count:
                failures.append("marc_roundtrip wrote %d records of the %s file, not %d" %
                                (len(written[form]), form, count))
        for exchange, xml in (("marc", "marcxml"), ("utf-8", "ours")):
            if failures:
                break
            for number, (plain, read) in enumerate(zip(written[exchange], written[xml]), 1):
                if plain[:9] + plain[10:] != read[:9] + read[10:]:
                    failures.append("record %d differs:\n  from exchange format %r\n  from MARCXML        %r" %
                                    (number, plain, read))
                    if len(failures) >= 5:
                        break
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        return 1
    print("%d records read back from yaz's MARCXML and ours as from exchange format" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
