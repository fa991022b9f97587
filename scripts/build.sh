#!/usr/bin/env bash
# Installs what is missing, configures and builds into ./build (or $VELMORA_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S "$root" -B "$build" -G Ninja -DVELMORA_WERROR="$werror" >/dev/null
cmake --build "$build"
