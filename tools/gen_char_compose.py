#!/usr/bin/env python3
"""Writes the tables of the canonical composition (NFC) of UTF-8 text.

Source: /usr/share/unicode/UnicodeData.txt (canonical decompositions, field
5 without a <tag>; canonical combining classes, field 3) and
DerivedNormalizationProps.txt (Full_Composition_Exclusion). Hangul
syllables are composed by their algorithm and are in no table.
"""

import os

import chartable_util as u

GENERATOR = "gen_char_compose.py"
OUTPUT = "char_compose_data.inc"
OUTPUTS = {OUTPUT: "src/charset/generated/" + OUTPUT}
SOURCE = "UnicodeData.txt and DerivedNormalizationProps.txt of /usr/share/unicode"


def exclusions():
    """Code points of Full_Composition_Exclusion."""
    excluded = set()
    with open(os.path.join(u.UNICODE_DIR, "DerivedNormalizationProps.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split(";")]
            if parts[1] == "Full_Composition_Exclusion":
                excluded.update(u.parse_cp_range(parts[0]))
    return excluded


def build():
    data = u.read_unicode_data()
    classes = {}
    decompositions = {}
    for cp, fields in data.items():
        if fields[3] != "0":
            classes[cp] = int(fields[3])
        if fields[5] and not fields[5].startswith("<"):
            parts = [int(p, 16) for p in fields[5].split()]
            if len(parts) > 2:
                raise SystemExit("%s: U+%04X decomposes into more than two" % (GENERATOR, cp))
            decompositions[cp] = (parts + [0])[:2]
    excluded = exclusions()
    compositions = sorted((pair[0], pair[1], cp) for cp, pair in decompositions.items()
                          if pair[1] != 0 and cp not in excluded)
    out = [u.header(GENERATOR, SOURCE),
           "// Canonical decompositions: code point, first, second (0 for a\n"
           "// singleton), by code point; %d rows.\n" % len(decompositions),
           "constexpr Decomposition kDecompositions[] = {\n"]
    out += ["    {0x%04X, 0x%04X, 0x%04X},\n" % (cp, a, b) for cp, (a, b) in sorted(decompositions.items())]
    out.append("};\n\n// Primary composites: first, second, composite, by the pair; %d rows.\n"
               "constexpr Composition kCompositions[] = {\n" % len(compositions))
    out += ["    {0x%04X, 0x%04X, 0x%04X},\n" % row for row in compositions]
    out.append("};\n\n// Canonical combining classes other than 0, by code point; %d rows.\n"
               "constexpr CombiningClass kCombiningClasses[] = {\n" % len(classes))
    out += ["    {0x%04X, %d},\n" % (cp, c) for cp, c in sorted(classes.items())]
    out.append("};\n")
    return {OUTPUT: "".join(out)}


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build,
           lambda: all(os.path.isfile(os.path.join(u.UNICODE_DIR, n))
                       for n in ("UnicodeData.txt", "DerivedNormalizationProps.txt")))
