#!/usr/bin/env raku
# SPDX-License-Identifier: MIT
# Inventory report.  TODO: read the thresholds from a config file.

use v6.d;
unit module Inventory:ver<1.2.0>:auth<zef:example>;

=begin pod
=head1 NAME

Inventory - keeps B<stock> counts and prints C<reports>.
=end pod

#| A single stock item.
class Item is export {
    has Str $.name is required;
    has Int $.count is rw = 0;
    has Rat $!price = 0.0;    #= unit price

    method value(--> Rat) { $!price * $!count }
    method low-stock(Int $limit = 5 --> Bool) { $.count < $limit }
}

enum Level <Low Normal High>;
subset Positive of Int where * > 0;

my %stock;
my @names = <apple pear plum>;
our $VERSION = '1.2.0';
constant MAX-ITEMS = 1_000;
my $mask = 0xFF +& 0b1010;
my $mode = 0o755;
my $rate = 2.5e-2;
my $half = .5;

sub add-item(Str:D $name, Positive $count = 1) is export {
    %stock{$name} //= Item.new(:$name);
    %stock{$name}.count += $count;
    return %stock{$name};
}

multi sub describe(Item $i where $i.low-stock) { "low: {$i.name}" }
multi sub describe(Item $i) { "ok: $i.name() has {$i.count} left" }

for @names.kv -> $index, $name {
    add-item($name, $index + 1);
}

given %stock.elems {
    when 0     { say 'nothing in stock' }
    when 1..10 { say "a few items ($_)" }
    default    { say "many items" }
}

my @low = %stock.values.grep(*.low-stock).map(*.name).sort;
say "Low: @low[]" if @low;
say "first: @names[0], counted: %stock<apple>.count()";

if $VERSION ~~ /^ \d+ '.' \d+ / {
    note "version $VERSION\t(ok)";
} elsif $VERSION.chars > 10 {
    die "version too long";
} else {
    warn 'odd version \'' ~ $VERSION ~ '\'';
}

my $pattern = rx/ <[a..z]>+ /;
grammar Quoted { token TOP { \" <-["]>* \" } }
(my $copy = 'a-b-c') ~~ s/'-'/_/;
my $quoted = q{single {braces} here};
my $interp = qq[total: {%stock.elems} items];
my @words = qw<alpha beta gamma>;
my $corner = 「no $interpolation here」;

my $report = q:to/END/;
    Report for today
    END

my $body = qq:to/TEXT/;
    Items: {%stock.elems}
    Version: $VERSION
    TEXT

#`( an embedded comment
    over two lines )
my $total = [+] %stock.values».value;
printf "%.2f\n", $total;

react {
    whenever Supply.interval(1) -> $tick {
        done if $tick >= 3;
    }
}

sub MAIN(Bool :$verbose = False) {
    say $*PROGRAM-NAME, ' ', $verbose ?? 'verbose' !! 'quiet';
    CATCH { default { note .message; exit 1 } }
}

=for comment
Abbreviated Pod block that ends at the blank line.

say pi, ' ', True, ' ', Nil;
