#!/usr/bin/env fish
# SPDX-License-Identifier: MIT
# Interactive setup for fish.  FIXME: split the prompt into its own file.

set -gx EDITOR nvim
set -gx PAGER less
set -U fish_greeting ""
set -l dirs ~/bin ~/.local/bin /opt/tools/bin
set -a fish_function_path ~/.config/fish/extra

for dir in $dirs
    if test -d $dir; and not contains -- $dir $PATH
        fish_add_path --move --path $dir
    end
end

abbr --add gco 'git checkout'
abbr --add gst git status
alias ll 'ls -lh --group-directories-first'

# Print a short git summary for the prompt.
function __git_summary --description 'Branch and dirty flag'
    set -l branch (git symbolic-ref --short HEAD 2>/dev/null)
    or return
    set -l dirty ""
    if test -n "$(git status --porcelain 2>/dev/null)"
        set dirty "*"
    end
    printf ' (%s%s)' $branch $dirty
end

function fish_prompt
    set -l last_status $status
    set_color $fish_color_cwd
    echo -n (prompt_pwd)
    set_color normal
    echo -n (__git_summary)
    if test $last_status -ne 0
        set_color red
        echo -n " [$last_status]"
        set_color normal
    end
    echo -n ' > '
end

function mkcd -a target -d "Create a directory and enter it"
    mkdir -p -- $target; and cd $target
end

function take_backup --argument-names file
    if not test -f "$file"
        echo "no such file: $file" >&2
        return 1
    else if test -w (dirname $file)
        cp $file{,.bak}
    else
        echo 'cannot write beside it' 1>&2
        return 2
    end
end

# Lists, slices and command substitution.
set -l parts (string split / $PWD)
echo $parts[2..-1]
echo "last part: $parts[-1], count: "(count $parts)
set -l names a b c
for i in (seq (count $names))
    echo "$i: $names[$i]"
end
set -l var_name names
echo $$var_name[1]

switch (uname)
    case Linux
        set -gx OPEN xdg-open
    case Darwin
        set -gx OPEN open
    case '*BSD' 'CYGWIN*'
        set -gx OPEN echo
    case '*'
        echo unknown system
end

while read -l line
    string match -rq '^\s*#' -- $line; and continue
    string replace -a '\t' ' ' -- $line
end < ~/.config/fish/list.txt

begin
    echo one
    echo two
end | sort > /tmp/sorted.txt

set -l total (math "3 * 4 + 2")
echo "total: $total, escaped: \$total, quote: \"x\""
echo tab\there newline\n hex\x41 unicode\u00e9 spaced\ word
echo files: **/*.fish *.md ~/notes/{todo,done}.txt
ls 2>/dev/null >? /tmp/listing.txt
grep -c fish /etc/shells &>> /tmp/log.txt
echo done &| tee -a /tmp/log.txt
and echo ok; or echo failed
sleep 10 &
jobs
wait
