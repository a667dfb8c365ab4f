#!/usr/bin/perl
# Walks a FoxPro (.IDX, .CDX) or dBASE IV (.MDX) index with the Perl XBase library and prints its
# record numbers in stored order, one a line. Exit 77 when the library is not installed.
#   xbase_tag_index.pl INDEX_FILE [TAG]
# The library reads a compact .IDX only through its compound-index reader, told that it is
# already inside a tag so that it does not look for a tag directory. Keys are read as text (type
# C): only the order is compared, and decoding date keys would need a date module. The record
# numbers printed are those the index stores, from 1.
use strict;
use warnings;

eval { require XBase::Index; 1 } or exit 77;
my ($file, $tag) = @ARGV;
die "usage: xbase_tag_index.pl INDEX_FILE [TAG]\n" unless defined $file;

my $index;
if ($file =~ /\.idx$/i) {
  open(my $fh, '<:raw', $file) or die "$file: $!\n";
  read($fh, my $head, 16) == 16 or die "$file: header cut short\n";
  close $fh;
  if (ord(substr($head, 14, 1)) & 0x20) {
    $index = bless { 'tag' => 'IDX' }, 'XBase::cdx';
    $index->open('name' => $file) or die XBase::Index->errstr;
  } else {
    $index = XBase::Index->new($file, 'type' => 'C') or die XBase::Index->errstr;
  }
} else {
  my @opts = ('type' => 'C');
  push @opts, ('tag' => $tag) if defined $tag && $tag ne '';
  $index = XBase::Index->new($file, @opts) or die XBase::Index->errstr;
}
$index->prepare_select or die $index->errstr;
while (my ($key, $recno) = $index->fetch) {
  print "$recno\n";
}
