#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or a private Xvfb started for it and stopped after.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null; then
    exec "$@"
fi
for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 300); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
done
echo "with-display: Xvfb on :$n" >&2
DISPLAY=":$n" "$@"
