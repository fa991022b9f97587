#!/usr/bin/env bash
# Start-up of the desktop program: from exec to the first shown window and
# out again (velmora --exit-when-shown), on a virtual X display, with hyperfine.
#   bench/startup_bench.sh [BUILD_DIR]     (default build-rel)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-rel}"
program="$build/bin/velmora"
[ -x "$program" ] || { echo "startup_bench.sh: build $program first" >&2; exit 1; }
home="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT
sleep 1
export DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home"
hyperfine --warmup 3 --runs 20 "$program --exit-when-shown"
