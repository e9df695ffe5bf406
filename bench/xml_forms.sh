#!/usr/bin/env bash
# Whole-process timings of the XML forms against other software, in paired
# runs (A B A B ...), with the ratio A/B of the processor time (user and
# system) of each pair and their median:
#   MARCXML: tools/marc_xml against `yaz-marcdump -o marcxml` on the sample
#            file (goal: at most 0.5);
#   MARCXML in: tools/marc_roundtrip on the sample written as MARCXML (one
#            collection, UTF-8, by `yaz-marcdump -f MARC-8 -t UTF-8 -o
#            marcxml`) against `yaz-marcdump -i marcxml -o marc` on the same
#            file (goal: at most 0.5);
#   MODS:    tools/marc_xml --form 1 against `xsltproc --nonet` with the
#            MARCXML-to-MODS stylesheet of libyaz-dev on the MARCXML of the
#            first records of the sample (goal: at most 0.1; indicative,
#            the stylesheet writes an older MODS).
# The records are held in their own set (--own-set), as the round-trip
# tool holds them: a MARC-8 record is converted as its form is written.
#
#   bench/xml_forms.sh [RUNS]   (default 7)
#
# Needs the default build with the targets marc_xml, marc_roundtrip and
# marc_sample, and the Debian packages yaz, libyaz-dev and xsltproc.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build/default
tool=$build/tools/marc_xml/marc_xml
roundtrip=$build/tools/marc_roundtrip/marc_roundtrip
sample=${QM_MARC_SAMPLE:-$build/bench/marc_sample.mrc}
stylesheet=/usr/share/yaz/etc/MARC21slim2MODS.xsl
for need in "$tool" "$roundtrip" "$sample" "$stylesheet" /usr/bin/yaz-marcdump /usr/bin/xsltproc; do
  [ -e "$need" ] || { echo "xml_forms.sh: $need is missing" >&2; exit 1; }
done
. bench/paired_runs.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

paired_runs "MARCXML" "$tool --own-set $sample" "yaz-marcdump -o marcxml $sample"

yaz-marcdump -f MARC-8 -t UTF-8 -o marcxml "$sample" >"$work/sample.xml"
paired_runs "MARCXML in" "$roundtrip $work/sample.xml" "yaz-marcdump -i marcxml -o marc $work/sample.xml"

# The MODS comparison on the first 5,000 records: the stylesheet holds the
# whole collection in memory.
head_sample=$work/head.mrc
python3 - "$sample" "$head_sample" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
out, at = [], 0
for _ in range(5000):
    end = data.find(b"\x1d", at)
    if end < 0:
        break
    out.append(data[at:end + 1])
    at = end + 1
open(sys.argv[2], "wb").write(b"".join(out))
PY
# The stylesheet's input: the MARCXML of those records in one collection,
# in UTF-8 (yaz-marcdump leaves MARC-8 records in MARC-8).
"$tool" --own-set "$head_sample" 2>/dev/null | python3 -c '
import re, sys
records = re.findall(rb"<marc:record>.*?</marc:record>", sys.stdin.buffer.read(), re.S)
sys.stdout.buffer.write(b"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        b"<marc:collection xmlns:marc=\"http://www.loc.gov/MARC21/slim\">"
                        + b"".join(records) + b"</marc:collection>\n")
' >"$work/head.xml"
paired_runs "MODS" "$tool --own-set --form 1 $head_sample" "xsltproc --nonet $stylesheet $work/head.xml"
