#!/usr/bin/env bash
# Builds the library and highlights FILE, printing one line per run:
# "line offset length format-name".
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"
source tools/setup.sh

usage() {
    echo "usage: ./run.sh FILE   (prints the runs of FILE as: line offset length format-name)" >&2
    exit 2
}
(($# <= 1)) || usage
file=${1:-}
[[ -z "$file" || "$file" == /* ]] || file=$caller/$file

# Set-up and build messages go to stderr so that stdout holds only the runs.
velloram_ensure_packages >&2
velloram_build build >&2

[[ -n "$file" ]] || usage
exec build/tools/velloram/velloram "$file"
