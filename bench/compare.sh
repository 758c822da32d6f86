#!/bin/bash
# Times the velloram tool against the command-line highlighters that Debian
# packages (highlight, source-highlight, pygmentize, batcat), where installed,
# on the same corpus files, all writing colour terminal output to /dev/null on
# one core. Prints each one's median wall time and its ratio to velloram's.
#
# Usage: bench/compare.sh [-b BUILD_DIR] [-r RUNS] [-c CORPUS_DIR]
#   The corpora are written by bench_velloram --write-corpora (built from files
#   installed on this machine, or generated) unless -c names a directory.
#   24-bit output everywhere but source-highlight, which has only 256 colours.

set -u
build=$(cd "$(dirname "$0")/.." && pwd)/build
runs=3
corpora=
while getopts b:r:c: option; do
    case $option in
    b) build=$OPTARG ;;
    r) runs=$OPTARG ;;
    c) corpora=$OPTARG ;;
    *) exit 2 ;;
    esac
done

tool=$build/tools/velloram/velloram
bench=$build/bench/bench_velloram
for program in "$tool" "$bench"; do
    [ -x "$program" ] || { echo "compare.sh: $program is not built" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -z "$corpora" ]; then
    corpora=$scratch/corpora
    "$bench" --write-corpora "$corpora" || exit 1
fi

# One core for everyone, when the machine lets us pin.
pin=()
if command -v taskset > /dev/null; then
    pin=(taskset -c 0)
fi
# Only the built-in definitions: nothing installed elsewhere changes the result.
empty=$scratch/empty
mkdir -p "$empty"

# Wall time in seconds of running "$@" once, output to /dev/null; "-" when
# the program fails.
wall() {
    local start end
    start=$(date +%s.%N)
    "${pin[@]}" "$@" > /dev/null 2> "$scratch/err" || { echo -; return; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# The median of the times given, "-" when any run failed.
median() {
    case " $* " in *" - "*) echo -; return ;; esac
    printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"
}

peers=()
command -v highlight > /dev/null && peers+=(highlight)
command -v source-highlight > /dev/null && peers+=(source-highlight)
[ -x /usr/bin/pygmentize ] && peers+=(pygmentize)
command -v batcat > /dev/null && peers+=(batcat)

run_peer() {
    local peer=$1 file=$2
    case $peer in
    highlight) wall highlight -O truecolor --force "$file" ;;
    source-highlight) wall source-highlight -f esc256 -i "$file" -o STDOUT ;;
    pygmentize) wall /usr/bin/pygmentize -f terminal16m "$file" ;;
    batcat) COLORTERM=truecolor wall batcat --color=always --paging=never --style=plain "$file" ;;
    esac
}

echo "cores: $(nproc), pinned: ${pin[*]:-no}, runs: $runs, median wall seconds (ratio to velloram)"
printf '%-12s %8s %10s' corpus MB velloram
for peer in "${peers[@]}"; do printf ' %24s' "$peer"; done
printf '\n'
for file in "$corpora"/*; do
    name=$(basename "$file")
    size=$(stat -c %s "$file")
    # The programs take turns run by run, so that a change in the machine's
    # speed during the corpus weighs on all of them alike.
    ours=()
    declare -A theirs=()
    for ((i = 0; i < runs; ++i)); do
        ours+=("$(XDG_DATA_DIRS=$empty XDG_DATA_HOME=$empty wall "$tool" --color always -f ansi "$file")")
        for peer in "${peers[@]}"; do
            theirs[$peer]+=" $(run_peer "$peer" "$file")"
        done
    done
    ourMedian=$(median "${ours[@]}")
    printf '%-12s %8.2f' "$name" "$(echo "$size / 1000000" | bc -l)"
    if [ "$ourMedian" = - ]; then printf ' %10s' -; else printf ' %10.3f' "$ourMedian"; fi
    for peer in "${peers[@]}"; do
        # shellcheck disable=SC2086
        theirMedian=$(median ${theirs[$peer]})
        if [ "$theirMedian" = - ] || [ "$ourMedian" = - ]; then
            printf ' %24s' "$theirMedian"
        else
            printf ' %13.3f (x%7.1f)' "$theirMedian" "$(echo "$theirMedian / $ourMedian" | bc -l)"
        fi
    done
    printf '\n'
    unset theirs
done
