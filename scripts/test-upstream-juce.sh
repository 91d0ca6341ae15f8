#!/usr/bin/env bash
# Builds the plug-in (VST3 and LV2), the offline host and the module-level tests against upstream
# JUCE 8.0.12 (warnings as errors) and runs the tests that can differ between JUCE versions: the
# factory, exports, unloading, the LV2's metadata, and the hosted modules' latency, state and window.
# Usage: test-upstream-juce.sh BUILD_DIR. Skips with a message when the tarball is not here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: test-upstream-juce.sh BUILD_DIR}"

status=0
juce_dir=$(bash "$root/scripts/fetch-upstream-juce.sh") || status=$?
if [ "$status" -eq 3 ]; then
    echo "test-upstream-juce: SKIPPED: upstream JUCE 8.0.12 is not available here" >&2
    exit 0
elif [ "$status" -ne 0 ]; then
    exit "$status"
fi

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
echo "test-upstream-juce: building against $juce_dir in $build" >&2
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DJUCE_DIR="$juce_dir" \
    -DQUORIN47_WERROR=ON -DQUORIN47_BUILD_TESTS=ON -DQUORIN47_BUILD_BENCHMARKS=OFF >&2
cmake --build "$build" --parallel "$(nproc)" \
    --target Quorin47Channel_VST3 Quorin47Channel_LV2 quorin47-render module_tests host_tests render_cli_tests \
    lv2_tests >&2
(cd "$build" && bash "$root/scripts/with-display.sh" ctest --output-on-failure --no-tests=error --parallel "$(nproc)" \
    -R '^(FactoryInfo|ExportedSymbols|Unload|HostSession|HostView|Formats/EditorWindow|Lv2Host|Lv2Metadata|RenderCommandLine)\.')
