#!/usr/bin/env bash
# Pictures of the desktop program's four pages, taken from the real program
# on a virtual X display (Xvfb): OUT/page-0.png ... page-3.png.
#   scripts/screenshots.sh [OUT]     (default docs/screenshots)
# Runs with fresh settings, so the pictures show the program as first started.
# Needs a built tree ($VELMORA_BUILD_DIR or ./build) and xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/screenshots}"
program="$build/bin/velmora"
[ -x "$program" ] || { echo "screenshots.sh: $program is not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshots.sh: xvfb-run is missing (scripts/install-deps.sh)" >&2; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$out"
rm -f "$out"/page-[0-3].png
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb \
  LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1024x768x24" "$program" --screenshots "$out" >/dev/null

status=0
for page in 0 1 2 3; do
  file="$out/page-$page.png"
  # A PNG starts with \x89PNG; a picture of a real window is more than a few bytes.
  if [ ! -s "$file" ] || [ "$(head -c 4 "$file" | tail -c 3)" != "PNG" ] || \
     [ "$(stat -c %s "$file")" -lt 2000 ]; then
    echo "screenshots.sh: $file is missing or not a picture of the window" >&2
    status=1
  else
    echo "$file"
  fi
done
exit $status
