#!/usr/bin/env bash
# The dock's cost in a frame, under Xvfb with Mesa's software renderer: the update time of
# frames while a splitter is dragged back and forth, with the default layout and with 11 tabs
# (three of them in torn-off windows), beside the frames of the start page alone; then the
# dock's split of the update and its heap allocations per frame, headless.
#
#   bench/gui_dock.sh [VEXAW] [DRAGS]
set -euo pipefail

vexaw=$(realpath "${1:-$(dirname "$0")/../build/bin/vexaw}")
drags=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1

{
  printf 'wait idle\n'
  for _ in $(seq 1 "$drags"); do printf 'drag 299 300 420 300\ndrag 420 300 299 300\n'; done
  printf 'quit\n'
} >"$work/drag.script"
many='(surfaces:[Main((nodes:[Horizontal((fraction:0.22)),Vertical((fraction:0.45)),Vertical((fraction:0.68)),Leaf((tabs:[Hierarchy,Project])),Leaf((tabs:[Signals])),Leaf((tabs:[Waves,Editor(1,1)])),Leaf((tabs:[Terminal,Problems]))])),Window((nodes:[Leaf((tabs:[Why]))]),()),Window((nodes:[Leaf((tabs:[Dataflow,Search]))]),()),Window((nodes:[Leaf((tabs:[Deltas]))]),())])'
printf '{"dock":"%s","tab-windows":"{1:(pos:(500.0,120.0),size:(400.0,300.0)),2:(pos:(560.0,180.0),size:(400.0,300.0)),3:(pos:(620.0,240.0),size:(400.0,300.0))}"}' "$many" >"$work/many.state"

xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -e
  cd "'"$work"'"
  VEXA_GUI_STATE=default.state VEXA_FRAME_STATS=1 VEXA_GUI_TRACE=default.trace VEXA_GUI_SCRIPT=drag.script "'"$vexaw"'" 2>/dev/null
  VEXA_GUI_STATE=many.state VEXA_FRAME_STATS=1 VEXA_GUI_TRACE=many.trace VEXA_GUI_SCRIPT=drag.script "'"$vexaw"'" 2>/dev/null
'

python3 - "$work" <<'PY'
import re, statistics, sys
work = sys.argv[1]
frame = re.compile(r"frame (\d+) update ([\d.]+) ms")
for name in ("default", "many"):
    times = [float(m.group(2)) for l in open(f"{work}/{name}.trace") if (m := frame.match(l.strip()))][5:]
    times.sort()
    print(f"{name}: {len(times)} frames, update median {statistics.median(times):.3f} ms, "
          f"90th {times[int(len(times) * 0.9)]:.3f} ms, worst {times[-1]:.3f} ms")
PY

# The dock's split of the update and its allocations, headless (build target vexa_bench_dock_frame).
split="$(dirname "$vexaw")/../bench/vexa_bench_dock_frame"
if [ -x "$split" ]; then taskset -c 0 "$split" 2>/dev/null || "$split" 2>/dev/null; fi
