#!/usr/bin/env python3
"""Writes the record object's tables of character names in brackets and of
special letters with their plain replacements.

Sources: our tables tools/data/character_labels.txt (378 names in five
groups, in search order) and tools/data/special_letters.txt (235 letters).
Outputs: constexpr arrays of the structs CharacterLabel and SpecialLetter
(src/marc/convert/convert_internal.h).
"""

import chartable_util as u

GENERATOR = "gen_record_convert_tables.py"
OUTPUTS = {
    "character_labels_data.inc": "src/marc/generated/character_labels_data.inc",
    "special_letters_data.inc": "src/marc/generated/special_letters_data.inc",
}
LABELS = "tools/data/character_labels.txt"
LETTERS = "tools/data/special_letters.txt"
GROUP_COUNTS = {1: 3, 2: 59, 3: 7, 4: 82, 5: 227}
LETTER_COUNT = 235


def octet(text):
    return "-1" if text == "-" else "0x%s" % text


def read_labels():
    rows = []
    for number, words in u.data_lines("character_labels.txt"):
        if len(words) != 7 or not (words[1].startswith('"') and words[1].endswith('"')):
            raise SystemExit("character_labels.txt:%d: seven columns expected" % number)
        group, name, code, marc8, v, o, member = words
        name = name[1:-1]
        if "<-" in name or "->" in name or not name.isascii():
            raise SystemExit("character_labels.txt:%d: bad name %r" % (number, name))
        rows.append((int(group), name, int(code, 16), marc8, v, o, member))
    counts = {g: sum(1 for r in rows if r[0] == g) for g in GROUP_COUNTS}
    if counts != GROUP_COUNTS:
        raise SystemExit("%s: group counts %s, expected %s" % (GENERATOR, counts, GROUP_COUNTS))
    for script in (4, 5):
        names = [r[1] for r in rows if r[0] == script]
        if len(set(names)) != len(names):
            raise SystemExit("%s: a name of group %d is used twice" % (GENERATOR, script))
    return rows


def read_letters():
    rows = []
    for number, words in u.data_lines("special_letters.txt"):
        cp = int(words[0], 16)
        if len(words) != 2 or not (0x014A <= cp <= 0x02AF) or not words[1].isascii():
            raise SystemExit("special_letters.txt:%d: bad row" % number)
        rows.append((cp, words[1]))
    if len(rows) != LETTER_COUNT or sorted(rows) != rows:
        raise SystemExit("%s: %d letters (sorted: %s), expected %d sorted"
                         % (GENERATOR, len(rows), sorted(rows) == rows, LETTER_COUNT))
    return rows


def build():
    labels = [u.header(GENERATOR, LABELS),
              "// Names in brackets in search order: group, name, code point, MARC-8\n"
              "// octet and its \"V\" / \"O\" forms (-1: none or the same).\n"
              "inline constexpr CharacterLabel kCharacterLabels[] = {\n"]
    for group, name, code, marc8, v, o, member in read_labels():
        comment = "" if member == "-" else "  // %s" % member
        labels.append('    {%d, "%s", 0x%04X, %s, %s, %s},%s\n'
                      % (group, name, code, octet(marc8), octet(v), octet(o), comment))
    labels.append("};\n")
    letters = [u.header(GENERATOR, LETTERS),
               "// Special letters by code point and their plain replacements.\n"
               "inline constexpr SpecialLetter kSpecialLetters[] = {\n"]
    for cp, text in read_letters():
        letters.append('    {0x%04X, "%s"},\n' % (cp, text))
    letters.append("};\n")
    return {"character_labels_data.inc": "".join(labels),
            "special_letters_data.inc": "".join(letters)}


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build, lambda: True)
