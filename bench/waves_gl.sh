#!/usr/bin/env bash
# The Waves tab's frames in vexaw under Xvfb with Mesa's software renderer (llvmpipe): for the
# demo and the stress waveform at fit, zoomed in 1,000 times and panned, the update time of each
# frame (ImGui and the canvas) and, apart, its GL time to glFinish with the vertex count.
#
#   bench/waves_gl.sh [VEXAW]
set -euo pipefail

vexaw=${1:-$(dirname "$0")/../build/bin/vexaw}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 VEXA_GUI_STATE="$work/state" VEXA_FRAME_STATS=1
{
  printf 'wait idle\n'
  for _ in $(seq 1 20); do printf 'keys Right\nwait idle\n'; done
  for _ in $(seq 1 10); do printf 'keys plus\nwait idle\n'; done
  for _ in $(seq 1 20); do printf 'keys Left\nwait idle\n'; done
  printf 'quit\n'
} >"$work/pan.script"
for demo in demo stress; do
  xvfb-run -a -s "-screen 0 1920x1080x24" env VEXA_GUI_TRACE="$work/$demo.trace" VEXA_GUI_SCRIPT="$work/pan.script" \
    "$vexaw" "--$demo" 2>/dev/null
done
python3 - "$work" <<'PY'
import re, statistics, sys
work = sys.argv[1]
for demo in ("demo", "stress"):
    update, gl, verts = [], [], []
    seen = False
    for line in open(f"{work}/{demo}.trace"):
        if line.startswith("waves area"): seen = True
        m = re.match(r"frame \d+ update ([\d.]+) ms", line)
        if m and seen: update.append(float(m.group(1)))
        m = re.match(r"gl \d+ ([\d.]+) ms (\d+) vertices", line)
        if m and seen: gl.append(float(m.group(1))); verts.append(int(m.group(2)))
    if not update:
        print(f"{demo}: no frames"); continue
    print(f"{demo}: {len(update)} frames; update median {statistics.median(update):.2f} ms, worst {max(update):.2f} ms; "
          f"GL median {statistics.median(gl):.2f} ms, worst {max(gl):.2f} ms; vertices median {int(statistics.median(verts))}, most {max(verts)}")
PY
