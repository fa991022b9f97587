#!/usr/bin/env bash
# Sets up, builds and runs the program's main job on the shipped catalogue.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" >&2
"$build/bin/velmora-cli" systems
