#!/usr/bin/env bash
# fuzz/run.sh SECONDS: builds the fuzz targets (build-fuzz/, clang with ASan
# and UBSan) and runs each for SECONDS on its corpus. The corpus starts from
# fuzz/seeds/<target>/ and the project's data and samples; new inputs stay in
# build-fuzz/corpus/, findings are written to build-fuzz/findings/ and end the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS}
build_dir=${VELLORAM_FUZZ_BUILD_DIR:-build-fuzz}
source tools/setup.sh
velloram_ensure_packages "${VELLORAM_PACKAGES[@]}" "${VELLORAM_FUZZ_PACKAGES[@]}"

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELLORAM_FUZZ=ON \
        -DVELLORAM_BUILD_TESTS=OFF -DVELLORAM_BUILD_BENCH=OFF -DVELLORAM_BUILD_EXAMPLES=OFF
fi
cmake -S . -B "$build_dir" -DVELLORAM_WERROR="${VELLORAM_WERROR:-OFF}" >/dev/null
targets=(fuzz_definition fuzz_theme fuzz_index fuzz_highlight fuzz_wildcard)
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# seeds TARGET DIR: fills DIR with the target's starting inputs.
seeds() {
    local target=$1 dir=$2
    mkdir -p "$dir"
    [[ -d fuzz/seeds/$target ]] && cp -n fuzz/seeds/"$target"/* "$dir"/ 2>/dev/null || true
    case $target in
        fuzz_definition) cp -n data/syntax/*.xml tests/*/data/syntax/*.xml "$dir"/ 2>/dev/null || true ;;
        fuzz_theme) cp -n data/themes/*.theme tests/*/data/themes/*.theme "$dir"/ 2>/dev/null || true ;;
        fuzz_index) cp -n "$build_dir"/data/syntax/index.marlsyntax "$dir"/ 2>/dev/null || true ;;
        fuzz_highlight)
            # The first byte picks the definition: spread the samples over several.
            local i=0 sample
            for sample in tests/syntax/input/*; do
                [[ -f $sample ]] || continue
                { printf "\\$(printf '%03o' $(((i * 2) % 256)))"; head -c 4096 "$sample"; } > "$dir/sample-$i"
                i=$((i + 1))
            done ;;
        fuzz_wildcard)
            printf 'main.cpp\0*.cpp' > "$dir/suffix"
            printf 'Makefile.am\0Makefile*' > "$dir/prefix"
            printf 'CMakeLists.txt\0CMakeLists.txt' > "$dir/exact"
            printf 'a.tar.gz\0*.t*r.?z' > "$dir/inner" ;;
    esac
}

mkdir -p "$build_dir/findings"
for target in "${targets[@]}"; do
    corpus=$build_dir/corpus/$target
    seeds "$target" "$corpus"
    echo "--- $target for $seconds s"
    "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$build_dir/findings/$target-" "$corpus"
done
