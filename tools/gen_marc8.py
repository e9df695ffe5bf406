#!/usr/bin/env python3
"""Writes the MARC-8 set tables, the Unicode -> MARC-8 tables, the list of
sets that carry a character and the entity names as data-only C++.

Sources: the data files tools/data/marc8_*.tsv of this repository, and the
HTML 4.01 entity set of Python's html.entities.
"""

import html.entities
import os

from marc8_gen_common import (DATA, code_points, data_rows, hex_run, run,
                              utf8_literal, wrap)

OUTPUTS = ["marc8_sets_data.h", "marc8_from_unicode_data.h",
           "marc8_entities_data.h"]

SETS = [  # data file name, C++ name
    ("latin", "kMarc8Latin"), ("greek_symbols", "kMarc8GreekSymbols"),
    ("subscripts", "kMarc8Subscripts"), ("superscripts", "kMarc8Superscripts"),
    ("hebrew", "kMarc8Hebrew"), ("cyrillic", "kMarc8Cyrillic"),
    ("cyrillic_ext", "kMarc8CyrillicExtended"), ("arabic", "kMarc8Arabic"),
    ("arabic_ext", "kMarc8ArabicExtended"), ("greek", "kMarc8Greek"),
]


def expand(octets, chars):
    """Octet run and character column -> {octet: code point or None}."""
    keys = hex_run(octets)
    if chars == "-":
        return {k: None for k in keys}
    if chars == "=":
        return {k: k for k in keys}
    if " " in chars:
        vals = code_points(chars)
    else:
        vals = hex_run(chars)
    if len(vals) != len(keys):
        raise SystemExit("run length differs: %s %s" % (octets, chars))
    return dict(zip(keys, vals))


def set_tables():
    tables = {name: [0] * 256 for name, _ in SETS}
    variant = [0] * 256
    for row in data_rows("marc8_sets.tsv"):
        name, octets, chars = row[0], row[1], row[2]
        var = row[3] if len(row) > 3 else ""
        for k, v in expand(octets, chars).items():
            if tables[name][k]:
                raise SystemExit("octet %02X twice in %s" % (k, name))
            tables[name][k] = v or 0
            if name == "latin":
                variant[k] = v or 0
        if var:
            for k, v in expand(octets, var).items():
                variant[k] = v or 0
    return tables, variant


def array256(cpp_name, values, comment):
    return ("// %s\ninline constexpr std::array<char16_t, 256> %s = {{\n%s\n}};\n"
            % (comment, cpp_name, wrap("0x%04X" % v for v in values)))


def gen_sets():
    tables, variant = set_tables()
    out = ["#include <array>\n",
           "namespace quillmend::charset::marc8_data {\n",
           "// Each table maps an octet to its character; 0 = not in the set.\n"]
    for name, cpp in SETS:
        out.append(array256(cpp, tables[name], name.replace("_", " ")))
    out.append(array256("kMarc8LatinVariant", variant,
                        "latin, single-byte variant V"))
    out.append("}  // namespace quillmend::charset::marc8_data\n")
    return "\n".join(out)


def gen_from_unicode():
    tables = {"main": {}, "V": {}, "O": {}}
    for table, setc, cps, octets in data_rows("marc8_from_unicode.tsv"):
        keys, vals = hex_run(cps), hex_run(octets)
        if len(keys) != len(vals):
            raise SystemExit("run length differs: %s %s" % (cps, octets))
        for k, v in zip(keys, vals):
            if k in tables[table]:
                raise SystemExit("U+%04X twice in %s" % (k, table))
            tables[table][k] = (v, setc)
    out = ['#include "charset/marc8_table_types.h"\n',
           "namespace quillmend::charset::marc8_data {\n"]
    for table, cpp in (("V", "kFromUnicodeVariantV"),
                       ("O", "kFromUnicodeVariantO"),
                       ("main", "kFromUnicodeMain")):
        rows = sorted(tables[table].items())
        out.append("inline constexpr FromUnicodeEntry %s[] = {\n%s\n};\n" % (
            cpp, wrap("{0x%04X, 0x%02X, '%s'}" % (k, v, s)
                      for k, (v, s) in rows)))
    runs = []
    for setc, cps in data_rows("marc8_sets_of_characters.tsv"):
        r = hex_run(cps)
        runs.append((r[0], r[-1], setc))
    runs.sort()
    for a, b in zip(runs, runs[1:]):
        if a[1] >= b[0]:
            raise SystemExit("overlapping runs at U+%04X" % b[0])
    out.append("// Runs of code points and the MARC-8 set that carries them.\n"
               "inline constexpr CodePointRun kSetOfCharacter[] = {\n%s\n};\n"
               % wrap("{0x%04X, 0x%04X, '%s'}" % r for r in runs))
    out.append("}  // namespace quillmend::charset::marc8_data\n")
    return "\n".join(out)


def gen_entities():
    names = {}

    def add(name, cps):
        if name in names:
            raise SystemExit("entity %s twice" % name)
        names[name] = cps

    for row in data_rows("marc8_entities.tsv"):
        if row[0] == "mark":
            word, mark, listed = row[1], int(row[2], 16), row[3].split()
            for name in listed:
                if name[1:] != word:
                    raise SystemExit("%s is not a letter and %s" % (name, word))
                add(name, [ord(name[0]), mark])
        elif row[0] == "html":
            for name in row[1].split():
                add(name, [html.entities.name2codepoint[name]])
        else:
            add(row[0], code_points(row[1] if len(row) > 1 else ""))
    rows = sorted(names.items(), key=lambda kv: kv[0].encode())
    return ('#include "charset/marc8_table_types.h"\n\n'
            "namespace quillmend::charset::marc8_data {\n\n"
            "// Sorted by name, compared as bytes.\n"
            "inline constexpr NamedText kEntities[] = {\n%s\n};\n\n"
            "}  // namespace quillmend::charset::marc8_data\n"
            % wrap('{"%s", %s}' % (n, utf8_literal(c)) for n, c in rows))


GENERATORS = {"marc8_sets_data.h": gen_sets,
              "marc8_from_unicode_data.h": gen_from_unicode,
              "marc8_entities_data.h": gen_entities}

if __name__ == "__main__":
    run(OUTPUTS, [os.path.join(DATA, "marc8_sets.tsv")],
        lambda name: GENERATORS[name](),
        "tools/data/marc8_{sets,from_unicode,sets_of_characters,entities}.tsv "
        "and Python's HTML 4.01 entity names")
