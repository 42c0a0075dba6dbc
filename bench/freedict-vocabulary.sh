#!/usr/bin/env bash
# Turns Debian's English-Czech FreeDict dictionary round into a real Czech
# vocabulary for vokarel-tool import: one tab-separated UTF-8 line per Czech
# headword, followed by its English meanings. Headwords and meanings that
# Windows-1250 cannot hold are left out, as import would refuse them.
#
#   apt-get install dict-freedict-eng-ces
#   bench/freedict-vocabulary.sh freedict.tsv
#   vokarel-tool import freedict.tsv freedict.dct
#
# The data is FreeDict's (GPL); keep it out of the repository.
set -euo pipefail

out=${1:?usage: $0 output.tsv [dictd folder]}
dir=${2:-/usr/share/dictd}
index=$dir/freedict-eng-ces.index
data=$dir/freedict-eng-ces.dict.dz
if [ ! -r "$index" ] || [ ! -r "$data" ]; then
  echo "$0: $index not found; install it with: apt-get install dict-freedict-eng-ces" >&2
  exit 1
fi

# Written beside the output and renamed, so a failed run leaves no half file.
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT

gzip -dc "$data" | perl -CO -MEncode -e '
  use strict;
  use warnings;
  my ($index) = @ARGV;
  binmode STDIN;
  my $bytes = do { local $/; <STDIN> };  # offsets count bytes
  # dictd numbers: base 64, most significant digit first.
  my %digit;
  my @alphabet = ("A".."Z", "a".."z", "0".."9", "+", "/");
  @digit{@alphabet} = 0 .. 63;
  sub number { my $n = 0; $n = $n * 64 + $digit{$_} for split //, shift; return $n; }
  sub storable { my $s = shift; return eval { Encode::encode("cp1250", $s, Encode::FB_CROAK); 1 }; }
  sub escaped { my $s = shift; $s =~ s/\\/\\\\/g; $s =~ s/\t/\\t/g; return $s; }

  open(my $in, "<:encoding(UTF-8)", $index) or die "$index: $!\n";
  my (%meanings, @order);
  while (my $line = <$in>) {
    chomp $line;
    my ($word, $offset, $length) = split /\t/, $line;
    next if !defined $length || $word =~ /^00database/;
    my $entry = Encode::decode("UTF-8", substr($bytes, number($offset), number($length)));
    my ($english, @rest) = split /\n/, $entry;
    next if !defined $english;
    $english =~ s/\s*<[^>]*>\s*$//;           # part of speech
    $english =~ s/^\s+|\s+$//g;
    next if $english eq "" || !storable($english);
    for my $czech (@rest) {
      next if $czech =~ /^\s+Note:/;
      $czech =~ s/^\s+|\s+$//g;
      next if $czech eq "" || !storable($czech);
      push @order, $czech if !exists $meanings{$czech};
      push @{$meanings{$czech}}, $english if !grep { $_ eq $english } @{$meanings{$czech} // []};
    }
  }
  for my $czech (@order) {
    print join("\t", map { escaped($_) } $czech, @{$meanings{$czech}}), "\n";
  }
  printf STDERR "%d Czech headwords\n", scalar @order;
' "$index" > "$tmp"

mv "$tmp" "$out"
trap - EXIT
