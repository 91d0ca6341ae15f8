#!/usr/bin/env bash
# Builds the fuzz targets with clang 22 (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer;
# JUCE patched for clang) and runs each over its seed corpus and its regression inputs, then lets it
# explore for a bounded time (30 s each; the cache variable QUORIN47_FUZZ_SECONDS says otherwise).
# Usage: test-fuzz.sh BUILD_DIR
set -euo pipefail
script=test-fuzz
source "$(dirname "$0")/common.sh"
build="${1:?usage: test-fuzz.sh BUILD_DIR}"

command -v clang++-22 >/dev/null || { log "clang++-22 is not installed"; exit 1; }
QUORIN47_CLANG_JUCE_DIR=$(bash "$root/scripts/patched-juce.sh" clang)
export QUORIN47_CLANG_JUCE_DIR
variant fuzz "$build" quorin47-fuzz-state quorin47-fuzz-console-id quorin47-fuzz-registry quorin47-fuzz-wav-file
# Symbolised reports; the fuzzers' own leaks of their one-time world are reachable, not lost.
ASAN_OPTIONS="symbolize=1:external_symbolizer_path=$(command -v llvm-symbolizer-22 || true)" \
    UBSAN_OPTIONS="print_stacktrace=1" test_variant "$build"
