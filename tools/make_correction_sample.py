#!/usr/bin/env python3
"""Writes the sample file of the correction engine's benchmark.

The records are those of make_marc_sample.py, all in UTF-8 (the engine works
in one character set), and one record in ten holds the subject heading the
benchmark corrects, $aCats$xBehavior in a 650, sometimes followed by a
further subdivision. The output is the same for the same arguments.

    make_correction_sample.py [--records N] [--seed S] OUT
"""

import argparse
import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_marc_sample  # noqa: E402

SF = make_marc_sample.SF
HEADING = f" 0{SF}aCats{SF}xBehavior"
AFTER = ["", "", f"{SF}vJuvenile literature", f"{SF}zFrance", f"{SF}xResearch"]


def encode(maker, number, with_heading):
    leader_tail, enc, desc, fields = maker.record(number)
    if with_heading:
        # Before the first 650 (or the end), as cataloguers order them.
        at = next((i for i, (tag, _) in enumerate(fields) if tag >= "650"), len(fields))
        fields.insert(at, ("650", HEADING + maker.pick(AFTER) + "."))
    return make_marc_sample.exchange_record(number, leader_tail, enc, desc, fields,
                                            lambda s: unicodedata.normalize("NFC", s).encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", help="file to write")
    parser.add_argument("--records", type=int, default=100000, help="number of records (100000)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the pseudo-random choices (1)")
    args = parser.parse_args()
    maker = make_marc_sample.Maker(args.seed)
    total = 0
    with open(args.out, "wb") as out:
        for n in range(1, args.records + 1):
            record = encode(maker, n, n % 10 == 0)
            total += len(record)
            out.write(record)
    print(f"{args.records} records, {total} bytes, in {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
