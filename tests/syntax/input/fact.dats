// SPDX-License-Identifier: MIT
(* fact.dats: factorials with a proof of correctness, and a few lists.
   (* Comments of this form nest. *) *)
/* TODO: add an array-based version. */

#include "share/atspre_staload.hats"
#define MAX_N 20

staload UN = "prelude/SATS/unsafe.sats"

%{^
#include <stdio.h>
static int c_helper(int x) { return x * 2; }
%}

extern fun c_helper (x: int): int = "mac#c_helper"

dataprop FACT (int, int) =
  | FACTbas (0, 1)
  | {n:nat} {r:int} FACTind (n+1, (n+1)*r) of FACT (n, r)

fun fact {n:nat} .<n>. (n: int n): [r:int] (FACT (n, r) | int r) =
  if n > 0 then let
    val (pf | r) = fact (n - 1)
  in
    (FACTind (pf) | n * r)
  end else (FACTbas () | 1)

datatype shape =
  | Circle of double
  | Rect of (double, double)

fn area (s: shape): double =
  case+ s of
  | Circle (r) => 3.14159 * r * r
  | Rect (w, h) => w * h

fun sum_list (xs: list0 int): int =
  case+ xs of
  | list0_nil () => 0
  | list0_cons (x, xs) => x + sum_list (xs)

typedef point = @{ x= double, y= double }
vtypedef buffer = arrayptr (char, 16)

fun{a:t@ype} swap (p: &a, q: &a): void = let
  val tmp = p
in
  p := q; q := tmp
end

implement main0 () = let
  val (_ | f10) = fact (10)
  val big = 0xFFFFu
  val neg = ~42
  val ratio = 1.5e-3
  val letter = 'a'
  val newline = '\n'
  var counter: int = 0
  val () = while (counter < 3) (counter := counter + 1)
  val xs = g0ofg1 ($list{int} (1, 2, 3))
in
  println! ("10! = ", f10);
  println! ("sum = ", sum_list (xs));
  println! ("area = ", area (Circle (2.0)));
  println! ("tab\there \"quoted\"", c_helper (21), big, neg, ratio, letter);
  if counter = 3 && true then print newline else print "never"
end

local
  val secret = 7
in
  fun reveal (): int = secret
end

////
Everything after the four slashes is ignored by the compiler,
which makes it a handy place for notes.
