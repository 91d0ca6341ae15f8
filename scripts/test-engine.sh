#!/usr/bin/env bash
# The JUCE-free libraries beyond the main build: cross-compiled for Windows and run under Wine,
# and built with ThreadSanitizer and with AddressSanitizer + UndefinedBehaviorSanitizer.
# Usage: test-engine.sh BUILD_ROOT
set -euo pipefail
script=test-engine
source "$(dirname "$0")/common.sh"
out="${1:?usage: test-engine.sh BUILD_ROOT}"

export WINEDEBUG=-all
for flavour in windows tsan asan; do
    variant "engine-$flavour" "$out/$flavour"
done
test_variant "$out/windows"
TSAN_OPTIONS="halt_on_error=1" test_variant "$out/tsan"
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" test_variant "$out/asan"
