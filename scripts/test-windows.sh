#!/usr/bin/env bash
# Cross-builds the plug-in module and our small VST3 host for 64-bit Windows from Debian's archive
# alone (Debian's JUCE 8 with our MinGW patch, mingw-w64 with sid's newer headers, libpng and
# libjpeg built from Debian's sources) and runs the Windows module tests of the main build against
# them, under Wine. Stops with a message when something it needs is not here.
# Usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
script=test-windows
source "$(dirname "$0")/common.sh"
main_build="${1:?usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}"
build="${2:?usage: test-windows.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}"

compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || { log "$compiler is not installed"; exit 1; }
major=$("$compiler" -dumpversion | cut -d. -f1 | tr -dc 0-9)
[ "${major:-0}" -ge 12 ] || { log "$compiler is GCC $major; GCC 12 or newer is needed"; exit 1; }
command -v wine >/dev/null || { log "wine is not installed"; exit 1; }

QUORIN47_WINDOWS_JUCE_DIR=$(bash "$root/scripts/patched-juce.sh" mingw)
{ read -r QUORIN47_MINGW_SYSROOT; read -r QUORIN47_WINDOWS_LIBS; } < <(bash "$root/scripts/windows-deps.sh")
[ -n "${QUORIN47_WINDOWS_LIBS:-}" ] || { log "the MinGW libraries could not be prepared"; exit 1; }
export QUORIN47_WINDOWS_JUCE_DIR QUORIN47_MINGW_SYSROOT QUORIN47_WINDOWS_LIBS

# JUCE's build runs its VST3 helper for Windows under Wine too.
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}"
variant windows-module "$build" Quorin47Channel_VST3 quorin47-vst3host
# The tests time how soon a window draws: they start with the prefix booted and no Wine process
# left over from the build.
wine_prefix_ready

QUORIN47_WINDOWS_BUILD="$build" test_variant "$main_build" -L windows
bash "$root/scripts/validate.sh" windows "$(artefact "$build" vst3_bundle)" \
    "$main_build/validator/windows.log"
