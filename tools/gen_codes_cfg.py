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
  [LccnPrefix]       the defined LCCN prefixes, keyed by the record kind
                     (B, A) and the prefix with each blank written "B", in
                     every padding a number may carry it with: as written,
                     filled to three characters (the older numbers) and to
                     two (the ten-digit ones).

Sources:
  MARC::Lint (Debian libmarc-lint-perl): the current MARC language codes;
  iso-codes (Debian): ISO 639-2 language names;
  tools/data/lccn_prefixes.txt: the LCCN prefixes;
  tools/data/initial_articles.txt: the initial articles.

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
OUTPUT = "codes.cfg"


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


def build():
    text = "; Generated by tools/gen_codes_cfg.py from MARC::Lint, iso-codes ISO 639-2, " \
           "tools/data/lccn_prefixes.txt, tools/data/initial_articles.txt; do not edit.\n"
    sections = (("LanguagesByCode", languages_by_code()), ("LanguagesByName", languages_by_name()),
                ("LccnPrefix", lccn_prefix_lines()), ("InitialArticles", initial_article_lines()))
    for section, lines in sections:
        text += "[%s]\n" % section
        text += "".join(line + "\n" for line in lines)
    return {OUTPUT: text}


def main():
    generator_cli.run(os.path.basename(__file__), {OUTPUT: "data/validation/" + OUTPUT}, build,
                      lambda: all(os.path.isfile(p) for p in (CODE_DATA, ISO_639_2)))


if __name__ == "__main__":
    main()
