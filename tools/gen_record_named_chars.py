#!/usr/bin/env python3
"""Writes the named special-character members of the record object.

Source: our table tools/data/named_chars.txt (the character object's named
characters). Each record member Marc<Name> answers the character in the
record's output encoding: the character object's Utf8<Name> in UTF-8 mode,
else its MARC-8 form (Marc8<Name>, given the output set when the form depends
on it). The directional marks have no MARC-8 form and answer "" outside
UTF-8. Outputs: the member declarations, for the class body, and their
definitions.
"""

import chartable_util as u

GENERATOR = "gen_record_named_chars.py"
OUTPUTS = {
    "record_named_chars_decl.inc": "src/marc/generated/record_named_chars_decl.inc",
    "record_named_chars_def.inc": "src/marc/generated/record_named_chars_def.inc",
}
SOURCE = "tools/data/named_chars.txt"

# Characters of the table that belong to the character-set conversion, not
# to the record's special characters.
# ZeroWidthJoiner and ZeroWidthNonJoiner are the UTF-8-only twins of
# JoinerZeroWidth and NonJoinerZeroWidth.
NOT_RECORD_MEMBERS = {"SpacingUnderscore", "CircumflexBelow", "TildeBelow", "SLong",
                      "DoubleWidthLigature", "DoubleWidthTilde", "ZeroWidthJoiner",
                      "ZeroWidthNonJoiner"}
# Record names that differ from the character object's.
RECORD_NAME = {"TvyerdiZnak": "TverdiiZnak"}
DIRECTIONAL = {"RightToLeftMarker", "LeftToRightMarker", "LeftToRightEmbedding",
               "RightToLeftEmbedding", "PopDirectionalFormatting", "LeftToRightOverride",
               "RightToLeftOverride"}
COUNTS = {"fixed": 58, "by_set": 38, "directional": 7}


def read_entries():
    entries = []
    for _, words in u.data_lines("named_chars.txt"):
        name, marc8, options = words[0], words[2], words[3:]
        if name in NOT_RECORD_MEMBERS:
            continue
        by_set = marc8.startswith("ESC:") or any(o[:2] in ("V=", "O=") for o in options)
        if name in DIRECTIONAL:
            kind = "directional"
        elif by_set:
            kind = "by_set"
        elif marc8 != "-":
            kind = "fixed"
        else:
            raise SystemExit("%s: no record member for %s" % (GENERATOR, name))
        entries.append({"name": name, "record": RECORD_NAME.get(name, name), "kind": kind})
    return entries


def definition(entry):
    name, kind = entry["name"], entry["kind"]
    utf8 = "charset::Utf8CharClass::Utf8%s()" % name
    if kind == "directional":
        other = "std::string()"
    elif kind == "by_set":
        other = "charset::Utf8CharClass::Marc8%s(charset_out_)" % name
    else:
        other = "charset::Utf8CharClass::Marc8%s()" % name
    return ("std::string Utf8MarcRecordClass::Marc%s() const {\n"
            "  return utf8_mode_ ? %s : %s;\n}\n" % (entry["record"], utf8, other))


def build():
    entries = read_entries()
    counts = {k: sum(1 for e in entries if e["kind"] == k) for k in COUNTS}
    if counts != COUNTS:
        raise SystemExit("%s: member counts %s, expected %s" % (GENERATOR, counts, COUNTS))
    decl = [u.header(GENERATOR, SOURCE),
            "// Members of Utf8MarcRecordClass, inside its class body: each named\n"
            "// character in the record's output encoding.\n"]
    defs = [u.header(GENERATOR, SOURCE)]
    for entry in entries:
        decl.append("std::string Marc%s() const;\n" % entry["record"])
        defs.append(definition(entry))
    return {"record_named_chars_decl.inc": "".join(decl),
            "record_named_chars_def.inc": "".join(defs)}


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build, lambda: True)
