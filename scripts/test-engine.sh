#!/usr/bin/env bash
# The JUCE-free libraries beyond the main build: cross-compiled for Windows and run under Wine,
# and built with ThreadSanitizer and with AddressSanitizer + UndefinedBehaviorSanitizer.
# Usage: test-engine.sh BUILD_ROOT
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: test-engine.sh BUILD_ROOT}"

run() { # name, extra cmake arguments...
    local dir="$out/$1"
    shift
    echo "test-engine: $dir" >&2
    local generator=()
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DQUORIN47_ENGINE_ONLY=ON \
        -DQUORIN47_WERROR=ON -DQUORIN47_BUILD_BENCHMARKS=OFF "$@" >&2
    cmake --build "$dir" --parallel "$(nproc)" >&2
    (cd "$dir" && ctest --output-on-failure --parallel "$(nproc)")
}

export WINEDEBUG=-all
run windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
TSAN_OPTIONS="halt_on_error=1" run tsan -DQUORIN47_SANITIZE=thread
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" run asan -DQUORIN47_SANITIZE=address
