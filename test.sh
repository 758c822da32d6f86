#!/usr/bin/env bash
# Builds the library and runs the whole test suite.
#   ./test.sh             build/ (RelWithDebInfo)
#   ./test.sh --sanitize  build-sanitize/ with AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

build_dir=build
cmake_args=()
case "${1:-}" in
    "") ;;
    --sanitize)
        build_dir=build-sanitize
        cmake_args=(-DVELLORAM_SANITIZE=ON) ;;
    *)
        echo "usage: ./test.sh [--sanitize]" >&2
        exit 2 ;;
esac

velloram_ensure_packages
velloram_build "$build_dir" "${cmake_args[@]}"
exec ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
