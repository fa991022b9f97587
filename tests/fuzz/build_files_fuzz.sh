#!/bin/sh
# Builds and runs the libFuzzer targets of the text and DXF file readers
# (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer).
# Not part of the normal build.
#   tests/fuzz/build_files_fuzz.sh [seconds per target]   (default 60)
# Inputs that found a fault are kept in tests/data/files/fuzz-*/ and replayed
# by every run before fuzzing starts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${VELMORA_FUZZ_BUILD:-/tmp/velmora-files-fuzz}
seconds=${1:-60}
mkdir -p "$out"

sources="$root/src/files/LineReader.cpp $root/src/files/FileStreams.cpp $root/src/files/CoordinateLine.cpp \
  $root/src/files/TextFile.cpp $root/src/files/DxfFile.cpp $root/src/files/DxfRewriter.cpp \
  $root/src/files/DxfEntityCodes.cpp $root/src/files/DxfObjectFrame.cpp $root/src/files/FixedDecimal.cpp \
  $root/src/files/SystemErrorText.cpp $root/src/common/Numbers.cpp"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src -I$here"

for target in text dxf; do
  clang++ $flags -o "$out/files_${target}_fuzz" "$here/files_${target}_fuzz.cpp" $sources
  corpus="$out/corpus-$target"
  kept="$root/tests/data/files/fuzz-$target"
  mkdir -p "$corpus" "$kept"
  if [ "$target" = text ]; then
    cp "$root/tests/data/files/survey_2000_7.txt" "$corpus/seed" 2>/dev/null || true
  else
    for seed in plan_2000_7 entities_2000_7 ezdxf_plan_2000_7; do
      cp "$root/tests/data/files/$seed.dxf" "$corpus/seed-$seed" 2>/dev/null || true
    done
  fi
  # Replay the inputs that once found faults.
  if [ -n "$(ls -A "$kept")" ]; then
    "$out/files_${target}_fuzz" "$kept"/*
  fi
  "$out/files_${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -max_len=100000 -artifact_prefix="$kept/" "$corpus"
done
