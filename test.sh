#!/usr/bin/env bash
# Builds the library and runs the whole test suite.
#   ./test.sh             build/ (RelWithDebInfo)
#   ./test.sh --sanitize  build-sanitize/ with AddressSanitizer (leaks included) and UBSan
#   ./test.sh --tsan      build-tsan/ with ThreadSanitizer: the threads test only
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

build_dir=build
cmake_args=()
ctest_args=()
case "${1:-}" in
    "") ;;
    --sanitize)
        build_dir=build-sanitize
        cmake_args=(-DVELLORAM_SANITIZE=ON)
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
        export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ;;
    --tsan)
        build_dir=build-tsan
        cmake_args=(-DVELLORAM_TSAN=ON -DVELLORAM_BUILD_EXAMPLES=OFF -DVELLORAM_BUILD_BENCH=OFF)
        ctest_args=(-L threads)
        export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/threads/tsan.supp ;;
    *)
        echo "usage: ./test.sh [--sanitize|--tsan]" >&2
        exit 2 ;;
esac

velloram_ensure_packages
velloram_build "$build_dir" "${cmake_args[@]}"
exec ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "${ctest_args[@]}"
