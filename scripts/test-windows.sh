#!/usr/bin/env bash
# Cross-builds the plug-in module and our small VST3 host for 64-bit Windows from Debian's archive
# alone (Debian's JUCE 8 with our MinGW patch, mingw-w64 with sid's newer headers, libpng and
# libjpeg built from Debian's sources) and runs the Windows module tests of the main build against
# them, under Wine. Stops with a message when something it needs is not here.
# Usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
main_build="${1:?usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}"
build="${2:?usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}"
fail() { echo "test-windows: $*" >&2; exit 1; }

compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || fail "$compiler is not installed"
major=$("$compiler" -dumpversion | cut -d. -f1 | tr -dc 0-9)
[ "${major:-0}" -ge 12 ] || fail "$compiler is GCC $major; GCC 12 or newer is needed"
command -v wine >/dev/null || fail "wine is not installed"

juce_dir=$(bash "$root/scripts/windows-juce.sh")
{ read -r sysroot; read -r libs; } < <(bash "$root/scripts/windows-deps.sh")
[ -n "${libs:-}" ] || fail "the MinGW libraries could not be prepared"

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
echo "test-windows: cross-building the module and the host in $build" >&2
# JUCE's build runs its VST3 helper for Windows under Wine too.
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}" CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)"
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DJUCE_DIR="$juce_dir" \
    -DQUORIN47_MINGW_SYSROOT="$sysroot" -DQUORIN47_WINDOWS_LIBS="$libs" -DQUORIN47_WERROR=ON \
    -DQUORIN47_BUILD_TESTS=OFF -DQUORIN47_BUILD_BENCHMARKS=OFF >&2
cmake --build "$build" --parallel "$(nproc)" --target Quorin47Channel_VST3 quorin47-vst3host >&2

(cd "$main_build" && QUORIN47_WINDOWS_BUILD="$build" bash "$root/scripts/with-display.sh" \
    ctest --output-on-failure --no-tests=error -L windows)
bash "$root/scripts/validate.sh" windows "$build/src/Quorin47Channel_artefacts/Release/VST3/Quorin47 Channel.vst3" \
    "$main_build/validator/windows.log"
