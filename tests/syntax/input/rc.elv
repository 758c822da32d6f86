#!/usr/bin/env elvish
# SPDX-License-Identifier: MIT
# Interactive setup.  TODO: load the completions lazily.
use str
use re
use path
use ./lib/prompt

set E:EDITOR = vim
set paths = [~/bin /usr/local/bin $@paths]
var limit = 0x10
var ratio = 0.75
var greeting = "Hello,\t"$E:USER"!\n"
var literal = 'no $expansion and it''s fine'
var config = [&theme=dark &columns=80 &tags=[work home]]

fn ll {|@args|
  e:ls -l --color=auto $@args
}

fn count-lines {|file &skip-empty=$false|
  var n = 0
  for line [(from-lines < $file)] {
    if (and $skip-empty (eq $line '')) {
      continue
    }
    set n = (+ $n 1)
  }
  put $n
}

fn greet {|name|
  if (str:has-prefix $name "Dr") {
    echo "Good day, "$name
  } elif (eq $name '') {
    fail 'no name given'
  } else {
    echo $greeting$name
  }
}

try {
  greet ''
} catch err {
  echo 'caught: '(repr $err[reason])
} finally {
  echo done
}

var i = 0
while (< $i 3) {
  set i = (+ $i 1)
}

each {|f| echo (path:base $f) } [*.elv **.md]
range 5 | each {|x| * $x $x } | to-lines > squares.txt
peach {|host| ping -c 1 $host } [alpha beta] &num-workers=2
keys $config | order | each $echo~
if (has-key $config theme) { pprint $config[theme] }
echo (count-lines rc.elv &skip-empty=$true) $true $nil
var matches = [(re:find '\d+' 'a1b22')]
del limit
tmp E:LANG = C
