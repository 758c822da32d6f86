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

# Median wall time in seconds of running "$@" $runs times, output to /dev/null;
# "-" when the program fails.
median() {
    local times=() t start end
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s.%N)
        if ! "${pin[@]}" "$@" > /dev/null 2> "$scratch/err"; then
            echo -
            return
        fi
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p"
}

peers=()
command -v highlight > /dev/null && peers+=(highlight)
command -v source-highlight > /dev/null && peers+=(source-highlight)
[ -x /usr/bin/pygmentize ] && peers+=(pygmentize)
command -v batcat > /dev/null && peers+=(batcat)

run_peer() {
    local peer=$1 file=$2
    case $peer in
    highlight) median highlight -O truecolor --force "$file" ;;
    source-highlight) median source-highlight -f esc256 -i "$file" -o STDOUT ;;
    pygmentize) median /usr/bin/pygmentize -f terminal16m "$file" ;;
    batcat) COLORTERM=truecolor median batcat --color=always --paging=never --style=plain "$file" ;;
    esac
}

echo "cores: $(nproc), pinned: ${pin[*]:-no}, runs: $runs, median wall seconds (ratio to velloram)"
printf '%-12s %8s %10s' corpus MB velloram
for peer in "${peers[@]}"; do printf ' %24s' "$peer"; done
printf '\n'
for file in "$corpora"/*; do
    name=$(basename "$file")
    size=$(stat -c %s "$file")
    ours=$(XDG_DATA_DIRS=$empty XDG_DATA_HOME=$empty median "$tool" --color always -f ansi "$file")
    printf '%-12s %8.2f %10.3f' "$name" "$(echo "$size / 1000000" | bc -l)" "$ours"
    for peer in "${peers[@]}"; do
        theirs=$(run_peer "$peer" "$file")
        if [ "$theirs" = - ] || [ "$ours" = - ]; then
            printf ' %24s' "$theirs"
        else
            printf ' %13.3f (x%7.1f)' "$theirs" "$(echo "$theirs / $ours" | bc -l)"
        fi
    done
    printf '\n'
done
