#!/usr/bin/env bash
# Builds the fuzz targets with clang 22 (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer;
# JUCE patched for clang) and runs each over its seed corpus and its regression inputs, then lets it
# explore for a bounded time (30 s each; the cache variable QUORIN47_FUZZ_SECONDS says otherwise).
# Usage: test-fuzz.sh BUILD_DIR
set -euo pipefail
script=test-fuzz
source "$(dirname "$0")/common.sh"
build="${1:?usage: test-fuzz.sh BUILD_DIR}"

clang_variant fuzz "$build" quorin47-fuzz-state quorin47-fuzz-console-id quorin47-fuzz-registry quorin47-fuzz-wav-file \
    quorin47-fuzz-vst3-state quorin47-fuzz-lv2-state
# Symbolised reports; the fuzzers' own leaks of their one-time world are reachable, not lost.
ASAN_OPTIONS="symbolize=1:external_symbolizer_path=$(symbolizer)" \
    UBSAN_OPTIONS="print_stacktrace=1" test_variant "$build"
