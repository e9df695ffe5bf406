#!/usr/bin/env python3
"""Writes the lower-case and upper-case tables of the character object.

Source: /usr/share/unicode/UnicodeData.txt (simple case mappings, fields 12
and 13) and DerivedAge.txt. A row maps a code point c of U+0000..U+FFFF to
its simple mapping m != c where both c and m date from Unicode 3.0 or
earlier. The upper-case table also maps U+03F2 to U+03A3: later versions map
it to a capital that Unicode 3.0 did not have.
"""

import chartable_util as u

GENERATOR = "gen_char_case.py"
OUTPUTS = {
    "char_lower_data.inc": "src/charset/generated/char_lower_data.inc",
    "char_upper_data.inc": "src/charset/generated/char_upper_data.inc",
}
SOURCE = "UnicodeData.txt and DerivedAge.txt of /usr/share/unicode"
EXTRA_UPPER = {0x03F2: 0x03A3}


def case_rows(field):
    """Source code point -> mapped code point for field 12 or 13."""
    data = u.read_unicode_data()
    ages = u.read_ages()
    old = lambda cp: ages.get(cp, (99, 0)) <= (3, 0)
    rows = {}
    for cp, fields in data.items():
        if cp > 0xFFFF or not fields[field]:
            continue
        mapped = int(fields[field], 16)
        if mapped != cp and old(cp) and old(mapped):
            rows[cp] = mapped
    return rows


def lower_rows():
    return case_rows(13)


def upper_rows():
    rows = case_rows(12)
    rows.update(EXTRA_UPPER)
    return rows


def table(rows, what, array):
    lines = [u.header(GENERATOR, SOURCE),
             "// %s: key of the source character -> key of its result (both\n"
             "// UTF-8 octets read big-endian), sorted by key; %d rows.\n" % (what, len(rows)),
             "constexpr CaseRow %s[] = {\n" % array]
    for cp in sorted(rows, key=u.key):
        lines.append("    {0x%X, 0x%X},  // U+%04X -> U+%04X\n"
                     % (u.key(cp), u.key(rows[cp]), cp, rows[cp]))
    lines.append("};\n")
    return "".join(lines)


def build():
    return {
        "char_lower_data.inc": table(lower_rows(), "Lower-case forms", "kLowerRows"),
        "char_upper_data.inc": table(upper_rows(), "Upper-case forms", "kUpperRows"),
    }


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build, u.unicode_data_installed)
