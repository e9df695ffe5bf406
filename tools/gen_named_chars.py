#!/usr/bin/env python3
"""Writes the named special-character members of the character object.

Source: our table tools/data/named_chars.txt. Each name gives a member
Utf8<Name> (the character's UTF-8 octets) and, unless it is UTF-8 only, a
member Marc8<Name> (its MARC-8 form). Outputs: the member declarations, for
the class body, and their one-line definitions.
"""

import unicodedata

import chartable_util as u

GENERATOR = "gen_named_chars.py"
OUTPUTS = {
    "named_chars_decl.inc": "src/charset/generated/named_chars_decl.inc",
    "named_chars_def.inc": "src/charset/generated/named_chars_def.inc",
}
SOURCE = "tools/data/named_chars.txt"
COUNTS = {"utf8": 111, "marc8": 59, "marc8_by_set": 38}


def read_names():
    names = []
    for number, words in u.data_lines("named_chars.txt"):
        entry = {"name": words[0], "cp": int(words[1], 16), "marc8": words[2],
                 "V": None, "O": None, "utf8_first": False}
        for option in words[3:]:
            if option == "utf8-first":
                entry["utf8_first"] = True
            elif option[:2] in ("V=", "O="):
                entry[option[0]] = int(option[2:], 16)
            else:
                raise SystemExit("named_chars.txt:%d: bad option %s" % (number, option))
        names.append(entry)
    return names


def members(entry):
    """(declaration, definition) of each member of one name, in order."""
    name, cp = entry["name"], entry["cp"]
    utf8 = ("static std::string Utf8%s();" % name,
            "std::string Utf8CharClass::Utf8%s() { return %s; }\n"
            % (name, u.c_octets(u.utf8(cp))))
    result = [utf8]
    marc8 = entry["marc8"]
    if marc8 != "-":
        by_set = marc8.startswith("ESC:") or entry["V"] is not None or entry["O"] is not None
        if by_set:
            if marc8.startswith("ESC:"):
                _, final, octet = marc8.split(":")
                forms = "0x%s, 0x%s" % (octet, final)
            else:
                forms = "0x%s, 0" % marc8
            forms += ", 0x%02X, 0x%02X" % (entry["V"] or 0, entry["O"] or 0)
            result.append((
                "static std::string Marc8%s(std::string_view character_set);" % name,
                "std::string Utf8CharClass::Marc8%s(std::string_view character_set) {\n"
                "  return Marc8ForSet(character_set, {%s});\n}\n" % (name, forms)))
        else:
            result.append(("static std::string Marc8%s();" % name,
                           "std::string Utf8CharClass::Marc8%s() { return %s; }\n"
                           % (name, u.c_octets(bytes([int(marc8, 16)])))))
        if not entry["utf8_first"]:
            result.reverse()
    return result


def build():
    names = read_names()
    counts = {"utf8": len(names),
              "marc8": sum(1 for e in names if e["marc8"] != "-" and not (
                  e["marc8"].startswith("ESC:") or e["V"] or e["O"])),
              "marc8_by_set": sum(1 for e in names if e["marc8"].startswith("ESC:") or e["V"] or e["O"])}
    if counts != COUNTS:
        raise SystemExit("%s: member counts %s, expected %s" % (GENERATOR, counts, COUNTS))
    decl = [u.header(GENERATOR, SOURCE),
            "// Members of Utf8CharClass, inside its class body. Utf8<Name>: the\n"
            "// character's UTF-8 octets. Marc8<Name>: its MARC-8 octet; with a\n"
            "// character-set code, the octet of the single-byte sets \"V\" and \"O\" or,\n"
            "// for every other code, the standard form (Marc8ForSet, named_chars.cpp).\n"]
    defs = [u.header(GENERATOR, SOURCE)]
    for entry in names:
        decl.append("\n// U+%04X %s\n" % (entry["cp"], unicodedata.ucd_3_2_0.name(chr(entry["cp"]))))
        for declaration, definition in members(entry):
            decl.append(declaration + "\n")
            defs.append(definition)
    return {"named_chars_decl.inc": "".join(decl), "named_chars_def.inc": "".join(defs)}


if __name__ == "__main__":
    u.main(GENERATOR, OUTPUTS, build, lambda: True)
