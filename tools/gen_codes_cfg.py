#!/usr/bin/env python3
"""Writes codes.cfg, the validator's code file (data/validation/codes.cfg).

Sections:
  [LanguagesByCode]  code=name for every current MARC language code, the
                     name as ISO 639-2 gives it for the bibliographic code;
  [LanguagesByName]  name=code, the other way round: every ISO 639-2 name
                     of a current MARC language (each of the names a "; "
                     separates, and each also without a closing qualifier
                     in parentheses), keyed by its comparison form;
  [InitialArticles]  WORD_CODE=entry for every initial article of
                     tools/data/initial_articles.txt, the word in its
                     comparison form and the language code in upper case;
                     the entry is "D" for a definite article, "I" for an
                     indefinite one and "I*" for one that is also the
                     numeral one;
  [CodedSubfields]   the places (kind, tag, "/", code) whose subfields the
                     validator tests as codes, comma-joined under keys 1,
                     2, ... (each value within the 200 octets read);
  [CodesForCodedSubfields]
                     VALUE=places for every coded value, blanks in the key
                     written "_" and a final full stop left off: relator
                     codes and terms, description conventions, 048
                     performers, subject and genre sources (an entry
                     followed by "^" for a code MARC::Lint lists only as
                     obsolete);
  [Authority4xxW], [Authority7xxW], [Bibliographic7xx7]
                     the codes of each byte of the control subfields;
  [SubfieldHCodes], [SubfieldHIsMediumIn]
                     the AACR2 general material designations with their
                     variants, and the tags whose $h holds one;
  [LccnPrefix]       the defined LCCN prefixes, keyed by the record kind
                     (B, A) and the prefix with each blank written "B", in
                     every padding a number may carry it with: as written,
                     filled to three characters (the older numbers) and to
                     two (the ten-digit ones).

Sources:
  MARC::Lint (Debian libmarc-lint-perl): the current MARC language codes;
  iso-codes (Debian): ISO 639-2 language names;
  tools/data/lccn_prefixes.txt: the LCCN prefixes;
  tools/data/initial_articles.txt: the initial articles;
  MARC::Lint: the subject and genre source codes;
  tools/data/coded_subfield_places.txt, marc_relators.tsv,
  description_conventions.tsv, marc_performers_048.tsv, gmd_terms.txt,
  control_subfield_bytes.txt: the places, codes and terms of the coded
  subfields, the control-subfield bytes and the $h terms.

The comparison form of a name or word is the validator's: letters in upper
case without their diacritics (a few special letters spelt out as the
character object spells them), the apostrophe and square brackets dropped,
any other character that is no letter or digit a blank, blanks squeezed and
trimmed. The validator's tests check that its own form of every key is the
key.

Usage:
  gen_codes_cfg.py                 write the output into the repository
  gen_codes_cfg.py --out DIR       write the output into DIR
  gen_codes_cfg.py --check-data    exit 0 when the source data is installed
  gen_codes_cfg.py --target-of N   print the committed path of output N
"""

import json
import os
import re
import sys
import unicodedata

import generator_cli

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CODE_DATA = "/usr/share/perl5/MARC/Lint/CodeData.pm"
ISO_639_2 = "/usr/share/iso-codes/json/iso_639-2.json"
LCCN_PREFIXES = os.path.join(ROOT, "tools", "data", "lccn_prefixes.txt")
INITIAL_ARTICLES = os.path.join(ROOT, "tools", "data", "initial_articles.txt")
DATA = os.path.join(ROOT, "tools", "data")
OUTPUT = "codes.cfg"
PLACE = re.compile(r"[AB][0-9]{3}/[0-9a-z]")


def fail(message):
    sys.stderr.write("gen_codes_cfg: " + message + "\n")
    sys.exit(1)


def current_language_codes():
    with open(CODE_DATA, encoding="latin-1") as f:
        text = f.read()
    m = re.search(r'^%LanguageCodes = map \{\(\$_, 1\)\} \(split "\\t", \("(.*)"\)\);', text, re.M)
    if not m:
        fail("no %LanguageCodes in " + CODE_DATA)
    # The blank code of 008/35-37 names no language.
    return [c for c in m.group(1).split("\t") if c.strip()]


def language_names():
    with open(ISO_639_2, encoding="utf-8") as f:
        entries = json.load(f)["639-2"]
    return {e.get("bibliographic", e["alpha_3"]): e["name"] for e in entries}


# Letters that lose no diacritic but are spelt out in the comparison form.
SPELT_OUT = {"ß": "SS", "æ": "AE", "Æ": "AE", "ð": "D", "Ð": "D", "ø": "O", "Ø": "O", "þ": "TH",
             "Þ": "TH", "œ": "OE", "Œ": "OE", "ł": "L", "Ł": "L", "đ": "D", "Đ": "D", "ı": "I"}


def comparison_form(text):
    out = []
    for ch in text:
        if ch in SPELT_OUT:
            out.append(SPELT_OUT[ch])
            continue
        base = unicodedata.normalize("NFD", ch)[0]
        if base in "'[]":
            continue
        if base.isascii() and base.isalnum():
            out.append(base.upper())
        elif not base.isascii() and unicodedata.category(base).startswith("L"):
            fail("no comparison form for %r" % ch)
        else:
            out.append(" ")
    return " ".join("".join(out).split())


def languages_by_name():
    names = language_names()
    full = {}
    shortened = {}
    for code in current_language_codes():
        for name in names[code].split("; "):
            key = comparison_form(name)
            if full.get(key, code) != code:
                fail("the name %s stands for %s and %s" % (key, full[key], code))
            full[key] = code
            short = re.sub(r"\s*\([^()]*\)$", "", name)
            if short != name:
                shortened.setdefault(comparison_form(short), set()).add(code)
    # A name without its qualifier counts only where it names one language
    # and no full name is the same.
    for key, codes in shortened.items():
        if key not in full and len(codes) == 1:
            full[key] = codes.pop()
    return ["%s=%s" % (key, full[key]) for key in sorted(full)]


ARTICLE_KINDS = {"=": "D", "+": "I", "*": "I*"}


def initial_article_lines():
    codes = set(current_language_codes())
    entries = {}
    with open(INITIAL_ARTICLES, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            where = "%s:%d" % (INITIAL_ARTICLES, number)
            parts = line.split()
            code = parts[0]
            if code not in codes:
                fail("%s: %s is no current MARC language code" % (where, code))
            for item in parts[1:]:
                if len(item) < 2 or item[0] not in ARTICLE_KINDS:
                    fail("%s: %r wants a mark (=, + or *) and a word" % (where, item))
                key = comparison_form(item[1:]) + "_" + code.upper()
                if " " in key or key.startswith("_"):
                    fail("%s: %r is not one word" % (where, item))
                if key in entries:
                    fail("%s: %s given twice" % (where, key))
                entries[key] = ARTICLE_KINDS[item[0]]
    return ["%s=%s" % (key, entries[key]) for key in sorted(entries)]


def languages_by_code():
    names = language_names()
    lines = []
    for code in current_language_codes():
        if code not in names:
            fail("no ISO 639-2 name for MARC language code " + code)
        lines.append("%s=%s" % (code, names[code]))
    return lines


def lccn_prefix_lines():
    lines = []
    seen = set()
    with open(LCCN_PREFIXES, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) != 3 or parts[0] not in ("A", "B") or not re.fullmatch(r"[a-z]{1,3}", parts[1]):
                fail("%s:%d: want a kind, a prefix of one to three letters and its name" % (LCCN_PREFIXES, number))
            kind, prefix, name = parts
            for width in (len(prefix), 3, 2):
                if width < len(prefix):
                    continue
                key = kind + (prefix + " " * (width - len(prefix))).replace(" ", "B")
                if key in seen:
                    continue
                seen.add(key)
                lines.append("%s=%s" % (key, name))
    return lines


def data_rows(name, columns):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != columns or not all(c.strip() == c and c for c in cols):
                fail("%s:%d: want %d tab-separated columns" % (name, number, columns))
            yield number, cols


def lint_sources(name):
    with open(CODE_DATA, encoding="latin-1") as f:
        text = f.read()
    m = re.search(r'^%' + name + r' = map \{\(\$_, 1\)\} \(split "\\t", \("(.*)"\)\);', text, re.M)
    if not m:
        fail("no %%%s in %s" % (name, CODE_DATA))
    return [c for c in m.group(1).split("\t") if c]


def coded_subfield_places():
    lists = {}
    every = []
    for number, (name, places) in data_rows("coded_subfield_places.txt", 2):
        for place in places.split(" "):
            if not PLACE.fullmatch(place):
                fail("coded_subfield_places.txt:%d: bad place %r" % (number, place))
            if place in every:
                fail("coded_subfield_places.txt:%d: %s given twice" % (number, place))
            every.append(place)
            lists.setdefault(name, []).append(place)
    return lists, every


def coded_subfields_lines(every):
    lines = []
    value = ""
    for place in every:
        if len(value) + 1 + len(place) > 199:
            lines.append(value)
            value = ""
        value = place if not value else value + "," + place
    if value:
        lines.append(value)
    return ["%d=%s" % (n, v) for n, v in enumerate(lines, 1)]


def codes_for_coded_subfields(lists):
    entries = {}  # key folded to upper case -> (key, [entries])

    def add(value, places, obsolete=False):
        key = value.rstrip(".").replace(" ", "_")
        if not key or any(c in key for c in "=[];") or key != key.strip():
            fail("value %r cannot be a key" % value)
        mark = "^" if obsolete else ""
        slot = entries.setdefault(key.upper(), (key, []))
        for place in places:
            if place + mark not in slot[1]:
                slot[1].append(place + mark)

    for _, (code, term) in data_rows("marc_relators.tsv", 2):
        add(code, lists["relators"])
        add(term, lists["relator-terms"])
    for _, (code, _name) in data_rows("description_conventions.tsv", 2):
        add(code, lists["conventions"])
    for _, (code, _name) in data_rows("marc_performers_048.tsv", 2):
        add(code, lists["performers"])
    for source_list, obsolete_list, places in (("Sources600_651", "ObsoleteSources600_651", "subject-sources"),
                                               ("Sources655", "ObsoleteSources655", "genre-sources")):
        current = lint_sources(source_list)
        for code in current:
            add(code, lists[places])
        for code in lint_sources(obsolete_list):
            if code not in current:
                add(code, lists[places], obsolete=True)
    lines = []
    for folded in sorted(entries):
        key, places = entries[folded]
        value = " ".join(places)
        if len(value) >= 1000:
            fail("the entries of %s pass the 1,000 octets read" % key)
        lines.append("%s=%s" % (key, value))
    return lines


def control_subfield_sections():
    sections = {}
    for number, (section, byte, codes) in data_rows("control_subfield_bytes.txt", 3):
        if section not in ("Authority4xxW", "Authority7xxW", "Bibliographic7xx7") or not byte.isdigit():
            fail("control_subfield_bytes.txt:%d: unknown section or byte" % number)
        sections.setdefault(section, []).append("%s=%s" % (byte, codes))
    return [(name, sections[name]) for name in ("Authority4xxW", "Authority7xxW", "Bibliographic7xx7")]


def subfield_h_sections():
    terms = []
    tags = []
    with open(os.path.join(DATA, "gmd_terms.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("tags\t"):
                tags = line.split("\t", 1)[1].split(" ")
            else:
                terms.append(line)
    return [("SubfieldHCodes", ["%d=%s" % (n, t) for n, t in enumerate(terms, 1)]),
            ("SubfieldHIsMediumIn", ["%d=%s" % (n, t) for n, t in enumerate(tags, 1)])]


def build():
    text = "; Generated by tools/gen_codes_cfg.py from MARC::Lint, iso-codes ISO 639-2, " \
           "tools/data/lccn_prefixes.txt, tools/data/initial_articles.txt and the coded-subfield " \
           "data of tools/data; do not edit.\n"
    lists, every = coded_subfield_places()
    sections = (("LanguagesByCode", languages_by_code()), ("LanguagesByName", languages_by_name()),
                ("LccnPrefix", lccn_prefix_lines()), ("InitialArticles", initial_article_lines()),
                ("CodedSubfields", coded_subfields_lines(every)),
                ("CodesForCodedSubfields", codes_for_coded_subfields(lists))) + \
        tuple(control_subfield_sections()) + tuple(subfield_h_sections())
    for section, lines in sections:
        text += "[%s]\n" % section
        text += "".join(line + "\n" for line in lines)
    return {OUTPUT: text}


def main():
    generator_cli.run(os.path.basename(__file__), {OUTPUT: "data/validation/" + OUTPUT}, build,
                      lambda: all(os.path.isfile(p) for p in (CODE_DATA, ISO_639_2)))


if __name__ == "__main__":
    main()
