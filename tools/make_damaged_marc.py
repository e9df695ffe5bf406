#!/usr/bin/env python3
"""Writes files of exchange-format records with the damage real files have.

For the tests of the record tools and the catalogue loader: each file holds a
few sound records, each with its own 001, and one kind of damage: files cut
short, record lengths too long, too short or not digits, directory entries
with a wrong tag, length or start, a field terminator inside the directory,
fields without their terminator, subfields without a code, leaders with
wrong codes, junk between records and after the last, text that is not
UTF-8 in a UTF-8 record, records from the least a record can be, and
records without fields. The sound records are ASCII, their fields in order,
so that a tool that writes one back writes its bytes unchanged (but for
leader/09 when it converts).

    make_damaged_marc.py [--seed S] [--variants N] [--numeric-ids] OUT_DIR

The same arguments give the same files. Each is named KIND-N.mrc. Every
001 of the files is different from every other: "dmg" and five digits, or
with --numeric-ids the digits alone.
"""

import argparse
import os
import random

FT = b"\x1e"  # field terminator
RT = b"\x1d"  # record terminator
SF = b"\x1f"  # subfield delimiter

WORDS = [b"history", b"theory", b"letters", b"poems", b"music", b"maps", b"river", b"garden",
         b"memory", b"climate", b"empire", b"sea", b"city", b"studies", b"essays"]


def record(fields, leader=b"00000nam  2200000 a 4500"):
    """An exchange-format record from (tag, data) pairs, data without its
    field terminator."""
    directory = b""
    data = b""
    for tag, text in fields:
        field = text + FT
        directory += tag + b"%04d%05d" % (len(field), len(data))
        data += field
    base = 24 + len(directory) + 1
    out = bytearray(leader + directory + FT + data + RT)
    out[12:17] = b"%05d" % base
    out[0:5] = b"%05d" % len(out)
    return bytes(out)


def sound_record(rng, number, numeric, utf8=False):
    title = b" ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 6)))
    fields = [
        (b"001", (b"%d" if numeric else b"dmg%05d") % number),
        (b"008", b"850101s1985    xxu           000 0 eng d"),
        (b"100", b"1 " + SF + b"aSmith, John," + SF + b"d1950-"),
        (b"245", b"10" + SF + b"a" + title + b" /" + SF + b"cby J. Smith."),
        (b"260", b"  " + SF + b"aLondon :" + SF + b"bPress," + SF + b"c1985."),
        (b"300", b"  " + SF + b"a%d p." % rng.randint(10, 900)),
    ]
    for _ in range(rng.randint(0, 4)):
        fields.append((b"500", b"  " + SF + b"a" + b" ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 30)))))
    fields.append((b"650", b" 0" + SF + b"a" + rng.choice(WORDS).capitalize() + SF + b"xHistory."))
    leader = b"00000nam a2200000 a 4500" if utf8 else b"00000nam  2200000 a 4500"
    return record(fields, leader)


def entries(rec):
    """(offset of each directory entry, count)."""
    base = int(rec[12:17])
    return [24 + 12 * i for i in range((base - 25) // 12)]


def replace(rec, at, new):
    return rec[:at] + new + rec[at + len(new):]


# Each damage takes a sound record and the generator and gives the damaged
# bytes (a record, or more, or a fragment).
def cut_body(rng, rec):
    return rec[:rng.randint(6, len(rec) - 1)]


def cut_length(rng, rec):
    return rec[:rng.randint(1, 4)]


def length_long(rng, rec):
    return replace(rec, 0, b"%05d" % (len(rec) + rng.randint(1, 60)))


def length_short(rng, rec):
    return replace(rec, 0, b"%05d" % (len(rec) - rng.randint(1, 30)))


def length_letter(rng, rec):
    return replace(rec, rng.randint(0, 4), b"x")


def tag_letter(rng, rec):
    return replace(rec, rng.choice(entries(rec)) + rng.randint(0, 2), b"X")


def entry_length_off(rng, rec):
    at = rng.choice(entries(rec)) + 3
    return replace(rec, at, b"%04d" % max(0, int(rec[at:at + 4]) + rng.choice([-2, -1, 1, 2])))


def entry_start_off(rng, rec):
    at = rng.choice(entries(rec)) + 7
    return replace(rec, at, b"%05d" % rng.choice([int(rec[at:at + 5]) + rng.randint(1, 9), 99999]))


def directory_terminator(rng, rec):
    return replace(rec, rng.choice(entries(rec)[1:]) + rng.randint(0, 11), FT)


def field_unterminated(rng, rec):
    base = int(rec[12:17])
    ends = [i for i in range(base, len(rec) - 2) if rec[i:i + 1] == FT]
    return replace(rec, rng.choice(ends), b"#")


def blank_code(rng, rec):
    codes = [i + 1 for i in range(int(rec[12:17]), len(rec)) if rec[i:i + 1] == SF]
    return replace(rec, rng.choice(codes), b" ")


def leader_codes(rng, rec):
    rec = replace(rec, 10, rng.choice([b"  ", b"3\xff", b"12"]))
    return replace(rec, 20, rng.choice([b"    ", b"\xa9\xa9\xa9\xa9", b"3300"]))


def junk(rng, rec):
    alphabet = bytes(range(256)) if rng.random() < 0.5 else b"0123456789 \r\n\x1e\x1d"
    return bytes(rng.choice(alphabet) for _ in range(rng.randint(1, 80)))


def not_utf8(rng, rec):
    rec = replace(rec, 9, b"a")
    at = rec.index(b"by J. Smith.")
    return replace(rec, at, rng.choice([b"\xff", b"\xc3(", b"\xed\xa0\x80", b"\xe2\x82"]))


def least(rng, rec):
    return record([(b"001", control_number(rec))])


def control_number(rec):
    """The text of the record's 001, its first field."""
    base = int(rec[12:17])
    return rec[base:rec.index(FT, base)]


def no_fields(rng, rec):
    return record([])


# name -> (damage, where it goes: "replace" a record of the file, "append"
# after the last, "between" two records)
DAMAGES = {
    "cut-body": (cut_body, "last"),
    "cut-length": (cut_length, "last"),
    "length-long": (length_long, "replace"),
    "length-short": (length_short, "replace"),
    "length-letter": (length_letter, "replace"),
    "tag-letter": (tag_letter, "replace"),
    "entry-length-off": (entry_length_off, "replace"),
    "entry-start-off": (entry_start_off, "replace"),
    "directory-terminator": (directory_terminator, "replace"),
    "field-unterminated": (field_unterminated, "replace"),
    "blank-code": (blank_code, "replace"),
    "leader-codes": (leader_codes, "replace"),
    "junk-between": (junk, "between"),
    "junk-tail": (junk, "last-append"),
    "not-utf8": (not_utf8, "replace"),
    "least": (least, "replace"),
    "no-fields": (no_fields, "replace"),
}


def damaged_file(rng, damage, where, first_number, numeric):
    records = [sound_record(rng, first_number + i, numeric) for i in range(rng.randint(2, 5))]
    k = rng.randrange(len(records))
    if where == "replace":
        records[k] = damage(rng, records[k])
    elif where == "last":
        records[-1] = damage(rng, records[-1])
    elif where == "last-append":
        records.append(damage(rng, records[-1]))
    else:
        records.insert(max(1, k), damage(rng, records[k]))
    separator = rng.choice([b"", b"", b"\r\n", b"\n"])
    return separator.join(records)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=19)
    parser.add_argument("--variants", type=int, default=4)
    parser.add_argument("--numeric-ids", action="store_true",
                        help="001s of digits alone, as the catalogue loader wants them")
    parser.add_argument("out")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)
    number = 1
    for name, (damage, where) in DAMAGES.items():
        for n in range(args.variants):
            with open(os.path.join(args.out, "%s-%d.mrc" % (name, n)), "wb") as f:
                f.write(damaged_file(rng, damage, where, number, args.numeric_ids))
            number += 10


if __name__ == "__main__":
    main()
