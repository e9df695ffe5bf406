#!/usr/bin/env python3
"""Records what the record object makes of the sample and of damaged records,
and compares it with what an earlier build made of them.

A change to the record object's insides must leave every result as it was:
the written bytes, the load's flags, IsMarcErrorText, the file reader's
reports, MarcRecordInRepairText, the comparison forms and the subfield texts.
This runs tools/record_digest (built with the project) on

  - the sample file of tools/make_marc_sample.py (`--target marc_sample`),
  - the files of damaged records of tools/make_damaged_marc.py, three seeds,
  - damaged copies of the sample's first records, made by record_digest's
    seeded generator,
  - with --marcxml, the sample as MARCXML (one collection in UTF-8, written
    by yaz-marcdump as bench/xml_forms.sh writes it), read by XmlRecordIn,
    and damaged copies of its first records,

and writes the digest: one line per record read and per load mode, a hash
of everything that mode's load and write left. With --against it compares
the new digest with an earlier one and says IDENTICAL, or which records
differ (`record_digest --full FILE` shows what a record's hash stands for).

    record_baseline.py --tool BUILD/tools/record_digest/record_digest \\
        --sample BUILD/bench/marc_sample.mrc --out NEW.digest [--against OLD.digest] \\
        [--marcxml [--yaz YAZ_MARCDUMP]]

Exit status 0 when written (and identical), 1 when the digests differ, 2 for
a usage error or a failed run.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DAMAGE_SEEDS = (19, 20, 21)
SLICE_RECORDS = 2000  # sample records whose damaged copies are loaded
MUTANTS = 3           # damaged copies of each


def first_records(path, count):
    """The bytes of the first `count` records of a file of sound records."""
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    for _ in range(count):
        end = data.find(b"\x1d", at)
        if end < 0:
            break
        at = end + 1
    return data[:at]


def run_digest(tool, files, extra, env):
    result = subprocess.run([tool] + extra + files, stdout=subprocess.PIPE, env=env, check=False)
    if result.returncode != 0:
        sys.exit("record_baseline: %s failed with status %d" % (tool, result.returncode))
    return result.stdout


def compare(new_path, old_path):
    with open(new_path, "rb") as f:
        new = f.read().splitlines()
    with open(old_path, "rb") as f:
        old = f.read().splitlines()
    if new == old:
        print("IDENTICAL (%d lines)" % len(new))
        return 0
    differing = [(a, b) for a, b in zip(old, new) if a != b]
    print("DIFFERENT: %d of %d lines differ; %d lines before, %d now" %
          (len(differing), max(len(old), len(new)), len(old), len(new)))
    for a, b in differing[:20]:
        print("  was %s\n  now %s" % (a.decode(errors="replace"), b.decode(errors="replace")))
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the record_digest executable")
    parser.add_argument("--sample", required=True, help="the sample file (target marc_sample)")
    parser.add_argument("--out", required=True, help="the digest to write")
    parser.add_argument("--against", help="an earlier digest to compare with")
    parser.add_argument("--marcxml", action="store_true", help="the sample as MARCXML too")
    parser.add_argument("--yaz", default="yaz-marcdump", help="yaz-marcdump, which writes the MARCXML")
    args = parser.parse_args()
    if not os.path.isfile(args.sample):
        sys.exit("record_baseline: no sample at %s (build target marc_sample)" % args.sample)

    with tempfile.TemporaryDirectory(prefix="record_baseline.") as scratch:
        # Settings of the record object come from an empty settings folder.
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(scratch, "config"), TMPDIR=scratch)
        os.makedirs(env["XDG_CONFIG_HOME"], mode=0o700)
        damaged = []
        for seed in DAMAGE_SEEDS:
            folder = os.path.join(scratch, "damaged-%d" % seed)
            subprocess.run([sys.executable, os.path.join(HERE, "make_damaged_marc.py"), "--seed", str(seed), folder],
                           check=True, stdout=subprocess.DEVNULL)
            damaged += [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
        slice_path = os.path.join(scratch, "slice.mrc")
        with open(slice_path, "wb") as f:
            f.write(first_records(args.sample, SLICE_RECORDS))

        digest = run_digest(args.tool, [args.sample], [], env)
        digest += run_digest(args.tool, [slice_path] + damaged, ["--mutants", str(MUTANTS)], env)
        if args.marcxml:
            xml = {}
            for name, source in (("sample", args.sample), ("slice", slice_path)):
                xml[name] = os.path.join(scratch, name + ".xml")
                with open(xml[name], "wb") as f:
                    subprocess.run([args.yaz, "-f", "MARC-8", "-t", "UTF-8", "-o", "marcxml", source], stdout=f,
                                   check=True)
            digest += run_digest(args.tool, [xml["sample"]], [], env)
            digest += run_digest(args.tool, [xml["slice"]], ["--mutants", str(MUTANTS)], env)
        # The files' names would differ from run to run; the digest numbers
        # them in the order given, which is fixed.
    with open(args.out, "wb") as f:
        f.write(digest)
    if args.against:
        return compare(args.out, args.against)
    print("written %s (%d lines)" % (args.out, digest.count(b"\n")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
