#!/usr/bin/env python3
"""Checks the include rule of src/validation's folders.

    tools/validation_includes.py [--root DIR]   (default: the repository)

The validator's folders stand in an order (FOLDERS). A file of one of them
includes, of the validator's own headers, only the class header
(validation/orvik_class_utf8.h), the generated tables (validation/generated/)
and the headers of its own folder and of the folders listed before it.
Every include that breaks the rule is listed; the exit status is 1 then.
"""
import argparse
import os
import re
import sys

FOLDERS = ["setup", "driver", "special", "checks", "authority", "conversion"]
ALWAYS = re.compile(r'^validation/(orvik_class_utf8\.h|generated/[^/]+\.h)$')
INCLUDE = re.compile(r'^\s*#\s*include\s+"(validation/[^"]+)"', re.M)


def faults(root):
    base = os.path.join(root, "src", "validation")
    found = []
    for dirpath, _, names in os.walk(base):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, base)
            parts = rel.split(os.sep)
            if parts[0] == "generated":
                continue
            own = FOLDERS.index(parts[0]) if len(parts) > 1 and parts[0] in FOLDERS else None
            if len(parts) > 1 and own is None:
                found.append(f"src/validation/{rel}: lies in no folder of the validator's order")
                continue
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                if ALWAYS.match(header):
                    continue
                hparts = header.split("/")
                folder = hparts[1] if len(hparts) == 3 else None
                if own is None:
                    # The class header takes the two plain-struct headers its members name.
                    ok = rel == "orvik_class_utf8.h" and header in (
                        "validation/driver/rule_model.h", "validation/setup/tag_table.h")
                else:
                    ok = folder in FOLDERS and FOLDERS.index(folder) <= own
                if not ok:
                    found.append(f"src/validation/{rel}: includes {header}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    found = faults(args.root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
