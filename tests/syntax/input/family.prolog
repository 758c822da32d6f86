% SPDX-License-Identifier: MIT
% family.prolog: a small family database with a DCG for sentences.
:- module(family, [ancestor/2, sentence//1, report/0]).
:- use_module(library(lists)).
:- dynamic parent/2.
:- discontiguous likes/2.
:- initialization(main, main).

/* Facts: parent(Parent, Child).
   TODO: load the facts from a CSV file instead. */
parent(ann, bob).
parent(bob, carla).
parent(bob, 'Dimitri O''Brien').
parent(carla, ed).

ancestor(X, Y) :- parent(X, Y).
ancestor(X, Y) :-
    parent(X, Z),
    ancestor(Z, Y).

siblings(A, B) :-
    parent(P, A),
    parent(P, B),
    A \== B.

generation_gap(X, Y, N) :-
    (   parent(X, Y)
    ->  N = 1
    ;   parent(X, Z),
        generation_gap(Z, Y, N0),
        N is N0 + 1
    ).

descendants(X, Ds) :-
    findall(D, ancestor(X, D), Ds0),
    sort(Ds0, Ds).

first_child(P, C) :-
    parent(P, C), !.

no_children(P) :-
    \+ parent(P, _).

numbers([42, -7, 3.14, 1.0e10, 0x1F, 0o17, 0b1010, 16'FF, 0'a, 0' , 0'\n, 1_000_000]).

greeting("Hello, \"world\"\n").
codes(`abc`).
quoted('it''s \x41\ quoted').

sentence(s(NP, VP)) --> noun_phrase(NP), verb_phrase(VP).
noun_phrase(np(N)) --> [N], { parent(N, _) }.
verb_phrase(vp(V)) --> [V], { memberchk(V, [sleeps, runs]) }.

safe_div(X, Y, Z) :-
    catch(Z is X / Y, error(evaluation_error(zero_divisor), _), Z = inf).

count_to(N) :-
    between(1, N, I),
    format("~w~t~10|~a~n", [I, tick]),
    I >= N.

report :-
    forall(parent(P, C),
           format("~a is a parent of ~q~n", [P, C])),
    length([a, b, c], Len),
    writeln(Len),
    atom_length(ann, L),
    (   L > 2 -> true ; fail ).

assert_example :-
    assertz(parent(ed, fay)),
    retract(parent(ed, fay)),
    nl.

main :-
    descendants(ann, Ds),
    format("descendants: ~w~n", [Ds]),
    maplist([X]>>(write(X), nl), Ds),
    halt.

?- ancestor(ann, ed).
