#!/bin/sh
# Builds and runs the libFuzzer targets of the drawing readers (the element
# dump, the LISP entity dump and the ".zmb" big-table store; clang with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer). Not part of the normal build.
#   tests/fuzz/build_drawing_fuzz.sh [seconds per target]   (default 60)
# Inputs that found a fault are kept in tests/data/drawing/fuzz-*/ and
# replayed by every run before fuzzing starts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${VELMORA_FUZZ_BUILD:-/tmp/velmora-drawing-fuzz}
seconds=${1:-60}
mkdir -p "$out"

sources="$root/src/drawing/CmEntity.cpp $root/src/drawing/SimplifyEntity.cpp $root/src/drawing/Justification.cpp \
  $root/src/drawing/DumpLines.cpp $root/src/drawing/DumpValues.cpp $root/src/drawing/ElementDump.cpp \
  $root/src/drawing/LispDump.cpp $root/src/drawing/BigTableStore.cpp $root/src/common/Numbers.cpp $root/src/common/TextEncoding.cpp"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src -I$here"

for target in element lisp bigtable; do
  clang++ $flags -o "$out/drawing_${target}_fuzz" "$here/drawing_${target}_fuzz.cpp" $sources
  corpus="$out/corpus-$target"
  kept="$root/tests/data/drawing/fuzz-$target"
  mkdir -p "$corpus" "$kept"
  for seed in "$root/tests/data/drawing/${target}"-*.dump; do
    [ -f "$seed" ] && { printf '\003'; cat "$seed"; } > "$corpus/seed-$(basename "$seed")"
  done
  # Replay the inputs that once found faults.
  if [ -n "$(ls -A "$kept")" ]; then
    "$out/drawing_${target}_fuzz" "$kept"/*
  fi
  "$out/drawing_${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -max_len=100000 -artifact_prefix="$kept/" "$corpus"
done
