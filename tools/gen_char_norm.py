#!/usr/bin/env python3
"""Writes the comparison-form tables of the character object.

Source: our rows tools/data/char_norm_rows.txt, UCD 3.2.0 (Python's
unicodedata.ucd_3_2_0) for canonical decompositions, the general categories
of gen_char_category.py, and the simple case mappings of gen_char_case.py.

After the rows are read, a precomposed capital (a canonical decomposition of
two characters) whose lower-case letter has a row giving a letter takes that
row's result, so that the two compare the same.
"""

import unicodedata

import chartable_util as u
import gen_char_case
import gen_char_category

GENERATOR = "gen_char_norm.py"
OUTPUTS = {"char_norm_data.inc": "src/charset/generated/char_norm_data.inc"}
SOURCE = "tools/data/char_norm_rows.txt, UCD 3.2.0 and UnicodeData.txt"

# Table name in the data file -> (category, C++ array name).
TABLES = {
    "ll": ("Ll", "kNormLl"), "lu": ("Lu", "kNormLu"), "po": ("Po", "kNormPo"),
    "sm": ("Sm", "kNormSm"), "zz": ("ZZ", "kNormZz"), "pc": ("Pc", "kNormPc"),
    "pd": ("Pd", "kNormPd"), "ps": ("Ps", "kNormPs"), "pe": ("Pe", "kNormPe"),
    "sk": ("Sk", "kNormSk"), "so": ("So", "kNormSo"),
}


def code_points(token):
    parity = None
    if ":" in token:
        parity, token = token.split(":")
    cps = u.parse_cp_range(token)
    if parity:
        want = 1 if parity == "odd" else 0
        if parity not in ("odd", "even") or cps[0] % 2 != want or cps[-1] % 2 != want:
            raise ValueError(token)
        return [cp for cp in cps if cp % 2 == want]
    return list(cps)


def base_letter(cp, upper):
    first = ord(unicodedata.ucd_3_2_0.normalize("NFD", chr(cp))[0])
    return chr(upper.get(first, first)).encode("utf-8")


def result_octets(words, cp, upper):
    if words == ["self"]:
        return u.utf8(cp)
    if words == ["base"]:
        return base_letter(cp, upper)
    if len(words) == 1 and words[0].startswith('"'):
        return words[0].strip('"').encode("ascii")
    return b"".join(u.utf8(int(w, 16)) for w in words)


def read_rows(follow_twins=True):
    """Table name -> {code point: result octets}."""
    categories = gen_char_category.listed_values()
    upper = gen_char_case.upper_rows()
    tables = {name: {} for name in TABLES}
    for number, words in u.data_lines("char_norm_rows.txt"):
        name = words[0]
        only_in_category = name.endswith("?")
        name = name.rstrip("?")
        if name not in TABLES:
            raise SystemExit("char_norm_rows.txt:%d: no table %s" % (number, name))
        if "=" in words:
            cut = words.index("=")
            cps_words, result = words[1:cut], words[cut + 1:]
        else:
            if name not in ("ll", "lu"):
                raise SystemExit("char_norm_rows.txt:%d: result missing" % number)
            cps_words, result = words[1:], ["base"]
        category = TABLES[name][0]
        for token in cps_words:
            for cp in code_points(token):
                if categories.get(cp) != category:
                    if only_in_category:
                        continue
                    raise SystemExit("char_norm_rows.txt:%d: U+%04X is not %s"
                                     % (number, cp, category))
                tables[name][cp] = result_octets(result, cp, upper)
    # Precomposed capitals follow their lower-case letters.
    lower = gen_char_case.lower_rows()
    for cp, category in categories.items():
        if category != "Lu" or cp not in lower:
            continue
        decomposition = unicodedata.ucd_3_2_0.decomposition(chr(cp)).split()
        twin_form = tables["ll"].get(lower[cp])
        if (follow_twins and len(decomposition) == 2 and not decomposition[0].startswith("<")
                and twin_form):
            tables["lu"][cp] = twin_form
    # A capital row that gives the capital itself is the default already.
    tables["lu"] = {cp: r for cp, r in tables["lu"].items() if r != u.utf8(cp)}
    return tables


def build():
    tables = read_rows()
    lines = [u.header(GENERATOR, SOURCE),
             "// Comparison forms by general category: key of the character (its\n"
             "// UTF-8 octets read big-endian) -> its form, sorted by key.\n"]
    for name, (category, array) in TABLES.items():
        rows = tables[name]
        lines.append("\n// %s: %d rows.\n" % (category, len(rows)))
        lines.append("constexpr NormRow %s[] = {\n" % array)
        for cp in sorted(rows, key=u.key):
            lines.append("    {0x%X, %s},  // U+%04X\n" % (u.key(cp), u.c_octets(rows[cp]), cp))
        lines.append("};\n")
    return {"char_norm_data.inc": "".join(lines)}


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build, u.unicode_data_installed)
