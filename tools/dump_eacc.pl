#!/usr/bin/perl
# Dumps the EACC rows of Debian's libmarc-charset-perl table as TSV:
# EACC code (six hex digits), ucs, alt. Rows sorted by EACC code.
use strict;
use warnings;
use MARC::Charset::Table;
use MARC::Charset::Constants qw(CJK);
use Storable qw(thaw);

my $table = MARC::Charset::Table->new();
my $db = $table->db();
my @rows;
while (my ($key, $frozen) = each %$db) {
    next unless $key =~ /^\Q${\CJK}\E:(...)$/s;
    my $code = thaw($frozen);
    next unless $code->charset_name() eq 'CJK';
    push @rows, [uc($code->marc()), uc($code->ucs() // ''), uc($code->alt() // '')];
}
print "# eacc\tucs\talt\n";
print join("\t", @$_), "\n" for sort { $a->[0] cmp $b->[0] } @rows;
