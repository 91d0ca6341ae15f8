# Sourced by the scripts: where the checkout and the cache are, and the one way every build here is
# configured, built and tested. The caller sets `script`, its prefix in messages, before sourcing.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${QUORIN47_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorin47}"
# Nested builds (JUCE's juceaide) take Ninja's default parallelism unless told.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

log() { echo "${script:-quorin47}: $*" >&2; }

# check DESCRIPTION COMMAND...: one check of a checking script: prints "ok" or "FAILED" with the
# description, and counts failures in $failures.
failures=0
check() {
    local what="$1"
    shift
    if "$@"; then
        echo "$script: ok: $what"
    else
        echo "$script: FAILED: $what"
        failures=$((failures + 1))
    fi
}

# The version the CMake project declares, as a configured build folder holds it.
project_version() { sed -nE 's/^CMAKE_PROJECT_VERSION:[A-Z]+=//p' "$1/CMakeCache.txt"; }

# artefact BUILD_DIR vst3_bundle|lv2_bundle: where that build put the bundle, as its configure
# step wrote it down.
artefact() { (source "$1/quorin47-artefacts.sh" && echo "${!2:?no $2 in $1}"); }

# A Linux path as Wine's programs see it (drive Z: is the Linux file system).
wine_path() { echo "Z:${1//\//\\}"; }

# Boots $WINEPREFIX (creating it when new) and waits until no Wine process of it is left.
wine_prefix_ready() {
    wineboot -i >/dev/null 2>&1
    wineserver -w
}

# cmake_build BUILD_DIR [CONFIGURE_ARGUMENT...] [-- TARGET...]: configures (with Ninja, for a new
# folder) and builds everything or the targets named; all output goes to standard error.
cmake_build() {
    local dir="$1" arguments=() targets=()
    shift
    while [ "$#" -gt 0 ]; do
        if [ "$1" = "--" ]; then
            shift
            for target in "$@"; do targets+=(--target "$target"); done
            break
        fi
        arguments+=("$1")
        shift
    done
    local generator=()
    [ -f "$dir/CMakeCache.txt" ] || ! command -v ninja >/dev/null || generator=(-G Ninja)
    log "configuring $dir"
    cmake -B "$dir" "${generator[@]}" "${arguments[@]}" >&2
    log "building ${targets[*]:-everything} in $dir"
    cmake --build "$dir" --parallel "$CMAKE_BUILD_PARALLEL_LEVEL" "${targets[@]}" >&2
}

# variant PRESET BUILD_DIR [TARGET...]: one of the project's build variants, as CMakePresets.json
# declares them (the options of each live there, not here).
variant() {
    local preset="$1" dir="$2"
    shift 2
    cmake_build "$dir" -S "$root" --preset "$preset" -- "$@"
}

# clang_variant PRESET BUILD_DIR [TARGET...]: a variant built with clang 22 against JUCE patched
# for it (the fuzz targets, RealtimeSanitizer).
clang_variant() {
    command -v clang++-22 >/dev/null || { log "clang++-22 is not installed"; return 1; }
    QUORIN47_CLANG_JUCE_DIR=$(bash "$root/scripts/patched-juce.sh" clang)
    export QUORIN47_CLANG_JUCE_DIR
    variant "$@"
}

# The symbolizer the sanitizers' reports name functions with.
symbolizer() { command -v llvm-symbolizer-22 || true; }

# test_variant BUILD_DIR [CTEST_ARGUMENT...]: a build's tests, with a display for the window tests.
test_variant() {
    local dir="$1"
    shift
    (cd "$dir" && bash "$root/scripts/with-display.sh" ctest --output-on-failure --no-tests=error \
        --parallel "$(nproc)" "$@")
}
