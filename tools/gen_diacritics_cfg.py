#!/usr/bin/env python3
"""Writes diacritics.cfg, the validator's table of the diacritics of MARC-8
and the base characters each may stand on (data/validation/diacritics.cfg).

Single section: one line per diacritic of MARC-8 (the two halves of a
double diacritic on one line), its name, its MARC-8 and its Unicode form,
and the lower-case base characters allowed with it. Double section: one
line per stack of diacritics that Unicode composes on one letter, in every
order that is canonically the same, with the bases allowed under it.

A base is allowed with a diacritic when Unicode composes the two into one
character (a canonical decomposition of the base and the diacritic, UCD
3.2.0, so the output is the same for every Python); tools/data/
diacritic_bases.tsv adds the bases of romanised text that Unicode does not
compose, and the letter pairs of the double diacritics. Bases are Latin
letters, in lower case, as the test lowers the base it finds.

Sources: tools/data/combining_marks.tsv (the marks, their MARC-8 octets and
code points), tools/data/character_labels.txt (their names),
tools/data/marc8_sets.tsv (the MARC-8 octets of special letters),
tools/data/diacritic_bases.tsv, and UCD 3.2.0 (Python's
unicodedata.ucd_3_2_0).

Usage:
  gen_diacritics_cfg.py                 write the output into the repository
  gen_diacritics_cfg.py --out DIR       write the output into DIR
  gen_diacritics_cfg.py --check-data    exit 0 when the source data is present
  gen_diacritics_cfg.py --target-of N   print the committed path of output N
"""

import itertools
import os
import re
import sys
import unicodedata

import generator_cli

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DATA = os.path.join(ROOT, "tools", "data")
MARKS = os.path.join(DATA, "combining_marks.tsv")
LABELS = os.path.join(DATA, "character_labels.txt")
SETS = os.path.join(DATA, "marc8_sets.tsv")
BASES = os.path.join(DATA, "diacritic_bases.tsv")
OUTPUT = "diacritics.cfg"
UCD = unicodedata.ucd_3_2_0

# The halves of the double diacritics: left half -> right half.
HALVES = {0xFE20: 0xFE21, 0xFE22: 0xFE23}


def fail(message):
    sys.stderr.write("gen_diacritics_cfg: " + message + "\n")
    sys.exit(1)


def data_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield "%s:%d" % (path, number), line


def read_marks():
    """[(octet, code point)] of the marks that MARC-8 has, in octet order."""
    marks = []
    for _, line in data_lines(MARKS):
        cols = line.split("\t")
        if cols[0] != "-":
            marks.append((int(cols[0], 16), int(cols[1], 16)))
    return sorted(marks)


def read_names():
    """code point -> label, for the marks (group 2 of the labels)."""
    names = {}
    for where, line in data_lines(LABELS):
        cols = line.split("\t")
        if len(cols) >= 3 and cols[0] == "2":
            m = re.fullmatch(r'"(.*)"', cols[1])
            if not m:
                fail("%s: label not in quotes" % where)
            names.setdefault(int(cols[2], 16), m.group(1))
    return names


def mark_name(names, point):
    if point not in names:
        fail("no label for U+%04X" % point)
    name = names[point]
    name = re.sub(r" \(non-spacing\)$", "", name)
    # The test adds " left half" or " right half" to a half's name itself.
    return re.sub(r" (left|right) half$", "", name)


def read_marc8_letters():
    """code point -> MARC-8 octet of the special letters of the Latin set."""
    letters = {}
    for _, line in data_lines(SETS):
        cols = line.split("\t")
        if cols[0] != "latin" or "-" in cols[1] or not re.fullmatch(r"[0-9A-F]{4}", cols[2]):
            continue
        octet = int(cols[1], 16)
        if octet >= 0xA0:
            letters[int(cols[2], 16)] = octet
    return letters


def read_extra_bases(points):
    extra = {}
    for where, line in data_lines(BASES):
        cols = line.split("\t")
        if len(cols) != 2 or not re.fullmatch(r"[0-9A-F]{4}", cols[0]):
            fail("%s: want a code point and a list of bases" % where)
        point = int(cols[0], 16)
        if point not in points:
            fail("%s: U+%04X is no MARC-8 diacritic" % (where, point))
        items = cols[1].split()
        if any(not re.fullmatch(r"[a-z]{1,2}", i) for i in items):
            fail("%s: a base is one or two lower-case letters" % where)
        extra.setdefault(point, set()).update(items)
    return extra


def is_latin_letter(ch):
    cp = ord(ch)
    latin = cp < 0x0370 or 0x1E00 <= cp < 0x1F00
    return latin and UCD.category(ch).startswith("L")


def lower(ch):
    # Simple lower case of one character, as the record object lowers bases.
    low = ch.lower()
    return low if len(low) == 1 else ch


def decompositions(points):
    """The single bases per mark and the stacks, from the decompositions."""
    singles = {p: set() for p in points}
    stacks = {}
    for cp in range(0x10000):
        ch = chr(cp)
        d = UCD.decomposition(ch)
        if not d or d.startswith("<"):
            continue
        parts = [int(x, 16) for x in d.split()]
        if len(parts) == 2 and parts[1] in points and is_latin_letter(chr(parts[0])):
            singles[parts[1]].add(lower(chr(parts[0])))
        full = UCD.normalize("NFD", ch)
        marks = [ord(c) for c in full[1:]]
        if len(marks) >= 2 and all(m in points for m in marks) and is_latin_letter(full[0]):
            stacks.setdefault(tuple(marks), set()).add(lower(full[0]))
    return singles, stacks


def equivalent_orders(marks):
    """Every order of the stack that is canonically the same text: marks of
    one combining class keep their order among themselves."""
    orders = set()
    for perm in itertools.permutations(range(len(marks))):
        ok = True
        for i, j in itertools.combinations(range(len(perm)), 2):
            a, b = marks[perm[i]], marks[perm[j]]
            if UCD.combining(chr(a)) == UCD.combining(chr(b)) and perm[i] > perm[j]:
                ok = False
        if ok:
            orders.add(tuple(marks[k] for k in perm))
    return sorted(orders)


def base_item(base, letters):
    if len(base) == 2 or ord(base) < 0x80:
        return base
    cp = ord(base)
    if cp in letters:
        return "&H%02X/&H%04X" % (letters[cp], cp)
    # A base MARC-8 writes only with a diacritic of its own: UTF-8 only.
    return "&H%04X" % cp


def base_list(bases, letters):
    ordered = sorted(bases, key=lambda b: (len(b) > 1 or ord(b[0]) >= 0x80, [ord(c) for c in b]))
    return " ".join(base_item(b, letters) for b in ordered)


def build():
    marks = read_marks()
    octet_of = {p: o for o, p in marks}
    points = set(octet_of)
    names = read_names()
    letters = read_marc8_letters()
    singles, stacks = decompositions(points)
    for point, items in read_extra_bases(points).items():
        singles[point].update(items)

    out = ["# Generated by tools/gen_diacritics_cfg.py from tools/data/combining_marks.tsv,",
           "# tools/data/character_labels.txt, tools/data/marc8_sets.tsv,",
           "# tools/data/diacritic_bases.tsv and UCD 3.2.0; do not edit.",
           "# name<TAB>MARC-8<TAB>Unicode<TAB>bases (lower case; two letters are a pair)",
           "[Single diacritics]"]
    rights = set(HALVES.values())
    single_count = 0
    for octet, point in marks:
        if point in rights:
            continue
        if point in HALVES:
            right = HALVES[point]
            if singles[point] != singles[right]:
                fail("the halves U+%04X and U+%04X want one list of bases" % (point, right))
            marc8 = "&H%02X/&H%02X" % (octet, octet_of[right])
            unicode = "&H%04X/&H%04X" % (point, right)
            single_count += 2
        else:
            marc8 = "&H%02X" % octet
            unicode = "&H%04X" % point
            single_count += 1
        out.append("\t".join((mark_name(names, point), marc8, unicode, base_list(singles[point], letters))))

    out.append("[Double diacritics]")
    lines = []
    for stack, bases in stacks.items():
        for order in equivalent_orders(list(stack)):
            lines.append((order, bases))
    merged = {}
    for order, bases in lines:
        merged.setdefault(order, set()).update(bases)
    for order in sorted(merged, key=lambda o: [octet_of[m] for m in o]):
        out.append("\t".join(("+".join(mark_name(names, m) for m in order),
                              "/".join("&H%02X" % octet_of[m] for m in order),
                              "/".join("&H%04X" % m for m in order),
                              base_list(merged[order], letters))))
    if single_count != len(marks):
        fail("%d single entries for %d marks" % (single_count, len(marks)))
    return {OUTPUT: "\n".join(out) + "\n"}


def main():
    generator_cli.run(os.path.basename(__file__), {OUTPUT: "data/validation/" + OUTPUT}, build,
                      lambda: all(os.path.isfile(p) for p in (MARKS, LABELS, SETS, BASES)))


if __name__ == "__main__":
    main()
