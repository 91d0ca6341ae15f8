#!/usr/bin/env bash
# Runs Steinberg's VST3 validator with its extended tests (-e) on one bundle: the Linux validator
# directly, the Windows one under Wine. The whole log goes to LOG; the summary line is printed, and
# on failure each failing test's name with its messages. Usage: validate.sh linux|windows BUNDLE LOG
set -euo pipefail
script=validate
source "$(dirname "$0")/common.sh"
platform="${1:?usage: validate.sh linux|windows BUNDLE LOG}"
bundle="${2:?usage: validate.sh linux|windows BUNDLE LOG}"
log_file="${3:?usage: validate.sh linux|windows BUNDLE LOG}"

[ -d "$bundle" ] || { log "no bundle at $bundle"; exit 1; }
validator=$(bash "$root/scripts/build-validator.sh" "$platform")
mkdir -p "$(dirname "$log_file")"
status=0
case "$platform" in
    linux) "$validator" -e "$bundle" >"$log_file" 2>&1 || status=$? ;;
    windows) WINEDEBUG="${WINEDEBUG:--all}" wine "$validator" -e "$(wine_path "$bundle")" >"$log_file" 2>&1 || status=$? ;;
esac

result=$(grep -a -E '^Result: ' "$log_file" | tail -n 1 | tr -d '\r' || true)
echo "validate ($platform): ${result:-no result line} [exit $status, log $log_file]"
if [ "$status" -ne 0 ] || ! grep -qE '^Result: [0-9]+ tests passed, 0 tests failed$' <<<"$result"; then
    # Each test starts with its name in brackets and ends in [Succeeded] or in a line ending "Failed]".
    tr -d '\r' <"$log_file" | awk '
        /^\[(Succeeded|.*Failed)\]$/ { if ($0 ~ /Failed/) { print "FAILED " name; printf "%s", lines } name = ""; lines = ""; next }
        /^\[.*\]$/ { name = $0; lines = ""; next }
        name != "" { lines = lines "    " $0 "\n" }
    '
    # A validator that ended before its summary (a crash, say): the end of its log tells where.
    [ -n "$result" ] || tail -n 20 "$log_file"
    exit 1
fi
