#!/usr/bin/env python3
"""marc_xml on damaged files: every document it writes is well-formed XML.

Runs marc_xml in every form, with the records held in UTF-8 and in their own
set, on files of damaged records (made by tools/make_damaged_marc.py), and
checks that it writes one document per record it counts as written, that
libxml2 (xmllint) parses each of them, that its lines name the file and the
record, and that the exit status says what they say: 0 all written as read,
3 all written but some repaired or with text written as U+FFFD, 1 some not
written. Also its --help, a usage error and a file it cannot read.

    marc_xml_test.py --generator GEN --marc-xml TOOL
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, file=sys.stderr)


LINE = re.compile(rb"^(?P<file>.*?): (?:record (?P<n>\d+) at byte (?P<at>\d+): (?P<kind>repaired|not written): "
                  rb"(?P<why>.*)|Byte (?P<byte>\d+): (?P<reader>.*)|(?P<summary>\d+ records read.*))$")
SUMMARY = re.compile(rb"^(\d+) records read, (\d+) written \((\d+) of them repaired\), (\d+) not written")
REPLACED = re.compile(rb"^\d+ written as U\+FFFD")

TOOL_ENV = dict(os.environ)


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env=TOOL_ENV)


def documents(output):
    """The documents of marc_xml's output, each from its XML declaration on."""
    starts = [m.start() for m in re.finditer(rb"<\?xml ", output)]
    if output and (not starts or starts[0] != 0):
        fail("output that does not begin with a document")
    return [output[a:b] for a, b in zip(starts, starts[1:] + [len(output)])]


def not_well_formed(docs, folder):
    """xmllint's complaints about any of `docs`, "" when it parses them all."""
    paths = []
    for i, doc in enumerate(docs):
        path = os.path.join(folder, "doc%d.xml" % i)
        with open(path, "wb") as f:
            f.write(doc)
        paths.append(path)
    if not paths:
        return ""
    result = run(["xmllint", "--noout", "--nonet"] + paths)
    for path in paths:
        os.remove(path)
    return "" if result.returncode == 0 else result.stderr.decode(errors="replace")[:2000]


def check_run(where, command, path, folder):
    """Returns how many documents held replaced octets."""
    result = run(command)
    not_written = repaired = lost = mended = False
    replaced = 0
    summary = None
    for line in result.stderr.splitlines():
        m = LINE.match(line)
        if m is None or m.group("file") != path.encode():
            fail("%s: a line that names no file and record: %r" % (where, line))
            continue
        if m.group("kind") == b"not written":
            not_written = True
        elif m.group("kind") == b"repaired":
            repaired = True
            if REPLACED.match(m.group("why")):
                replaced += 1
        elif m.group("byte") is not None:
            if re.search(rb"skipped|passed over|cannot be read", m.group("reader")):
                lost = True
            else:
                mended = True
        else:
            summary = SUMMARY.match(m.group("summary"))
    docs = documents(result.stdout)
    complaint = not_well_formed(docs, folder)
    if complaint:
        fail("%s: not well-formed: %s" % (where, complaint))
    if summary is None:
        fail("%s: no summary line" % where)
        return replaced
    read, written, _, not_written_count = (int(g) for g in summary.groups())
    if len(docs) != written or read != written + not_written_count:
        fail("%s: the summary (%d read, %d written, %d not) does not match %d documents" %
             (where, read, written, not_written_count, len(docs)))
    want = 1 if (not_written or lost) else 3 if (repaired or mended) else 0
    if result.returncode != want:
        fail("%s: exit status %d, but the lines call for %d" % (where, result.returncode, want))
    return replaced


def check_command_line(tool, folder):
    helped = run([tool, "--help"])
    if helped.returncode != 0 or not helped.stdout.startswith(b"usage: ") or helped.stderr:
        fail("marc_xml --help: status %d, usage on standard output expected" % helped.returncode)
    for wrong in (["--no-such-option", "x"], ["--form", "x1", "x"], []):
        result = run([tool] + wrong)
        if result.returncode != 2 or not result.stderr.startswith(b"usage: "):
            fail("marc_xml %s: status %d, 2 expected" % (" ".join(wrong), result.returncode))
    missing = os.path.join(folder, "missing.mrc")
    gone = run([tool, missing])
    if gone.returncode != 1 or missing.encode() not in gone.stderr:
        fail("marc_xml on a missing file: status %d and %r" % (gone.returncode, gone.stderr))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--generator", required=True)
    parser.add_argument("--marc-xml", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="marc-xml-") as folder:
        for name, variable in (("config", "XDG_CONFIG_HOME"), ("tmp", "TMPDIR")):
            os.mkdir(os.path.join(folder, name), 0o700)
            TOOL_ENV[variable] = os.path.join(folder, name)
        inputs = os.path.join(folder, "in")
        subprocess.run([sys.executable, args.generator, inputs], check=True)
        files = sorted(os.listdir(inputs))
        runs = [[args.marc_xml, "--form", str(form)] + own for form in (0, 1, 2, 4, 5) for own in ([], ["--own-set"])]
        replaced = 0
        for name in files:
            path = os.path.join(inputs, name)
            for command in runs:
                where = "%s on %s" % (" ".join(command[1:]), name)
                replaced += check_run(where, command + [path], path, folder)
        # The files hold text that is not UTF-8 and leaders with octets that
        # are not: some documents hold replacements.
        if replaced == 0:
            fail("no run reported octets written as U+FFFD")
        check_command_line(args.marc_xml, folder)
    print("%d files, %d runs each: %d failures" % (len(files), len(runs), len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
