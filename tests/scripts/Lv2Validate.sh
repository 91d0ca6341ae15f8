#!/usr/bin/env bash
# The LV2 bundle's Turtle files against the schemas lv2-dev installs, with the LV2
# project's own validator. The one report allowed is lv2:enumeration on the operating level, a
# parameter: the schema puts it on ports, hosts read it on parameters too (see Lv2Metadata.cmake).
# Usage: Lv2Validate.sh BUNDLE
set -euo pipefail
bundle="${1:?usage: Lv2Validate.sh BUNDLE}"
report=$(sord_validate $(find /usr/lib/lv2 -name '*.ttl') "$bundle"/*.ttl 2>&1 || true)
echo "$report" | grep -v '^Found' || true
errors=$(grep -c '^error' <<<"$report" || true)
echo "$(grep '^Found' <<<"$report")"
if [ "$errors" -eq 1 ] && grep -A4 '^error' <<<"$report" | grep -q 'lv2core#enumeration'; then
    echo "Lv2Validate: clean but for lv2:enumeration on the operating level"
    exit 0
fi
echo "Lv2Validate: $errors error(s)"
exit 1
