# Shared by run.sh and test.sh: installs the missing Debian packages and
# configures and builds one build directory. Source it; do not run it.

VELLORAM_PACKAGES=(
    build-essential cmake ninja-build zlib1g-dev doxygen
    qt6-base-dev qt6-declarative-dev qt6-tools-dev qt6-l10n-tools
    qml6-module-qtquick qml6-module-qtqml-workerscript qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
    openssl
)
# Only for fuzz/run.sh: libFuzzer and the sanitizer runtimes come with clang.
VELLORAM_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# velloram_ensure_packages [PACKAGES...]: the given ones, by default VELLORAM_PACKAGES.
velloram_ensure_packages() {
    local wanted=("$@")
    ((${#wanted[@]} > 0)) || wanted=("${VELLORAM_PACKAGES[@]}")
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "dpkg-query not found: not a Debian system, skipping the package check." >&2
        return 0
    fi
    local missing=() package
    for package in "${wanted[@]}"; do
        if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]]; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} == 0)) && return 0

    if [[ "$(id -u)" -ne 0 ]]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them as root with:" >&2
        echo "apt-get update && apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing missing Debian packages: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# velloram_build DIR [CMAKE_ARGS...]: configures DIR (Ninja for a new one,
# RelWithDebInfo) and builds it; both steps are incremental. Warnings are
# errors when VELLORAM_WERROR=ON is in the environment, as in .ci/run.
velloram_build() {
    local dir=$1
    shift
    local generator=()
    [[ -f "$dir/CMakeCache.txt" ]] || generator=(-G Ninja)
    cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELLORAM_WERROR="${VELLORAM_WERROR:-OFF}" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
