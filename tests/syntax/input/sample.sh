#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024 Velloram contributors
# Build and package helper.  NOTE: needs bash 4 or later.
# vim: set ts=4 sw=4 et:

set -euo pipefail
shopt -s nullglob

readonly VERSION="1.4.2"
PREFIX=${PREFIX:-/usr/local}
BUILD_DIR="$PWD/build-${VERSION//./_}"
declare -a TARGETS=(core "gui tools" [5]=docs)
declare -A SIZES=()
JOBS=$(( $(nproc) * 2 + 0x1 ))
MASK=$((8#755 & 077))
COUNT=0
TABS=$'one\ttwo\n'
LOCALE=$"Hello"

log() {
    local level=$1; shift
    printf '%s [%s] %s\n' "$(date +%T)" "${level^^}" "$*" >&2
}

function die {
    log error "$@"
    exit "${2:-1}"
}

usage() {
    cat <<EOF | sed 's/^/  /'
Usage: ${0##*/} [options] target...
  -j N     run N jobs (default: $JOBS)
  --clean  remove \$BUILD_DIR first
EOF
}

write_config() {
    cat > "$BUILD_DIR/config.h" <<'END_CONFIG'
/* generated: $VERSION is not expanded here */
#define VERSION_STRING "unknown"
END_CONFIG
    cat <<-	EOT
	indented body for ${TARGETS[0]}
	EOT
}

while getopts ":j:ch" opt; do
    case "$opt" in
        j) JOBS=$OPTARG ;;
        c|C) rm -rf -- "$BUILD_DIR" ;;
        h)
            usage
            exit 0
            ;;
        \?) die "unknown option -$OPTARG" 2 ;;
        *) die "missing argument for -$OPTARG" ;;
    esac
done
shift $((OPTIND - 1))

if [[ $# -eq 0 && -z ${DEFAULT_TARGET-} ]]; then
    die "no target given"
elif [[ "$1" =~ ^v[0-9]+$ ]]; then
    log info "version tag $1"
else
    : "${TARGETS[@]}"
fi

mkdir -p "$BUILD_DIR" 2>/dev/null || true
for target in "${TARGETS[@]}"; do
    if [ -d "src/$target" ]; then
        SIZES[$target]=$(du -s "src/$target" | cut -f1)
        (( COUNT++ ))
    fi
done

for ((i = 0; i < ${#TARGETS[@]}; i++)); do
    echo "target $i: ${TARGETS[i]} (${#SIZES[@]} sized)"
done

files=(src/*.c)
echo "found ${#files[@]} sources, first is ${files[0]%.c}, name ${files[0]#src/}"
echo "old style: `uname -s` and $(uname -m)"
diff <(sort a.txt) <(sort b.txt) &> /dev/null && echo same

until [[ -f "$BUILD_DIR/.done" ]]; do
    sleep 1
    break
done

trap 'log warn "interrupted"; exit 130' INT TERM
{
    echo "prefix=$PREFIX"
    echo "jobs=$JOBS"
} >> "$BUILD_DIR/settings.env"

grep -q '^jobs=' "$BUILD_DIR/settings.env" &&
    echo "settings written" ||
    die "could not write settings"

export PATH="$PREFIX/bin:$PATH" LANG=C
cat <<< "done with $COUNT targets" # FIXME: count skipped ones
exit 0
