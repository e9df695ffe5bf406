"""The command line every table generator shares.

  --check-data    exit 0 when the generator's source data is installed
  --out DIR       write the outputs into DIR instead of their committed places
  --target-of N   print the committed (repository-relative) path of output N

With none of these the outputs are written where they are committed.
"""

import argparse
import os
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(generator, outputs, build, check_data):
    """outputs: file name -> committed path; build(): file name -> text;
    check_data(): True when the source data is at hand."""
    parser = argparse.ArgumentParser(description="Writes %s." % ", ".join(outputs))
    parser.add_argument("--check-data", action="store_true",
                        help="exit 0 when the source data is installed")
    parser.add_argument("--out", help="write the outputs into this folder")
    parser.add_argument("--target-of", metavar="NAME",
                        help="print the committed path of output NAME")
    args = parser.parse_args()
    if args.check_data:
        sys.exit(0 if check_data() else 1)
    if args.target_of:
        if args.target_of not in outputs:
            sys.exit("%s: no output named %s" % (generator, args.target_of))
        print(outputs[args.target_of])
        return
    if not check_data():
        sys.exit("%s: source data not installed" % generator)
    for name, text in build().items():
        path = (os.path.join(args.out, name) if args.out
                else os.path.join(REPO, outputs[name]))
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
