#!/usr/bin/env bash
# Installs, idempotently, every Debian package that the build, the tests and the
# benchmarks need. Safe to run again: it does nothing when all are present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  libproj-dev proj-data proj-bin
  libdxflib-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev hyperfine
  xdg-utils
  xvfb xauth fonts-dejavu-core dpkg-dev xdotool
  libxcb1-dev libxcb-xtest0-dev
  python3
)
# Only for the comparison benchmarks and fuzzing (scripts/install-deps.sh --bench).
bench_packages=(
  gdal-bin clang libclang-rt-14-dev valgrind linux-perf
)
if [ "${1:-}" = "--bench" ]; then
  packages+=("${bench_packages[@]}")
fi
# Wanted but not required: the FreeCAD tests skip, with a message, without them.
optional_packages=(
  freecad
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_optional=()
for p in "${optional_packages[@]}"; do
  installed "$p" || missing_optional+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# One at a time, so that a package the archive lacks leaves the others installed.
for p in "${missing_optional[@]}"; do
  if ! $SUDO apt-get install -y -q --no-install-recommends "$p"; then
    echo "install-deps: optional package $p could not be installed; its tests will skip" >&2
  fi
done
