#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Stock report: reads "sku,name,count" lines and prints a summary.
# TODO: accept a --threshold option.
use strict;
use warnings;
use v5.36;
use List::Util qw(sum max);
use POSIX ();

package Inventory::Item;

our $VERSION = '1.04';
my $MAX_ITEMS = 10_000;
my @masks = (0xFF, 0b1010_1010, 0o755, 0755, 1.5e-3, .25, v1.2.3);

sub new {
    my ($class, %args) = @_;
    my $self = { sku => $args{sku}, name => $args{name} // 'unknown', count => 0 };
    return bless $self, $class;
}

sub is_low {
    my ($self, $threshold) = @_;
    $threshold //= 5;
    return $self->{count} < $threshold && $self->{name} !~ /\(old\)$/i;
}

sub label {
    my $self = shift;
    return "$self->{sku}: $self->{name} x$self->{count}\t(@{[ $self->total ]})";
}

sub total { my $s = shift; $s->{count} * 2 / 3 % 7 }

package main;

my %stock;
my @lines = <STDIN>;
chomp @lines;

for my $line (@lines) {
    next if $line =~ m{^\s*(?:#|$)};
    my ($sku, $name, $count) = split /,/, $line;
    unless (defined $count) {
        print STDERR "bad line: $line\n";
        next;
    }
    $stock{$sku} = Inventory::Item->new(sku => $sku, name => $name);
    $stock{$sku}{count} += $count;
}

my @words = qw/alpha beta gamma/;
my $path  = q{C:\dir\{nested\}};
my $motd  = qq<Hello $ENV{USER}, @{[ scalar keys %stock ]} items>;
my $re    = qr!/usr/(?:local/)?bin!x;
my $who   = `whoami`;
(my $clean = $motd) =~ s/\s+/ /g;
$clean =~ s{Hello}{Hi}i;
$clean =~ s{(\w+)} [\u$1]gx;
(my $upper = $clean) =~ tr/a-z/A-Z/;
$upper =~ y#A-Z#a-z#;

my $report = <<~EOT;
    Report for $0
      Items: ${\ scalar keys %stock}
    Escaped \$not and a tab\t
    EOT
my $raw = <<'RAW';
Literal $text stays as written \n
RAW
print $report, $raw;
print STDERR <<"WARN";
<b>Stock</b> for $0 is low
WARN
my $mask = 1 << 4;

foreach my $sku (sort { $a cmp $b } keys %stock) {
    my $item = $stock{$sku};
    printf "%-10s %5d %s\n", $sku, $item->{count}, $item->is_low ? 'low' : 'ok';
}

my $total = sum(map { $_->{count} } values %stock) // 0;
say "total: $total, largest: ", max(0, map { $_->{count} } values %stock);
say "files: ", -e $path ? 'yes' : 'no';
open(my $fh, '<', 'stock.csv') or die "cannot open: $!";
while (my $row = <$fh>) {
    last if $. > $MAX_ITEMS;
}
close $fh;

# Commas work as delimiters too, as in URI handling code.
sub clean_path {
    my $path = shift;
    $path =~ s,\\[/?],,g;    # drop escaped separators
    return 1 if $path =~ m,/usr/,;
    (my $upper = $path) =~ tr,a-z,A-Z,;
    return $upper;
}
exit 0;

__END__
AB-1,Widget,3

=head1 NAME

inventory.pl - print a B<stock> report

=head1 SYNOPSIS

  perl inventory.pl < stock.csv

See L<perlop/"Quote and Quote-like Operators"> and C<perldoc -f split>.

=cut
