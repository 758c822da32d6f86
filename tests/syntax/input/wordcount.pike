#!/usr/bin/env pike
// SPDX-License-Identifier: MIT
// Counts words in files.  TODO: stream large files instead of reading them whole.
#pike 8.0
#include <module.h>
#define MAX_WORDS 0x1000
#if constant(Regexp.PCRE)
#define HAVE_PCRE 1
#endif

/* Block comment: the counter keeps a mapping from word to count.
   FIXME: words with apostrophes are split in two. */

constant VERSION = "1.2";
constant RATIO = 0.75;
constant MODE = 0755;
constant MASK = 0b1010;
constant FLAGS = 0xFF;

typedef mapping(string:int) Counts;

class Counter
{
  protected Counts counts = ([]);
  private int total;
  mixed last = UNDEFINED;

  void create(string|void seed)
  {
    if (seed) add(seed);
  }

  void add(string text)
  {
    foreach (text / " ", string word) {
      word = lower_case(word);
      if (!sizeof(word)) continue;
      counts[word]++;
      total += 1;
    }
  }

  array(string) top(int n)
  {
    array(string) words = indices(counts);
    array(int) freq = values(counts);
    sort(freq, words);
    return reverse(words)[..n - 1];
  }

  int `[](string word) { return counts[word]; }
}

multiset(string) stopwords = (< "a", "an", "the" >);
array(int) primes = ({ 2, 3, 5, 7, 11 });
mapping(string:float) weights = ([ "title": 2.0, "body": 1.0 ]);

string usage = #"Usage: wordcount FILE...
Counts the words of each FILE and prints the ten most common.";

int main(int argc, array(string) argv)
{
  if (argc < 2) {
    werror("%s\n", usage);
    return 1;
  }
  Counter c = Counter();
  foreach (argv[1..], string file) {
    mixed err = catch {
      c->add(Stdio.read_file(file) || "");
    };
    if (err) {
      werror("cannot read \"%s\": %O\n", file, err[0]);
      continue;
    }
  }
  int i = 0;
  while (i < 3) i++;
  switch (sizeof(argv)) {
    case 2:
      write("one file\n");
      break;
    default:
      write("%d files\n", sizeof(argv) - 1);
  }
  function show = lambda(string w) { write("%-15s %d\n", w, c[w]); };
  map(c->top(10), show);
  write("tab\there 'quote' %c\n", 'x');
  float r = RATIO * 1e2;
  return 0;
}
