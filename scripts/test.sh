#!/usr/bin/env bash
# Does all set-up, builds everything and runs the whole test suite.
set -euo pipefail
script=test
source "$(dirname "$0")/common.sh"
build="${QUORIN47_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" "$build"
test_variant "$build" -LE windows
bash "$root/scripts/validate.sh" linux "$(artefact "$build" vst3_bundle)" \
    "$build/validator/linux.log"
bash "$root/scripts/test-windows.sh" "$build" "$build/windows-module"
# The release users install, made from those builds and checked as users meet it.
bash "$root/scripts/package.sh" "$build" "$build/windows-module"
bash "$root/scripts/with-display.sh" bash "$root/scripts/test-release.sh" "$build" "$build/windows-module"
bash "$root/scripts/test-signing.sh" "$build" "$build/windows-module"
bash "$root/scripts/test-engine.sh" "$build/engine"
bash "$root/scripts/test-fuzz.sh" "$build/fuzz"
bash "$root/scripts/test-realtime.sh" "$build/realtime"
