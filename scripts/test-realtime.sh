#!/usr/bin/env bash
# Builds the modules and a host of JUCE's under RealtimeSanitizer (clang 22, JUCE patched for
# clang) and plays a busy session through the VST3 and the LV2 (scripts' display: the window is
# open too), then renders through the VST3 in our own VST3 host: any allocation, lock or blocking
# call inside the channel's processBlock fails the run with the sanitizer's report. Usage: test-realtime.sh BUILD_DIR
set -euo pipefail
script=test-realtime
source "$(dirname "$0")/common.sh"
build="${1:?usage: test-realtime.sh BUILD_DIR}"

clang_variant realtime "$build" Quorin47Channel_VST3 Quorin47Channel_LV2 quorin47-rtsession quorin47-vst3host
RTSAN_OPTIONS="halt_on_error=1:external_symbolizer_path=$(symbolizer)" \
    test_variant "$build"
