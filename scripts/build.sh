#!/usr/bin/env bash
# Sets up the machine, configures and builds the main variant. Usage: build.sh BUILD_DIR [target...]
set -euo pipefail
script=build
source "$(dirname "$0")/common.sh"
build="${1:?usage: build.sh BUILD_DIR [target...]}"
shift

QUORIN47_JUCE_DIR=$(bash "$root/scripts/setup.sh")
export QUORIN47_JUCE_DIR
variant main "$build" "$@"
