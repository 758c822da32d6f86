% SPDX-License-Identifier: MIT
% shapes.lgt: a protocol for shapes and two objects that implement it.

:- protocol(shape_protocol).

	:- info([
		version is 1:2:0,
		author is 'Velloram contributors',
		comment is 'Common predicates of all shapes.'
	]).

	:- public(area/1).
	:- mode(area(-number), one).

	:- public(describe/0).

:- end_protocol.

/* A square knows its side.
   TODO: validate that the side is positive. */
:- object(square(_Side),
	implements(shape_protocol)).

	area(Area) :-
		parameter(1, Side),
		Area is Side * Side.

	describe :-
		::area(Area),
		format("square with area ~w~n", [Area]).

:- end_object.

:- object(circle,
	implements(shape_protocol)).

	:- private(radius/1).
	:- dynamic(radius/1).

	radius(2.5).

	area(Area) :-
		radius(R),
		Area is pi * R ** 2.

	describe :-
		self(Self),
		Self::area(Area),
		(	Area > 10 ->
			write('large circle')
		;	write('small circle')
		),
		nl.

	resize(Factor) :-
		retract(radius(R0)),
		R is R0 * Factor,
		assertz(radius(R)), !.

:- end_object.

:- category(logging).

	:- public(log/1).

	log(Message) :-
		sender(Sender),
		format("[~q] ~w~n", [Sender, Message]).

:- end_category.

:- object(labelled_circle,
	extends(circle),
	imports(logging)).

	describe :-
		^^describe,
		::log('described'),
		findall(X, member(X, [0x1F, 0o17, 0b101, 0'a, 42]), Xs),
		write(Xs), nl.

	greeting("Hello, ""quoted"" world\n").
	odd_atom('it''s \x41\ here').

:- end_object.

:- initialization((
	square(3)::describe,
	circle::describe,
	catch(labelled_circle::describe, Error, (write(Error), nl)),
	forall(member(S, [square(1), circle]), S::describe),
	fail ; true
)).
