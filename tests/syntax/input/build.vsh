#!/usr/bin/env -S v run
// SPDX-License-Identifier: MIT
module main

import os
import strings

#flag -lm
#include <math.h>

/* A build helper; /* nested */ comments are fine. */
const max_jobs = 0x10
const mask = 0b1010_1010
const perms = 0o755
const scale = 1.5e3

[heap]
pub struct Job {
	name string
mut:
	done  bool
	tries int = 3
}

@[inline]
fn (mut j Job) run() !int {
	if j.tries <= 0 {
		return error('no tries left for ${j.name}')
	}
	j.tries--
	println("running $j.name, attempt ${4 - j.tries}")
	return 0
}

enum Stage {
	fetch
	compile
	link
}

fn describe(s Stage) string {
	return match s {
		.fetch { 'fetching' }
		.compile { "compiling\t\"sources\"" }
		else { r'linking\n' }
	}
}

fn main() {
	mut jobs := []Job{cap: max_jobs}
	jobs << Job{name: 'core'}
	jobs << Job{name: 'ui', tries: 1}
	for mut job in jobs {
		job.run() or {
			eprintln(err)
			continue
		}
		job.done = true
	}
	defer {
		println('done')
	}
	ch := `a`
	nl := `\n`
	cs := c'plain C string'
	$if linux {
		println(os.getwd())
	} $else {
		println('elsewhere')
	}
	// TODO: parallel jobs
	ok := true && !false
	ratio := f64(mask) / scale
	mut sb := strings.new_builder(64)
	sb.write_string(describe(.compile))
	println('${ok} ${ratio} ${perms} ${ch} ${nl} ${cs} ${sb.str()}')
	unsafe {
		_ = voidptr(0)
	}
	x := none
	_ = x
}
