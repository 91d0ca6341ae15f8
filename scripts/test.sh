#!/usr/bin/env bash
# Does all set-up, builds everything and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORIN47_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" "$build"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)")
bash "$root/scripts/test-engine.sh" "$build/engine"
