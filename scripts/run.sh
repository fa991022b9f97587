#!/usr/bin/env bash
# Sets up, builds and starts the desktop program velmora. Without a display it
# says so and runs the command-line sample instead: the shipped survey
# transformed from 2000/7 to 1992 and back with velmora-cli, on a copy in a
# temporary folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" >&2

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the desktop program: $build/bin/velmora"
  exec "$build/bin/velmora" "$@"
fi

echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the desktop program cannot be shown."
echo "Running the command-line sample instead."
cli="$build/bin/velmora-cli"
sample="$root/data/samples/survey-2000-7.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
survey="$work/survey.txt"
cp "$sample" "$survey"
echo "Recognised system of $(basename "$sample"): $("$cli" recognize "$survey")"
echo "2000/7 -> 1992:"
"$cli" transform --from 2000/7 --to 1992 --backup "$survey"
head -n 6 "$survey"
echo "1992 -> 2000/7:"
"$cli" transform --from 1992 --to 2000/7 "$survey"
head -n 6 "$survey"
if cmp -s "$sample" "$survey"; then
  echo "Round trip: the file is again byte for byte the sample."
else
  echo "Round trip: the file differs from the sample:" >&2
  diff "$sample" "$survey" >&2 || true
  exit 1
fi
