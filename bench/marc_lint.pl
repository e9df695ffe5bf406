#!/usr/bin/perl
# MARC::Lint over every record of a file, as a cataloguer's lint run makes
# it: MARC::Batch reads the exchange-format records, check_record tests
# each, and every warning is printed, one per line; then a count. The
# comparison figure for bench/validate_lint.sh.
#
#   perl bench/marc_lint.pl FILE
use strict;
use warnings;

use MARC::Batch;
use MARC::Lint;

my $file = shift or die "usage: marc_lint.pl FILE\n";
my $batch = MARC::Batch->new('USMARC', $file);
# Go on past a record MARC::Record cannot decode, as the validator does.
$batch->strict_off();
$batch->warnings_off();
my $lint = MARC::Lint->new;
my ($records, $warnings) = (0, 0);
binmode STDOUT, ':utf8';
while (my $record = $batch->next) {
  ++$records;
  $lint->check_record($record);
  for my $warning ($lint->warnings) {
    print "$warning\n";
    ++$warnings;
  }
}
print "$records records read, $warnings warnings\n";
