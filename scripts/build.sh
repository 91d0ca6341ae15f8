#!/usr/bin/env bash
# Sets up the machine, configures and builds. Usage: build.sh BUILD_DIR [cmake target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: build.sh BUILD_DIR [target...]}"
shift

juce_dir=$(bash "$root/scripts/setup.sh")

generator=()
[ -f "$build/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }

echo "build: configuring $build" >&2
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DJUCE_DIR="$juce_dir" \
    -DQUORIN47_WERROR=ON -DQUORIN47_BUILD_TESTS=ON >&2
targets=()
for t in "$@"; do targets+=(--target "$t"); done
echo "build: building ${*:-everything}" >&2
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}" >&2
