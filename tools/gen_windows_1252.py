#!/usr/bin/env python3
"""Writes the Windows-1252 octets 0x80 to 0x9F as Unicode code points.

From 0xA0 on Windows-1252 is Latin-1, the code point the octet's own value;
below 0x80 it is ASCII. The 32 octets between come from Python's cp1252
codec into src/charset/generated/windows_1252_data.inc, 0 for the five
octets the code page leaves undefined.

Usage:
  gen_windows_1252.py                 write the output into the repository
  gen_windows_1252.py --out DIR       write the output into DIR
  gen_windows_1252.py --check-data    exit 0 when the source data is present
  gen_windows_1252.py --target-of N   print the committed path of output N
"""

import codecs

import chartable_util as util

GENERATOR = "gen_windows_1252.py"
OUTPUT_NAME = "windows_1252_data.inc"
OUTPUT_REL = "src/charset/generated/" + OUTPUT_NAME


def check_data():
    try:
        codecs.lookup("cp1252")
        return True
    except LookupError:
        return False


def build():
    rows = []
    for octet in range(0x80, 0xA0):
        try:
            cp = ord(bytes([octet]).decode("cp1252"))
        except UnicodeDecodeError:
            cp = 0
        rows.append("    0x%04X,  // %02X" % (cp, octet))
    text = (util.header(GENERATOR, "Python's cp1252 codec")
            + "// The code point of each Windows-1252 octet from 0x80 to 0x9F; 0 where none.\n"
            + "inline constexpr char32_t kWindows1252High[32] = {\n"
            + "\n".join(rows) + "\n};\n")
    return {OUTPUT_NAME: text}


if __name__ == "__main__":
    util.main(GENERATOR, {OUTPUT_NAME: OUTPUT_REL}, build, check_data)
