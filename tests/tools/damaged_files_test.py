#!/usr/bin/env python3
"""The record tools on damaged files: nothing is lost without a word.

Runs marc_roundtrip and marc_convert on files of damaged records (made by
tools/make_damaged_marc.py) and checks, for every record this script's own
ISO 2709 splitter finds in a file (the length from positions 00-04, the
record ending in 0x1D there), that the tool either wrote it unchanged or
named its byte offset on standard error; that what the tool wrote splits
into whole records; and that the exit status says which: 0 all written as
read, 3 all written but some repaired, 1 some not written. Also the tools'
--help, their usage errors and files they cannot read, and what they make
of a field longer than its directory entry and of a shifted directory.

    damaged_files_test.py --generator GEN --roundtrip TOOL --convert TOOL --xml TOOL
"""

import argparse
import importlib.util
import os
import random
import re
import subprocess
import sys
import tempfile

RT = 0x1D
FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, file=sys.stderr)


def split(data):
    """The records of `data` as (offset, bytes): at each place, five digits
    of length and a record terminator where they end it make a record; past
    anything else the search goes on after the next record terminator.
    Returns the records and the bytes between them that are not line
    ends."""
    records = []
    other = b""
    p = 0
    while p < len(data):
        if data[p] in b"\r\n":
            p += 1
            continue
        head = data[p:p + 5]
        if len(head) == 5 and head.isdigit():
            length = int(head)
            if length >= 24 and p + length <= len(data) and data[p + length - 1] == RT:
                records.append((p, data[p:p + length]))
                p += length
                continue
        q = data.find(bytes([RT]), p)
        other += data[p:] if q < 0 else data[p:q + 1]
        if q < 0:
            break
        p = q + 1
    return records, other


LINE = re.compile(rb"^(?P<file>.*?): (?:record (?P<n>\d+) at byte (?P<at>\d+): (?P<kind>repaired|not written): "
                  rb"(?P<why>.*)|Byte (?P<byte>\d+): (?P<reader>.*)|(?P<summary>\d+ records read.*))$")
SUMMARY = re.compile(rb"^(\d+) records read, (\d+) written \((\d+) of them repaired\), (\d+) not written")


# The tools' settings and temporary folders, in the test's own folder.
TOOL_ENV = dict(os.environ)


def run_tool(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, env=TOOL_ENV)


def check_run(name, command, path, out_path, converted_to):
    data = open(path, "rb").read()
    result = run_tool(command)
    where = "%s on %s" % (name, os.path.basename(path))
    offsets = []
    not_written = repaired = lost = mended = False
    summary = None
    for line in result.stderr.splitlines():
        m = LINE.match(line)
        if m is None or m.group("file") != path.encode():
            fail("%s: a line that names no file and record: %r" % (where, line))
            continue
        if re.search(rb"0x[0-9a-fA-F]{6,}", line):
            fail("%s: a memory address in %r" % (where, line))
        if m.group("kind") is not None:
            offsets.append(int(m.group("at")))
            if m.group("kind") == b"not written":
                not_written = True
            else:
                repaired = True
        elif m.group("byte") is not None:
            offsets.append(int(m.group("byte")))
            if re.search(rb"skipped|passed over|cannot be read", m.group("reader")):
                lost = True
            else:
                mended = True
        else:
            summary = SUMMARY.match(m.group("summary"))
    if summary is None:
        fail("%s: no summary line" % where)
        return
    read, written, repaired_count, not_written_count = (int(g) for g in summary.groups())

    output = open(out_path, "rb").read() if os.path.exists(out_path) else b""
    out_records, out_other = split(output)
    if out_other:
        fail("%s: the output does not split into whole records" % where)
    if len(out_records) != written or read != written + not_written_count:
        fail("%s: the summary (%d read, %d written, %d not) does not match %d records written" %
             (where, read, written, not_written_count, len(out_records)))
    if (repaired_count > 0 and not (repaired or mended)) or (repaired and repaired_count == 0):
        fail("%s: %d repaired in the summary, but the lines say otherwise" % (where, repaired_count))

    written_bytes = [r for _, r in out_records]
    found, other = split(data)
    unchanged = True
    for at, rec in found:
        expected = rec
        if converted_to == "U" and rec[9:10] == b" ":
            expected = rec[:9] + b"a" + rec[10:]
        if expected in written_bytes:
            continue
        unchanged = False
        if not any(at <= o < at + len(rec) for o in offsets):
            fail("%s: the record at byte %d is neither written as it was nor reported" % (where, at))

    want = 1 if (not_written or lost) else 3 if (repaired or mended) else 0
    if result.returncode != want:
        fail("%s: exit status %d, but the lines call for %d" % (where, result.returncode, want))
    # Bytes between records that hold a digit may have been one.
    if result.returncode == 0 and (not unchanged or re.search(rb"\d", other)):
        fail("%s: exit status 0 for a file the tool did not write unchanged" % where)


def load_generator(path):
    spec = importlib.util.spec_from_file_location("make_damaged_marc", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def shift_starts(gen, rec, first, by, length_entry=None):
    """`rec` with the starts of its directory entries from `first` on moved
    by `by` octets, and the length of entry `length_entry` by as much."""
    out = bytearray(rec)
    for n, at in enumerate(gen.entries(rec)):
        if n >= first:
            out[at + 7:at + 12] = b"%05d" % (int(rec[at + 7:at + 12]) + by)
        if n == length_entry:
            out[at + 3:at + 7] = b"%04d" % (int(rec[at + 3:at + 7]) + by)
    return bytes(out)


def check_directory_repairs(gen, tools, folder):
    """A field written an octet or two longer than its entry says is read
    whole with every field after it, and written back as it should have
    been; a record whose entries start inside other fields is not written,
    for its directory does not line up."""
    rng = random.Random(7)
    sound = [gen.sound_record(rng, 90001 + i, False) for i in range(3)]
    for octets in (1, 2):
        path = os.path.join(folder, "long-field-%d.mrc" % octets)
        with open(path, "wb") as f:
            f.write(sound[0] + shift_starts(gen, sound[1], 3, -octets, 2) + sound[2])
        for name, command, records_out in tools:
            out = os.path.join(folder, "long-field-%d.%s.out" % (octets, name.split()[0]))
            result = run_tool(command + ["-o", out, path])
            written = open(out, "rb").read() if os.path.exists(out) else b""
            if result.returncode != 3 or (records_out and written != b"".join(sound)):
                fail("%s on a field %d octet(s) longer than its entry: status %d, %r" %
                     (name, octets, result.returncode, result.stderr))
    path = os.path.join(folder, "shifted.mrc")
    with open(path, "wb") as f:
        f.write(sound[0] + shift_starts(gen, sound[1], 1, 5) + sound[2])
    for name, command, _ in tools:
        result = run_tool(command + ["-o", os.path.join(folder, "shifted.out"), path])
        if result.returncode != 1 or (b"record 2 at byte %d: not written: the directory does not line up with the "
                                      b"field terminators" % len(sound[0])) not in result.stderr:
            fail("%s on a shifted directory: status %d, %r" % (name, result.returncode, result.stderr))


def check_command_lines(tools, folder):
    for name, command in tools:
        helped = run_tool(command + ["--help"])
        if helped.returncode != 0 or not helped.stdout.startswith(b"usage: ") or helped.stderr:
            fail("%s --help: status %d, usage on standard output expected" % (name, helped.returncode))
        wrong = run_tool(command + ["--no-such-option", "x"])
        if wrong.returncode != 2 or not wrong.stderr.startswith(b"usage: "):
            fail("%s with a wrong option: status %d, 2 expected" % (name, wrong.returncode))
        missing = os.path.join(folder, "missing.mrc")
        gone = run_tool(command + [missing])
        if gone.returncode != 1 or missing.encode() not in gone.stderr:
            fail("%s on a missing file: status %d and %r" % (name, gone.returncode, gone.stderr))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--generator", required=True)
    parser.add_argument("--roundtrip", required=True)
    parser.add_argument("--convert", required=True)
    parser.add_argument("--xml", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="damaged-files-") as folder:
        for name, variable in (("config", "XDG_CONFIG_HOME"), ("tmp", "TMPDIR")):
            os.mkdir(os.path.join(folder, name), 0o700)
            TOOL_ENV[variable] = os.path.join(folder, name)
        inputs = os.path.join(folder, "in")
        subprocess.run([sys.executable, args.generator, inputs], check=True)
        out = os.path.join(folder, "out.mrc")
        runs = [
            ("marc_roundtrip", [args.roundtrip], None),
            ("marc_roundtrip --keep-fields", [args.roundtrip, "--keep-fields"], None),
            ("marc_convert --to U", [args.convert, "--to", "U"], "U"),
            ("marc_convert --to M", [args.convert, "--to", "M"], "M"),
        ]
        files = sorted(os.listdir(inputs))
        for name in files:
            path = os.path.join(inputs, name)
            for tool, command, to in runs:
                if os.path.exists(out):
                    os.remove(out)
                check_run(tool, command + ["-o", out, path], path, out, to)
        check_command_lines([("marc_roundtrip", [args.roundtrip]), ("marc_convert", [args.convert, "--to", "U"])],
                            folder)
        check_directory_repairs(load_generator(args.generator),
                                [("marc_roundtrip", [args.roundtrip], True),
                                 ("marc_convert --to M", [args.convert, "--to", "M"], True),
                                 ("marc_xml", [args.xml], False)],
                                folder)
    print("%d files, %d runs each: %d failures" % (len(files), len(runs), len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
