/* REXX: summarises the lines of a log file. */
/* SPDX-License-Identifier: MIT */
/* TODO: accept several files.  /* nested comment */ still a comment */
-- Line comments are understood by Regina and ooRexx.

parse arg fileName threshold .
if fileName = '' then do
  say 'usage: report FILE [THRESHOLD]'
  exit 1
end
if \datatype(threshold, 'W') then threshold = 10

numeric digits 12
signal on notready name noFile
signal on novalue

counts. = 0
total = 0
ratio = 0.25
big = 1.5E3
mask = 'FF'x
bits = '1010'b
quote = 'It''s "quoted"'
other = "say ""hello"""

do while lines(fileName) > 0
  line = linein(fileName)
  parse var line level ':' message
  level = translate(strip(level))
  counts.level = counts.level + 1
  total = total + 1
end
call lineout fileName

do i = 1 to 3 by 1
  select
    when i = 1 then say 'first pass'
    when i = 2 then nop
    otherwise
      say 'pass' i
  end
end

levels = 'ERROR WARN INFO'
do w = 1 to words(levels)
  lvl = word(levels, w)
  pct = format(counts.lvl * 100 / max(total, 1), 3, 1)
  say left(lvl, 6) right(counts.lvl, 5) pct'%'
  if counts.lvl >= threshold & lvl == 'ERROR' then
    call warn lvl, counts.lvl
end

say copies('-', 20)
say 'Total lines:' total || '.'
say 'Checked at' time('N') 'on' date('S')
interpret 'answer =' 6 * 7
say 'The answer is' answer
say 'Double:' double(answer)
address system 'ls -l' fileName
exit 0

warn: procedure expose total
  parse arg name, amount
  say '***' name 'occurs' amount 'times of' total
  return

noFile:
  say 'cannot read' fileName
  exit 2

double: procedure
  return arg(1) * 2
