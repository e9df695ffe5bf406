#!/usr/bin/env python3
"""Writes the tables that prepare Unicode text for MARC-8 as data-only C++:
the decomposition of precomposed letters, the substitutes of characters
MARC-8 lacks, the standard characters of private-use code points, and the
compatibility folding.

Sources: Debian's unicode-data (UnicodeData.txt, DerivedAge.txt) and the
data files tools/data/marc8_{substitutions,private_use,letter_folds}.tsv.
"""

import os

from marc8_gen_common import code_points, data_rows, hex_run, run, utf8_literal, wrap

UCD = "/usr/share/unicode"
OUTPUTS = ["marc8_decomposition_data.h", "marc8_fold_data.h"]

MACRON_BELOW, LOW_LINE = 0x0331, 0x0332
HORN, OGONEK = 0x031B, 0x0328
CEDILLA, DOT_BELOW = 0x0327, 0x0323
# Letters MARC-8 carries whole, though Unicode can decompose them.
KEEP_WHOLE = {0x01A0, 0x01A1, 0x01AF, 0x01B0}
# Letters whose mark above is written before their cedilla or dot below.
MARK_ABOVE_FIRST = {0x1E08, 0x1E09, 0x1E1C, 0x1E1D, 0x1E38, 0x1E39, 0x1E5C,
                    0x1E5D, 0x1E68, 0x1E69, 0x1EAC, 0x1EAD, 0x1EB6, 0x1EB7,
                    0x1EC6, 0x1EC7, 0x1ED8, 0x1ED9}


def unicode_data():
    data = {}
    with open(os.path.join(UCD, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            data[int(fields[0], 16)] = (int(fields[3]), fields[5])
    return data


def ages():
    """Code points assigned in Unicode 3.0 or earlier."""
    old = set()
    with open(os.path.join(UCD, "DerivedAge.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            cps, age = [t.strip() for t in line.split(";")]
            major, minor = (int(t) for t in age.split("."))
            if (major, minor) <= (3, 0):
                a, _, b = cps.partition("..")
                old.update(range(int(a, 16), int(b or a, 16) + 1))
    return old


def canonical(data, cp):
    """Full canonical decomposition in canonical order."""
    decomp = data.get(cp, (0, ""))[1]
    if not decomp or decomp.startswith("<"):
        return [cp]
    out = []
    for part in code_points(decomp):
        out.extend(canonical(data, part))
    # Canonical ordering: a stable sort of each run of marks by class.
    i = 0
    while i < len(out):
        j = i
        while j < len(out) and data.get(out[j], (0,))[0] != 0:
            j += 1
        if j > i:
            out[i:j] = sorted(out[i:j], key=lambda c: data[c][0])
            i = j
        else:
            i += 1
    return out


def decompositions(data):
    wanted = list(range(0x00C0, 0x0250)) + list(range(0x1E00, 0x1F00))
    table = {}
    for cp in wanted:
        if cp in KEEP_WHOLE:
            continue
        decomp = data.get(cp, (0, ""))[1]
        if not decomp or decomp.startswith("<"):
            continue
        seq = canonical(data, cp)
        seq = [LOW_LINE if c == MACRON_BELOW else OGONEK if c == HORN else c
               for c in seq]
        if cp in MARK_ABOVE_FIRST:
            base, below, above = seq
            if below not in (CEDILLA, DOT_BELOW) or data[above][0] != 230:
                raise SystemExit("U+%04X is no letter with mark below and above" % cp)
            seq = [base, above, below]
        table[cp] = seq
    if len(table) != 493:
        raise SystemExit("%d Latin decompositions, expected 493" % len(table))
    for cp in (0x0419, 0x0439):
        table[cp] = canonical(data, cp)
    return table


def substitutions():
    table = {}
    for row in data_rows("marc8_substitutions.tsv"):
        for cp in hex_run(row[0]):
            table[cp] = code_points(row[1] if len(row) > 1 else "")
    return table


def private_use():
    table = {}
    for first, values in data_rows("marc8_private_use.tsv"):
        for i, value in enumerate(code_points(values)):
            table[int(first, 16) + i] = [value]
    return table


def text_table(cpp, comment, table):
    return ("// %s\ninline constexpr CodePointText %s[] = {\n%s\n};\n" % (
        comment, cpp, wrap("{0x%04X, %s}" % (cp, utf8_literal(seq))
                           for cp, seq in sorted(table.items()))))


def gen_decomposition():
    data = unicode_data()
    decomp, subst = decompositions(data), substitutions()
    both = set(decomp) & set(subst)
    if both:
        raise SystemExit("in both tables: %s" % sorted(both))
    return "\n".join([
        '#include "charset/marc8_table_types.h"\n',
        "namespace quillmend::charset::marc8_data {\n",
        text_table("kDecompositions",
                   "Precomposed letters as base letter and MARC-8 marks.", decomp),
        text_table("kSubstitutions",
                   "Characters MARC-8 lacks and their substitutes.", subst),
        text_table("kPrivateUse",
                   "Private-use code points and the characters they stand for.",
                   private_use()),
        "}  // namespace quillmend::charset::marc8_data\n"])


def key(cp):
    return int.from_bytes(chr(cp).encode("utf-8"), "big")


def gen_fold():
    data, old = unicode_data(), ages()
    table = {}
    for cp, (_, decomp) in data.items():
        if cp <= 0xFFFF and cp in old and decomp.startswith("<"):
            table[cp] = code_points(decomp.split(">", 1)[1])
    if len(table) != 2172:
        raise SystemExit("%d compatibility entries, expected 2172" % len(table))
    for cp, text in data_rows("marc8_letter_folds.tsv"):
        table[int(cp, 16)] = [ord(c) for c in text]
    rows = sorted((key(cp), seq) for cp, seq in table.items())
    return ('#include "charset/marc8_table_types.h"\n\n'
            "namespace quillmend::charset::marc8_data {\n\n"
            "// Compatibility forms, sorted by key (the character's UTF-8\n"
            "// octets read as one big-endian number).\n"
            "inline constexpr KeyText kFold[] = {\n%s\n};\n\n"
            "}  // namespace quillmend::charset::marc8_data\n"
            % wrap("{0x%X, %s}" % (k, utf8_literal(seq)) for k, seq in rows))


GENERATORS = {"marc8_decomposition_data.h": gen_decomposition,
              "marc8_fold_data.h": gen_fold}

if __name__ == "__main__":
    run(OUTPUTS,
        [os.path.join(UCD, "UnicodeData.txt"), os.path.join(UCD, "DerivedAge.txt")],
        lambda name: GENERATORS[name](),
        "Debian unicode-data (UnicodeData.txt, DerivedAge.txt) and "
        "tools/data/marc8_{substitutions,private_use,letter_folds}.tsv")
