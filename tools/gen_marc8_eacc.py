#!/usr/bin/env python3
"""Writes the EACC table (three-octet East Asian codes of MARC-8 and their
Unicode characters) as data-only C++.

Source: the MARC-8 to Unicode mapping that Debian's libmarc-charset-perl
carries (/usr/lib/libmarc-charset-perl/Table), dumped by
tools/dump_eacc.pl. Codes outside 212320..707771 are left out, and a
private-use row keeps its private-use character, not the alternative.
"""

import os
import subprocess

from marc8_gen_common import REPO, run, wrap

SOURCE = "/usr/lib/libmarc-charset-perl/Table"
OUTPUTS = ["marc8_eacc_data.h"]
FIRST, LAST = 0x212320, 0x707771


def rows():
    dump = subprocess.run(
        ["perl", os.path.join(REPO, "tools", "dump_eacc.pl")],
        check=True, capture_output=True, text=True).stdout
    for line in dump.splitlines():
        if line.startswith("#"):
            continue
        code, ucs = line.split("\t")[:2]
        code = int(code, 16)
        if FIRST <= code <= LAST:
            yield code, int(ucs, 16)


def generate(_name):
    table = sorted(rows())
    codes = [c for c, _ in table]
    if len(set(codes)) != len(codes):
        raise SystemExit("an EACC code occurs twice")
    # Reverse look-up: one row per character, the smallest code wins.
    reverse = {}
    for code, cp in table:
        reverse.setdefault(cp, code)
    return ('#include "charset/marc8_table_types.h"\n\n'
            "namespace quillmend::charset::marc8_data {\n\n"
            "// Sorted by code.\n"
            "inline constexpr EaccEntry kEacc[] = {\n%s\n};\n\n"
            "// Sorted by character; each character with its smallest code.\n"
            "inline constexpr EaccEntry kEaccByCharacter[] = {\n%s\n};\n\n"
            "}  // namespace quillmend::charset::marc8_data\n"
            % (wrap("{0x%06X, 0x%04X}" % r for r in table),
               wrap("{0x%06X, 0x%04X}" % (c, cp)
                    for cp, c in sorted(reverse.items()))))


if __name__ == "__main__":
    run(OUTPUTS, [SOURCE, "/usr/share/perl5/MARC/Charset/Table.pm"], generate,
        "Debian libmarc-charset-perl's " + SOURCE)
