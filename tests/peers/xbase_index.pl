#!/usr/bin/perl
# Walks an index with the Perl XBase library and prints its record numbers in key order, one a
# line. Exit 77 when the library is not installed.
#   xbase_index.pl INDEX_FILE
use strict;
use warnings;

eval { require XBase::Index; 1 } or exit 77;
my $file = shift or die "usage: xbase_index.pl INDEX_FILE\n";
my $index = XBase::Index->new($file, 'type' => 'C') or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $recno) = $index->fetch) {
  print "$recno\n";
}
