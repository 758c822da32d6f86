#!/usr/bin/env zsh
# SPDX-License-Identifier: MIT
# Project switcher and prompt helpers.  TODO: cache the git status.
# vim: set ft=zsh ts=2 sw=2 et:

emulate -L zsh
setopt extended_glob null_glob
unsetopt beep

typeset -gA PROJECTS
typeset -a dirs=( ~/src/*(N/) ~/work/*(N-/) )
integer count=0
float ratio=0.75
readonly CACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/proj
PATH=$HOME/bin:$PATH
fpath+=( ${0:A:h}/functions )

autoload -Uz compinit add-zsh-hook vcs_info
compinit -d $CACHE_DIR/zcompdump

# Name of every project directory, sorted and joined.
proj_names() {
  local -a names
  names=( ${dirs:t} )
  print -r -- ${(j:, :)${(o)names}}
}

function proj_root {
  local dir=${1:-$PWD}
  while [[ $dir != / ]]; do
    if [[ -d $dir/.git || -f $dir/.projectile ]]; then
      print -r -- $dir
      return 0
    fi
    dir=${dir:h}
  done
  return 1
}

proj() {
  local name=$1 target
  if (( $# == 0 )); then
    proj_names
    return
  fi
  target=${PROJECTS[$name]:-${dirs[(r)*/$name]}}
  [[ -n $target ]] || { print -u2 "proj: no project '$name'"; return 1 }
  cd -- $target && print -P "%F{green}entered%f ${target:t}"
}

# Parameter expansion flags and nesting.
show_path() {
  local -a parts=( ${(s.:.)PATH} )
  print -l -- ${(u)parts}
  print "first: ${parts[1]}, last: ${parts[-1]}, count: ${#parts}"
  print "upper: ${(U)USER}, keys: ${(k)PROJECTS}, quoted: ${(qq)1}"
  print "stripped: ${${HOME#/}%%/*}, set? ${+EDITOR}"
  print "replaced: ${PWD//\//:} ext: ${file:e} base: ${file:r}"
  local lines=( "${(@f)$(git status --porcelain 2>/dev/null)}" )
  print "changed: $#lines, $lines[1]"
}

# Glob qualifiers and flags.
cleanup() {
  local -a old big
  old=( $CACHE_DIR/**/*.tmp(N.mh+24) )
  big=( **/*.(log|out)(N.Lm+10om[1,5]) )
  rm -f -- $old
  ls -ld -- (#i)readme*(N) *.c~test_*.c
  print -l log<1-31>.txt(N) ^*.o(.)
  for f in *.zsh(N.); do
    zcompile $f
  done
}

# Arithmetic: integers, floats, bases and underscores.
stats() {
  (( count = 1_000 * 2 + 16#ff - 0x1F ))
  (( ratio = count / 3.0e2 ))
  (( flags = 0b1010 | 2#0101 ))
  print "mask: $(( 8#755 & ~022 )), old: $[count + 1]"
  repeat 3 print -n .
  print
}

foreach host (alpha beta gamma)
  ping -c 1 $host &>/dev/null && print "$host up" || print "$host down"
end

for (( i = 0; i < 3; i++ )) {
  print "step $i"
}

case $OSTYPE in
  darwin*) alias ls='ls -G' ;;
  linux*|*bsd*) alias ls='ls --color=auto' ;|
  *) : ;;
esac

if [[ $ZSH_VERSION == 5.<->* && $TERM =~ ^xterm ]] {
  print "modern zsh on $TERM"
} elif [[ -o interactive ]] {
  print 'interactive'
}

prompt_precmd() {
  vcs_info
  PROMPT="%n@%m %~ ${vcs_info_msg_0_} %# "
}
add-zsh-hook precmd prompt_precmd

zstyle ':vcs_info:*' enable git
zstyle ':completion:*' matcher-list 'm:{a-z}={A-Za-z}'
bindkey -e
bindkey '^R' history-incremental-search-backward

cat > $CACHE_DIR/notes.txt <<EOF
Projects under $HOME: ${#dirs}
Generated on $(date +%F) by \$USER
EOF

cat <<-'RAW' >| $CACHE_DIR/raw.txt
	$literal ${(U)not_expanded}
	RAW

print -r -- $'tab\there\x41' =(sort $CACHE_DIR/notes.txt) >&2
diff <(ls $dirs[1]) <(ls $dirs[2]) >>! /tmp/diff.log
read -r answer <<< "yes"
noglob print *.not-expanded
() {
  local tmp=$1
  print "anonymous function got $tmp"
} scratch
