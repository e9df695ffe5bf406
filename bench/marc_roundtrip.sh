#!/usr/bin/env bash
# Whole-process timing of load + write against other software, in paired
# runs (A B A B ...), with the ratio A/B of the processor time (user and
# system) of each pair and their median: the round-trip tool
# (tools/marc_roundtrip: each record of the sample file loaded in its own
# set and written back) against `yaz-marcdump -i marc -o marc` on the same
# file. Goal: at most 0.5. Both run on one processor, one after the other;
# QM_BENCH_CPU=N keeps every run on processor N.
#
#   bench/marc_roundtrip.sh [RUNS]   (default 7)
#
# Needs the default build with the targets marc_roundtrip and marc_sample,
# and the Debian package yaz.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build/default
tool=$build/tools/marc_roundtrip/marc_roundtrip
sample=${QM_MARC_SAMPLE:-$build/bench/marc_sample.mrc}
for need in "$tool" "$sample" /usr/bin/yaz-marcdump; do
  [ -e "$need" ] || { echo "marc_roundtrip.sh: $need is missing" >&2; exit 1; }
done
. bench/paired_runs.sh

paired_runs "load + write" "$tool $sample" "yaz-marcdump -i marc -o marc $sample"
