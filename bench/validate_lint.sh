#!/usr/bin/env bash
# Whole-process timing of the validator against MARC::Lint, in paired runs
# (A B A B ...), with the ratio A/B of the processor time (user and system)
# of each pair and their median, against bench/marc_lint.pl (MARC::Batch and
# MARC::Lint's check_record) on the same sample file:
# - lint: `qm_validate --switches lint` (the tag, indicator, subfield and
#   fixed-field tests over the generated tables); goal: at most 0.1, ten
#   times MARC::Lint's records per second or more;
# - full: `qm_validate` with its full configuration (every test a missing
#   ORVIK.INI switches on); goal: at most 0.2, five times MARC::Lint's.
# Both run on one processor, one after the other; QM_BENCH_CPU=N keeps
# every run on processor N.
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
paired_runs "full" "$tool $sample" "perl bench/marc_lint.pl $sample"
