#!/usr/bin/env bash
# Whole-process timing of the validator's lint against MARC::Lint, in paired
# runs (A B A B ...), with the ratio A/B of the processor time (user and
# system) of each pair and their median: `qm_validate --switches lint` (the
# tag, indicator, subfield and fixed-field tests over the generated tables)
# against bench/marc_lint.pl (MARC::Batch and MARC::Lint's check_record) on
# the same sample file. Goal: at most 0.1, that is ten times MARC::Lint's
# records per second or more. Both run on one processor, one after the
# other; QM_BENCH_CPU=N keeps every run on processor N.
#
#   bench/validate_lint.sh [RUNS]   (default 7)
#
# Needs the default build with the targets qm_validate and marc_sample, and
# the Debian package libmarc-lint-perl.
# Not -e: both commands exit non-zero when they find faults, as they do on
# the sample.
set -u
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build/default
tool=$build/tools/validate/qm_validate
sample=${QM_MARC_SAMPLE:-$build/bench/marc_sample.mrc}
for need in "$tool" "$sample" /usr/share/perl5/MARC/Lint.pm; do
  [ -e "$need" ] || { echo "validate_lint.sh: $need is missing" >&2; exit 1; }
done
. bench/paired_runs.sh

paired_runs "lint" "$tool --switches lint $sample" "perl bench/marc_lint.pl $sample"
