#!/usr/bin/env python3
"""Writes the tables of the record's display forms.

Sources:
  tools/data/display_marc8_bytes.tsv   the code-page, proposal and plain
                                       texts of each single-byte octet
  tools/data/display_utf8_signs.tsv    the code-page texts of UTF-8 signs
  tools/data/combining_marks.tsv       the MARC-8 octets of the marks
  /usr/share/unicode/UnicodeData.txt   decompositions, and Python's cp1252
                                       codec: the Windows-1252 letters made
                                       of an ASCII letter and one of the
                                       eight marks that combine
  tools/data/display_rtf_code_pages.txt and Python's cp1256 codec: the
                                       characters of RTF "\\'hh" escapes
  tools/data/display_fixed_field_layouts.txt  the fixed-field blocks
Outputs: constexpr arrays of the structs of src/marc/display/display_internal.h.
"""

import re

import chartable_util as u

GENERATOR = "gen_display_tables.py"
OUTPUTS = {
    "display_marc8_bytes_data.inc": "src/marc/generated/display_marc8_bytes_data.inc",
    "display_windows_data.inc": "src/marc/generated/display_windows_data.inc",
    "display_rtf_code_pages_data.inc": "src/marc/generated/display_rtf_code_pages_data.inc",
    "display_layouts_data.inc": "src/marc/generated/display_layouts_data.inc",
}

# The marks of the code-page text that combine with a letter, by their names
# in combining_marks.tsv.
COMBINING = ["Grave", "Acute", "Circumflex", "Tilde", "Umlaut", "Hacek", "Angstrom", "Cedilla"]
COMPOSITION_COUNT = 58
SIGN_COUNT = 63
CODE_PAGE_COUNTS = {178: 61, 177: 7}


def fail(message):
    raise SystemExit("%s: %s" % (GENERATOR, message))


def value(token, where):
    """Octets of a value token: "text", <hh>, U+hhhh."""
    if token.startswith('"') and token.endswith('"') and len(token) >= 2:
        return token[1:-1].encode("ascii")
    m = re.fullmatch(r"<([0-9A-F]{2})>", token)
    if m:
        return bytes([int(m.group(1), 16)])
    m = re.fullmatch(r"U\+([0-9A-F]{4})", token)
    if m:
        return u.utf8(int(m.group(1), 16))
    fail("%s: bad value %r" % (where, token))


def tsv_rows(name):
    with open("%s/%s" % (u.DATA_DIR, name), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield "%s:%d" % (name, number), line.split("\t")


def sv(data):
    return "std::string_view(%s, %d)" % (u.c_octets(data), len(data)) if data else "{}"


# --- single-byte octets -----------------------------------------------------

def marc8_bytes():
    rows = {}
    for where, cols in tsv_rows("display_marc8_bytes.tsv"):
        if len(cols) != 8:
            fail("%s: eight columns expected" % where)
        octet = int(cols[0], 16)
        if not 0x80 <= octet <= 0xFF or octet in rows:
            fail("%s: octet %s out of range or repeated" % (where, cols[0]))
        def get(token, none_means):
            if token == "-":
                return none_means
            if token == "=":
                return None
            return value(token, where)
        windows = get(cols[1], None) if cols[1] != "-" else None
        if cols[1] == "=":
            fail("%s: the windows column has no default" % where)
        saco, plain = get(cols[2], b""), get(cols[6], b"")
        if saco is None or plain is None:
            fail("%s: the saco and plain columns have no default" % where)
        rows[octet] = (windows, saco, get(cols[3], b""), get(cols[4], b""), get(cols[5], b""),
                       plain, get(cols[7], b""))
    if sorted(rows) != list(range(0x80, 0x100)):
        fail("display_marc8_bytes.tsv: every octet 80-FF expected once")
    out = [u.header(GENERATOR, "tools/data/display_marc8_bytes.tsv"),
           "// The forms of the octets 0x80-0xFF, from 0x80 on.\n",
           "inline constexpr Marc8OctetForms kMarc8OctetForms[128] = {\n"]
    for octet in range(0x80, 0x100):
        windows, saco, saco_d, saco_v, saco_vd, plain, plain_v = rows[octet]
        flags = []
        if windows is not None:
            flags.append("kHasWindows")
        if saco_d is not None:
            flags.append("kHasSacoAfterDigit")
        if saco_v is not None:
            flags.append("kHasSacoV")
        if saco_vd is not None:
            flags.append("kHasSacoVAfterDigit")
        if plain_v is not None:
            flags.append("kHasPlainV")
        out.append("    {%s, %s, %s, %s, %s, %s, %s, %s},  // %02X\n" % (
            sv(windows or b""), sv(saco), sv(saco_d or b""), sv(saco_v or b""), sv(saco_vd or b""),
            sv(plain), sv(plain_v or b""), " | ".join(flags) or "0", octet))
    out.append("};\n")
    return "".join(out)


# --- the code-page text of UTF-8 ---------------------------------------------

def marks():
    found = {}
    for where, cols in tsv_rows("combining_marks.tsv"):
        if len(cols) >= 5 and cols[4] in COMBINING:
            found[cols[4]] = (int(cols[0], 16), int(cols[1], 16))
    if sorted(found) != sorted(COMBINING):
        fail("combining_marks.tsv lacks %s" % sorted(set(COMBINING) - set(found)))
    return [found[name] for name in COMBINING]


def compositions():
    unicode_rows = u.read_unicode_data()
    rows = []
    for marc8, mark in marks():
        for octet in range(0x80, 0x100):
            try:
                ch = bytes([octet]).decode("cp1252")
            except UnicodeDecodeError:
                continue
            fields = unicode_rows.get(ord(ch))
            if not fields or not fields[5] or fields[5].startswith("<"):
                continue
            parts = [int(p, 16) for p in fields[5].split()]
            if len(parts) != 2 or parts[1] != mark or not chr(parts[0]).isascii() \
                    or not chr(parts[0]).isalpha():
                continue
            # Latin-1 is Windows-1252 from 0xA0 on; below it the letter has no
            # Latin-1 form and the bare letter stands for it.
            latin1 = u.utf8(octet) if octet >= 0xA0 else chr(parts[0]).encode("ascii")
            rows.append((marc8, mark, chr(parts[0]), octet, latin1))
    if len(rows) != COMPOSITION_COUNT:
        fail("%d letters combine, expected %d" % (len(rows), COMPOSITION_COUNT))
    return rows


def signs():
    rows = []
    for where, cols in tsv_rows("display_utf8_signs.tsv"):
        if len(cols) != 3:
            fail("%s: three columns expected" % where)
        rows.append((u.utf8(int(cols[0], 16)), value(cols[1], where), value(cols[2], where)))
    rows.sort()
    if len(rows) != SIGN_COUNT or len({r[0] for r in rows}) != len(rows):
        fail("display_utf8_signs.tsv: %d distinct signs expected" % SIGN_COUNT)
    return rows


def windows_tables():
    out = [u.header(GENERATOR, "tools/data/display_utf8_signs.tsv, tools/data/combining_marks.tsv, "
                    "UnicodeData.txt and Python's cp1252 codec"),
           "// Each Windows-1252 letter made of an ASCII letter and a mark: the mark's\n"
           "// MARC-8 octet and UTF-8 form, the letter, the Windows-1252 octet and the\n"
           "// Latin-1 form in UTF-8 (the bare letter where Latin-1 has none).\n",
           "inline constexpr WindowsComposition kWindowsCompositions[] = {\n"]
    for marc8, mark, letter, octet, latin1 in compositions():
        out.append("    {0x%02X, %s, '%s', 0x%02X, %s},\n"
                   % (marc8, sv(u.utf8(mark)), letter, octet, sv(latin1)))
    out.append("};\n\n// Signs and special letters of UTF-8 text, sorted by their octets.\n"
               "inline constexpr Utf8SignForms kUtf8SignForms[] = {\n")
    for utf8, windows, latin1 in signs():
        out.append("    {%s, %s, %s},\n" % (sv(utf8), sv(windows), sv(latin1)))
    out.append("};\n")
    return "".join(out)


# --- RTF code pages ------------------------------------------------------------

def code_pages():
    out = [u.header(GENERATOR, "tools/data/display_rtf_code_pages.txt and Python's cp1256 codec")]
    names = {178: "kRtfArabicOctets", 177: "kRtfHebrewOctets"}
    seen = set()
    for where, cols in tsv_rows("display_rtf_code_pages.txt"):
        charset = int(cols[0])
        if charset not in names or charset in seen or len(cols) != 2:
            fail("%s: bad row" % where)
        seen.add(charset)
        octets = []
        for item in cols[1].split():
            lo, _, hi = item.partition("-")
            octets.extend(range(int(lo, 16), int(hi or lo, 16) + 1))
        if len(octets) != CODE_PAGE_COUNTS[charset] or sorted(set(octets)) != octets:
            fail("%s: %d sorted octets expected" % (where, CODE_PAGE_COUNTS[charset]))
        out.append("inline constexpr RtfCodePageOctet %s[] = {\n" % names[charset])
        for o in octets:
            out.append("    {0x%02X, 0x%04X},\n" % (o, ord(bytes([o]).decode("cp1256"))))
        out.append("};\n")
    if seen != set(names):
        fail("display_rtf_code_pages.txt: rows for 177 and 178 expected")
    return "".join(out)


# --- fixed-field layouts ----------------------------------------------------------

def element(token):
    m = re.fullmatch(r"(LDR|008)/(\d\d)(?:-(\d\d))?", token)
    if not m:
        return None
    start = int(m.group(2))
    end = int(m.group(3) or m.group(2))
    if end < start:
        return None
    return ("kLeader" if m.group(1) == "LDR" else "kFixedField"), start, end - start + 1


def layouts():
    order = []
    pieces = {}
    for number, words in u.data_lines("display_fixed_field_layouts.txt"):
        name, tokens = words[0], words[1:]
        where = "display_fixed_field_layouts.txt:%d" % number
        if not re.fullmatch(r"(spaced|compact|highlight|mnemonic)\.[A-Z][0-9]?", name):
            fail("%s: bad layout name %r" % (where, name))
        if name not in pieces:
            order.append(name)
            pieces[name] = []
        line = pieces[name]
        highlight = name.startswith("highlight.")
        label = None
        for token in tokens:
            if token == "EOL":
                if label is not None:
                    fail("%s: a label without its element" % where)
                line.append(("kLineEnd", b"", 0, 0))
            elif token.startswith('"'):
                text = value(token, where)
                if highlight:
                    if label is not None:
                        fail("%s: two labels in a row" % where)
                    label = text
                elif line and line[-1][0] == "kText":
                    line[-1] = ("kText", line[-1][1] + text, 0, 0)
                else:
                    line.append(("kText", text, 0, 0))
            else:
                e = element(token)
                if e is None:
                    fail("%s: bad piece %r" % (where, token))
                kind, start, length = e
                if highlight:
                    if label is None:
                        fail("%s: an element without its label" % where)
                    kind = "kHighlightLeader" if kind == "kLeader" else "kHighlightFixedField"
                    line.append((kind, label, start, length))
                    label = None
                else:
                    line.append((kind, b"", start, length))
    out = [u.header(GENERATOR, "tools/data/display_fixed_field_layouts.txt"),
           "inline constexpr LayoutPiece kLayoutPieces[] = {\n"]
    index = []
    first = 0
    for name in order:
        out.append("    // %s\n" % name)
        for kind, text, start, length in pieces[name]:
            out.append("    {LayoutPieceKind::%s, %s, %d, %d},\n" % (kind, sv(text), start, length))
        index.append((name, first, len(pieces[name])))
        first += len(pieces[name])
    out.append("};\n\ninline constexpr Layout kLayouts[] = {\n")
    for name, first, count in index:
        out.append('    {"%s", %d, %d},\n' % (name, first, count))
    out.append("};\n")
    return "".join(out)


def build():
    return {
        "display_marc8_bytes_data.inc": marc8_bytes(),
        "display_windows_data.inc": windows_tables(),
        "display_rtf_code_pages_data.inc": code_pages(),
        "display_layouts_data.inc": layouts(),
    }


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build, u.unicode_data_installed)
