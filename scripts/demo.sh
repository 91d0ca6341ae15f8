#!/usr/bin/env bash
# Does all set-up, builds the plug-in, installs it into ~/.vst3 and renders the built-in
# material through the installed module with the offline host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORIN47_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" "$build" Quorin47Channel_VST3 quorin47-render quorin47-screenshot

bundle=$(find "$build/src/Quorin47Channel_artefacts" -maxdepth 3 -name 'Quorin47 Channel.vst3' -type d | head -n 1)
installed="$HOME/.vst3/Quorin47 Channel.vst3"
echo "demo: installing $bundle into $HOME/.vst3" >&2
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -r "$bundle" "$installed"

"$build/tools/render/quorin47-render" --demo-folder "$build/demo" "$@"
"$build/tools/screenshot/quorin47-screenshot" "$build/demo"
