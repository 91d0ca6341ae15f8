#!/usr/bin/env bash
# Does all set-up, builds the plug-in, installs the VST3 into ~/.vst3 and the LV2 into ~/.lv2, and
# renders the built-in material through the installed VST3 with the offline host.
set -euo pipefail
script=demo
source "$(dirname "$0")/common.sh"
build="${QUORIN47_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" "$build" Quorin47Channel_VST3 Quorin47Channel_LV2 quorin47-render quorin47-screenshot

install_bundle() { # bundle, destination folder
    local name
    name=$(basename "$1")
    log "installing $1 into $2"
    mkdir -p "$2"
    rm -rf "${2:?}/$name"
    cp -r "$1" "$2/$name"
}
install_bundle "$(artefact "$build" vst3_bundle)" "$HOME/.vst3"
install_bundle "$(artefact "$build" lv2_bundle)" "$HOME/.lv2"

"$build/tools/render/quorin47-render" --demo-folder "$build/demo" "$@"
"$build/tools/screenshot/quorin47-screenshot" "$build/demo"
