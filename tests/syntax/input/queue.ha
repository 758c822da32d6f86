// SPDX-License-Identifier: MIT
// A fixed-size ring buffer of integers.
use fmt;
use strings;
use os;

export type queue = struct {
	items: [16]int,
	head: size,
	tail: size,
	count: size,
};

export type full = !void;
export type empty = !void;
export type error = (full | empty);

def LIMIT: size = 0x10;
def MASK: u8 = 0b1010u8;
def PERMS: uint = 0o644;
def RATIO: f64 = 2.5e-3f64;

// TODO: grow instead of failing
export fn push(q: *queue, v: int) (void | full) = {
	if (q.count == LIMIT) {
		return full;
	};
	q.items[q.tail] = v;
	q.tail = (q.tail + 1) % LIMIT;
	q.count += 1;
};

export fn pop(q: *queue) (int | empty) = {
	if (q.count == 0) {
		return empty;
	};
	const v = q.items[q.head];
	q.head = (q.head + 1) % LIMIT;
	q.count -= 1;
	return v;
};

fn strerror(e: error) str = {
	match (e) {
	case full =>
		yield "queue is full";
	case empty =>
		yield `queue is empty\n`;
	};
};

@test fn roundtrip() void = {
	let q = queue { ... };
	push(&q, 42)!;
	assert(pop(&q) as int == 42);
};

export fn main() void = {
	let q = queue { ... };
	for (let i = 0; i < 20; i += 1) {
		match (push(&q, i)) {
		case void => void;
		case let e: full =>
			fmt::errorln(strerror(e))!;
			break;
		};
	};
	let c: rune = 'x';
	let ok = true && !false;
	let p: nullable *int = null;
	let s = strings::dup("tab\tdone");
	defer free(s);
	fmt::printfln("{} {} {} {} {}", c, ok, p == null, s, len(s))!;
	os::exit(0);
};
