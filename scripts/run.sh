#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: the shipped survey sample
# transformed from 2000/7 to 1992 and back with velmora-cli, on a copy in a temporary folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" >&2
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
