#!/bin/sh
# Builds and runs the libFuzzer target of the CAD link's JSON reader and its
# request and reply readers (clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; Qt Core from the system). Not part of the normal build.
#   tests/fuzz/build_cadlink_fuzz.sh [seconds]   (default 60)
# Inputs that found a fault are kept in tests/data/cadlink/fuzz-json/ and
# replayed by every run before fuzzing starts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${VELMORA_FUZZ_BUILD:-/tmp/velmora-cadlink-fuzz}
seconds=${1:-60}
mkdir -p "$out"

sources="$root/src/cadlink/JsonReader.cpp $root/src/cadlink/JsonText.cpp $root/src/cadlink/Variant.cpp \
  $root/src/cadlink/LinkReplies.cpp $root/src/cadlink/LinkRequests.cpp $root/src/cadlink/LinkResult.cpp"
flags="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src -I$here"

clang++ $flags $(pkg-config --cflags Qt6Core) -o "$out/cadlink_json_fuzz" "$here/cadlink_json_fuzz.cpp" $sources \
  $(pkg-config --libs Qt6Core)
corpus="$out/corpus-json"
kept="$root/tests/data/cadlink/fuzz-json"
mkdir -p "$corpus" "$kept"
# Seeds: the lines of the protocol's own examples.
i=0
grep '^{"id"' "$root/docs/cad-link-protocol.md" | while IFS= read -r line; do
  i=$((i + 1))
  printf '%s' "$line" > "$corpus/seed-$i"
done
# Replay the inputs that once found faults.
if [ -n "$(ls -A "$kept")" ]; then
  "$out/cadlink_json_fuzz" "$kept"/*
fi
"$out/cadlink_json_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -dict="$here/cadlink_json.dict" -artifact_prefix="$kept/" "$corpus"
