#!/usr/bin/env bash
# Builds the library and its command-line tool, then highlights FILE on the
# terminal: ./run.sh [OPTIONS] FILE... passes everything on to velloram.
set -euo pipefail
caller=$PWD
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
source tools/setup.sh

# Set-up and build messages go to stderr so that stdout holds only the output.
velloram_ensure_packages >&2
velloram_build build >&2

cd "$caller"
if (($# == 0)); then
    exec "$root/build/tools/velloram/velloram" --help
fi
exec "$root/build/tools/velloram/velloram" "$@"
