#!/usr/bin/env python3
"""Writes the general-category spans of the character object.

Source: UCD 3.2.0 (Python's unicodedata.ucd_3_2_0) and our exception list
tools/data/char_category_exceptions.txt. Rules:
  R1 listed characters: assigned in UCD 3.2.0, code points U+0000..U+FFFF,
     minus the 'unlisted' ones;
  R2 value: "ZZ" for a compatibility decomposition, else the category,
     replaced by the 'value' lines;
  R3 inside each of the eleven key ranges, a run of three or more listed
     characters in a row with one value other than "ZZ" covers every key
     from its first to its last character; shorter runs and "ZZ"
     characters cover their own keys;
  R4 every other key has no category; the 'extra' lines override R3/R4.
"""

import bisect
import unicodedata

import chartable_util as u

GENERATOR = "gen_char_category.py"
OUTPUTS = {"char_category_data.inc": "src/charset/generated/char_category_data.inc"}

# First code point of each key range; a range's runs never cross its end.
RANGE_STARTS = [0x0000, 0x0080, 0x0200, 0x0903, 0x1E00, 0x2000, 0x2F00,
                0x3280, 0xA3B3, 0xFD00, 0xFF01, 0x10000]


def read_exceptions():
    unlisted, values, extras = set(), {}, {}
    for number, words in u.data_lines("char_category_exceptions.txt"):
        kind = words[0]
        cps = u.parse_cp_range(words[1])
        if kind == "unlisted" and len(words) == 2:
            unlisted.update(cps)
        elif kind in ("value", "extra") and len(words) == 3:
            target = values if kind == "value" else extras
            for cp in cps:
                target[cp] = words[2]
        else:
            raise SystemExit("char_category_exceptions.txt:%d: bad line" % number)
    return unlisted, values, extras


def listed_values():
    """Code point -> value (R1, R2 and the 'value' lines)."""
    db = unicodedata.ucd_3_2_0
    unlisted, values, _ = read_exceptions()
    listed = {}
    for cp in range(0x10000):
        category = db.category(chr(cp))
        if category == "Cn" or cp in unlisted:
            continue
        decomposition = db.decomposition(chr(cp))
        listed[cp] = "ZZ" if decomposition.startswith("<") else category
    listed.update(values)
    return listed


def spans():
    """Sorted (first key, last key, value, first cp, last cp) entries."""
    listed = listed_values()
    _, _, extras = read_exceptions()
    entries = []
    for start, end in zip(RANGE_STARTS, RANGE_STARTS[1:]):
        run = []

        def flush():
            if not run:
                return
            if len(run) >= 3 and listed[run[0]] != "ZZ":
                entries.append([run[0], run[-1], listed[run[0]]])
            else:
                entries.extend([cp, cp, listed[cp]] for cp in run)
            run.clear()

        for cp in range(start, end):
            if cp not in listed:
                continue
            if run and (listed[cp] != listed[run[0]] or listed[cp] == "ZZ"):
                flush()
            run.append(cp)
        flush()
    # Extras replace whatever covered their code point.
    for cp, value in extras.items():
        split = []
        for first, last, old in entries:
            if first <= cp <= last:
                if first < cp:
                    split.append([first, cp - 1, old])
                if cp < last:
                    split.append([cp + 1, last, old])
            else:
                split.append([first, last, old])
        split.append([cp, cp, value])
        entries = sorted(split)
    # Characters whose keys follow one another with one value share an entry.
    merged = []
    for first, last, value in entries:
        if merged and merged[-1][2] == value and u.key(merged[-1][1]) + 1 == u.key(first):
            merged[-1][1] = last
        else:
            merged.append([first, last, value])
    return [(u.key(f), u.key(l), v, f, l) for f, l, v in merged]


# Code points of each stretch whose value differs from plain UCD 3.2.0 (R2
# for assigned characters, none for the others): a check on our exceptions.
EXPECTED_DIFFERENCES = [(0x0000, 0x2000, 801), (0x2000, 0xA3B3, 2040), (0xA3B3, 0x10000, 31)]


def check_differences(entries):
    db = unicodedata.ucd_3_2_0
    firsts = [entry[0] for entry in entries]

    def table_value(cp):
        i = bisect.bisect_right(firsts, u.key(cp)) - 1
        return entries[i][2] if i >= 0 and entries[i][1] >= u.key(cp) else ""

    def plain_value(cp):
        category = db.category(chr(cp))
        if category == "Cn":
            return ""
        return "ZZ" if db.decomposition(chr(cp)).startswith("<") else category

    for first, end, expected in EXPECTED_DIFFERENCES:
        found = sum(1 for cp in range(first, end) if table_value(cp) != plain_value(cp))
        if found != expected:
            raise SystemExit("%s: U+%04X..U+%04X differ from UCD 3.2.0 in %d code points, "
                             "expected %d" % (GENERATOR, first, end - 1, found, expected))


def build():
    entries = spans()
    check_differences(entries)
    lines = [u.header(GENERATOR, "UCD 3.2.0 and tools/data/char_category_exceptions.txt"),
             "// Spans of keys (UTF-8 octets read big-endian) and their general category,\n"
             "// sorted and disjoint; a key outside every span has no category.\n",
             "constexpr CategorySpan kCategorySpans[] = {\n"]
    for first_key, last_key, value, f, l in entries:
        where = "U+%04X" % f if f == l else "U+%04X..U+%04X" % (f, l)
        lines.append('    {0x%X, 0x%X, "%s"},  // %s\n' % (first_key, last_key, value, where))
    lines.append("};\n")
    return {"char_category_data.inc": "".join(lines)}


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build, lambda: unicodedata.ucd_3_2_0.unidata_version == "3.2.0")
