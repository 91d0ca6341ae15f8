#!/usr/bin/env bash
# Cross-builds the plug-in module and our small VST3 host for 64-bit Windows (upstream JUCE 8.0.12
# with our MinGW patch, Debian's mingw-w64) and runs the Windows module tests of the main build
# against them, under Wine. Skips with a message when something it needs is not here.
# Usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
main_build="${1:?usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}"
build="${2:?usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}"
headers="${QUORIN47_MINGW_HEADERS:-$root/../shared/windows/mingw-w64-headers}"
skip() { echo "test-windows: SKIPPED: $*" >&2; exit 0; }

[ -f "$headers/d2d1_3.h" ] || skip "the newer mingw-w64 headers are not at $headers"
compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || skip "$compiler is not installed"
major=$("$compiler" -dumpversion | cut -d. -f1 | tr -dc 0-9)
[ "${major:-0}" -ge 12 ] || skip "$compiler is GCC $major; GCC 12 or newer is needed"
command -v wine >/dev/null || skip "wine is not installed"

status=0
juce_dir=$(bash "$root/scripts/windows-juce.sh") || status=$?
[ "$status" -ne 3 ] || skip "upstream JUCE 8.0.12 is not available here"
[ "$status" -eq 0 ] || exit "$status"

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
echo "test-windows: cross-building the module and the host in $build" >&2
# JUCE's build runs its VST3 helper for Windows under Wine too.
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}"
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DJUCE_DIR="$juce_dir" \
    -DQUORIN47_MINGW_HEADERS="$headers" -DQUORIN47_WERROR=ON \
    -DQUORIN47_BUILD_TESTS=OFF -DQUORIN47_BUILD_BENCHMARKS=OFF >&2
cmake --build "$build" --parallel "$(nproc)" --target Quorin47Channel_VST3 quorin47-vst3host >&2

(cd "$main_build" && QUORIN47_WINDOWS_BUILD="$build" bash "$root/scripts/with-display.sh" \
    ctest --output-on-failure --no-tests=error -L windows)
