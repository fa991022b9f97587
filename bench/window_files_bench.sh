#!/bin/sh
# "Start !" of the desktop program (offscreen, the real window with its
# progress window and list) against velmora-cli transform on the same files,
# 2000/7 -> 1992, in place: a list of many small files and, unless
# VELMORA_BENCH_BIG_MB is 0, one big file with the peak memory of each run.
#   bench/window_files_bench.sh [build folder]
# Environment: VELMORA_BENCH_DIR (work folder, default /tmp/velmora-window-bench),
#   VELMORA_BENCH_FILES (small files, 10000), VELMORA_BENCH_FILE_LINES (lines in
#   each, 20), VELMORA_BENCH_BIG_MB (the big file, 1024; 0 skips it, as CI does),
#   VELMORA_BENCH_RUNS (runs of each, 3).
# Every run transforms the files in place, so each one starts from a fresh copy
# (hyperfine --prepare; the copy is not timed).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
work=${VELMORA_BENCH_DIR:-/tmp/velmora-window-bench}
count=${VELMORA_BENCH_FILES:-10000}
lines=${VELMORA_BENCH_FILE_LINES:-20}
big_mb=${VELMORA_BENCH_BIG_MB:-1024}
runs=${VELMORA_BENCH_RUNS:-3}
window=$build/bin/velmora-window-files-bench
cli=$build/bin/velmora-cli
for program in "$window" "$cli"; do
  [ -x "$program" ] || { echo "missing $program: build the project first" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen
mkdir -p "$work"

echo "== generating $count files of $lines lines in $work/small.orig"
python3 - "$work" "$count" "$lines" <<'PY'
import os, random, sys
work, count, lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
orig = os.path.join(work, "small.orig")
os.makedirs(orig, exist_ok=True)
rnd = random.Random(7)
for f in range(count):
    with open(os.path.join(orig, f"s{f:05d}.txt"), "w", newline="") as out:
        for i in range(1, lines + 1):
            out.write(f"{i} {rnd.uniform(5500000, 6050000):.3f} {rnd.uniform(7420000, 7580000):.3f} 101.5\r\n")
with open(os.path.join(work, "small.list"), "w") as out:
    for f in range(count):
        out.write(os.path.join(work, "small", f"s{f:05d}.txt") + "\n")
PY

echo "== $count small files, 2000/7 -> 1992 in place"
hyperfine --runs "$runs" --export-json "$work/small.json" \
  --prepare "rm -rf $work/small && cp -r $work/small.orig $work/small" \
  -n window "$window 2000/7 1992 $work/small.list" \
  -n velmora-cli "xargs -s 1900000 -a $work/small.list $cli transform --from 2000/7 --to 1992 > /dev/null"

if [ "$big_mb" -gt 0 ]; then
  echo "== one file of $big_mb MB, 2000/7 -> 1992 in place"
  python3 "$here/files_generate.py" "$work" --lines 1 --dxf-lines 1 --dxf-features 1 --big-mb "$big_mb" > /dev/null
  mv "$work/big.txt" "$work/big.orig"
  echo "$work/big.txt" > "$work/big.list"
  # Each run in its own measuring process, so each peak is its own.
  measure='import resource, subprocess, sys, time
start = time.time()
subprocess.run(sys.argv[2:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"big file, {sys.argv[1]}: {time.time() - start:.1f} s, peak resident memory {peak:.1f} MB")'
  cp "$work/big.orig" "$work/big.txt"
  python3 -c "$measure" window "$window" 2000/7 1992 "$work/big.list"
  cp "$work/big.orig" "$work/big.txt"
  python3 -c "$measure" velmora-cli "$cli" transform --from 2000/7 --to 1992 "$work/big.txt"
  rm -f "$work/big.orig" "$work/big.txt" "$work/big.txt.bak"
fi

python3 - "$work" <<'PY'
import json, os, sys
r = {x["command"]: x["mean"] for x in json.load(open(os.path.join(sys.argv[1], "small.json")))["results"]}
print(f"small files: window {r['window']:.2f} s, velmora-cli {r['velmora-cli']:.2f} s, "
      f"window/cli {r['window'] / r['velmora-cli']:.2f} (goal <= 1.10)")
PY
