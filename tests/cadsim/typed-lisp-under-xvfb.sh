#!/usr/bin/env bash
# velmora-cadsim on a virtual display: finds its window by the X11 class of the
# product it plays, types a LISP line into its command line through XTest (as the
# link's typed-command route does) and reads the file that line writes.
# Usage (under xvfb-run): typed-lisp-under-xvfb.sh VELMORA-CADSIM DRAWING.dxf
set -euo pipefail
cadsim=$1
drawing=$2
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$cadsim" --platform 12 --drawing "$drawing" &
pid=$!
wid=
for _ in $(seq 200); do
  wid=$(xdotool search --onlyvisible --class '^AutoCAD$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.05
done
[ -n "$wid" ] || { echo "no window of class AutoCAD"; exit 1; }
title=$(xdotool getwindowname "$wid")
[ "$title" = "AutoCAD 2021 - [sample.dxf]" ] || { echo "unexpected title: $title"; exit 1; }
[ -S "$XDG_RUNTIME_DIR/velmora-cad/ole.AutoCAD.Application" ] || { echo "no automation socket"; exit 1; }

# A path with a space. (A Polish letter typed by xdotool on Xvfb is lost on the
# way; the link's own X11 desktop lends it a spare key and waits for the
# toolkit to take the new map, which the CAD link's end-to-end test proves.)
answer="$work/odp 1.txt"
xdotool windowfocus --sync "$wid"
xdotool type --delay 2 "(setq f (open \"$answer\" \"w\")) (print (sslength (ssget \"_X\")) f) (close f)"
xdotool key Return
for _ in $(seq 100); do
  [ -s "$answer" ] && break
  sleep 0.05
done
content=$(cat "$answer" 2>/dev/null || true)
[ "$content" = $'\n8 ' ] || { echo "unexpected answer file: '$content'"; exit 1; }
echo "typed LISP ran and wrote its answer"
