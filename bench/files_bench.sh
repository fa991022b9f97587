#!/bin/sh
# Text and DXF file transformation, 2000/7 -> 1992, timed side by side with
# cs2cs (text: the same points in its own layout) and ogr2ogr (GDAL's DXF
# driver, EPSG:2178 -> EPSG:2180), and the peak memory of a 1 GB text file.
#   bench/files_bench.sh [build folder]
# Environment: VELMORA_BENCH_DIR (work folder, default /tmp/velmora-files-bench),
#   VELMORA_BENCH_LINES (survey lines, 1000000), VELMORA_BENCH_DXF_LINES (200000),
#   VELMORA_BENCH_DXF_FEATURES (features of the mixed survey plan, 4000),
#   VELMORA_BENCH_BIG_MB (size of the memory test file, 1024; 0 skips it),
#   VELMORA_BENCH_RUNS (hyperfine runs, 5).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
work=${VELMORA_BENCH_DIR:-/tmp/velmora-files-bench}
lines=${VELMORA_BENCH_LINES:-1000000}
dxf_lines=${VELMORA_BENCH_DXF_LINES:-200000}
dxf_features=${VELMORA_BENCH_DXF_FEATURES:-4000}
big_mb=${VELMORA_BENCH_BIG_MB:-1024}
runs=${VELMORA_BENCH_RUNS:-5}
mkdir -p "$work"

driver=$build/bin/velmora-files-bench
if [ ! -x "$driver" ]; then
  # The bench target is not in this build: compile the driver against its libraries.
  driver=$work/velmora-files-bench
  g++ -std=c++20 -O2 -I"$root/src" -o "$driver" "$here/files/files_bench_driver.cpp" \
    "$build/src/files/libvelmora_files.a" "$build/src/systems/libvelmora_systems.a" \
    "$build/src/controlpoints/libvelmora_controlpoints.a" "$build/src/common/libvelmora_common.a" \
    $(pkg-config --libs proj) $(pkg-config --libs Qt6Core 2>/dev/null || echo -lQt6Core)
fi

big_note=""
if [ "$big_mb" -gt 0 ]; then big_note=", a $big_mb MB file"; fi
echo "== generating $lines survey lines, $dxf_lines DXF lines$big_note in $work"
python3 "$here/files_generate.py" "$work" --lines "$lines" --dxf-lines "$dxf_lines" \
  --dxf-features "$dxf_features" --big-mb "$big_mb"

# The command-line tool, when built, runs the same work through the session.
cli=$build/bin/velmora-cli
set --
if [ -x "$cli" ]; then
  set -- -n velmora-cli "$cli transform --from 2000/7 --to 1992 -o $work/survey_cli_1992.txt $work/survey.txt < /dev/null"
fi

echo "== text file, 2000/7 -> 1992"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/text.json" \
  -n velmora "$driver text 2000/7 1992 $work/survey.txt $work/survey_1992.txt" \
  -n cs2cs "cs2cs -f %.3f EPSG:2178 EPSG:2180 < $work/survey_cs2cs.txt > $work/survey_cs2cs_1992.txt" "$@"

if command -v ogr2ogr > /dev/null; then
  echo "== DXF, 2000/7 -> 1992"
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/dxf.json" \
    -n velmora "$driver dxf 2000/7 1992 $work/plan.dxf $work/plan_1992.dxf" \
    -n ogr2ogr "rm -f $work/plan_ogr.dxf; ogr2ogr -f DXF $work/plan_ogr.dxf $work/plan.dxf -s_srs EPSG:2178 -t_srs EPSG:2180"
  echo "== DXF survey plan (outlines, hatches, labels, symbols, arcs), 2000/7 -> 1992"
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/dxf_mixed.json" \
    -n velmora "$driver dxf 2000/7 1992 $work/plan_mixed.dxf $work/plan_mixed_1992.dxf" \
    -n ogr2ogr "rm -f $work/plan_mixed_ogr.dxf; ogr2ogr -f DXF $work/plan_mixed_ogr.dxf $work/plan_mixed.dxf -s_srs EPSG:2178 -t_srs EPSG:2180"
else
  echo "== ogr2ogr not found (package gdal-bin): DXF comparison skipped"
fi

python3 - "$work" "$lines" "$dxf_lines" <<'PY'
import json, os, sys
work, lines, dxf_lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def means(name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return None
    return {r["command"]: r["mean"] for r in json.load(open(path))["results"]}
t = means("text.json")
print(f"text: velmora {lines / t['velmora']:,.0f} points/s, cs2cs {lines / t['cs2cs']:,.0f} points/s, "
      f"ratio {t['cs2cs'] / t['velmora']:.2f} (goal >= 5)")
if "velmora-cli" in t:
    print(f"text: velmora-cli {lines / t['velmora-cli']:,.0f} points/s, ratio to cs2cs {t['cs2cs'] / t['velmora-cli']:.2f}")
d = means("dxf.json")
if d:
    points = 2 * dxf_lines
    print(f"dxf:  velmora {points / d['velmora']:,.0f} points/s, ogr2ogr {points / d['ogr2ogr']:,.0f} points/s, "
          f"ratio {d['ogr2ogr'] / d['velmora']:.2f} (goal >= 30)")
m = means("dxf_mixed.json")
if m:
    points = int(open(os.path.join(work, "plan_mixed.points")).read())
    print(f"dxf plan: velmora {points / m['velmora']:,.0f} points/s, ogr2ogr {points / m['ogr2ogr']:,.0f} points/s, "
          f"ratio {m['ogr2ogr'] / m['velmora']:.2f} (goal >= 30)")
PY

if [ "$big_mb" -gt 0 ]; then
  # Memory does not depend on the projection: the identity target times the
  # streaming alone and keeps this step short.
  echo "== peak memory, $big_mb MB text file (file handling, identity transformation)"
  python3 - "$driver" "$work" <<'PY'
import resource, subprocess, sys, time
driver, work = sys.argv[1], sys.argv[2]
start = time.time()
subprocess.run([driver, "text", "2000/7", "identity", f"{work}/big.txt", f"{work}/big_1992.txt"], check=True,
               stdout=subprocess.DEVNULL)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"big file: {time.time() - start:.1f} s, peak resident memory {peak:.1f} MB")
PY
  rm -f "$work/big.txt" "$work/big_1992.txt"
fi
