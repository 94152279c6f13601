#!/usr/bin/env bash
# Figures of vexaw's own speed, from its start-up trace and GUI trace, under Xvfb with Mesa's
# software renderer:
#   1. the first frame after "main" (median of 10 starts);
#   2. frames drawn in 10 s of idle after the first "idle" line (none expected);
#   3. the update time while a script types into the command palette (median and worst),
#      beside the frames of the same run that had no input.
#
#   bench/gui_frames.sh [VEXAW] [STARTS]
set -euo pipefail

vexaw=${1:-$(dirname "$0")/../build/bin/vexaw}
starts=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 VEXA_GUI_STATE="$work/state"

printf 'quit\n' >"$work/quit.script"
printf 'wait 10000\nquit\n' >"$work/idle.script"
{
  printf 'wait 1\n%.0s' $(seq 1 60)
  printf 'keys Ctrl+Shift+P\n'
  for _ in $(seq 1 250); do printf 'text a\nkeys Backspace\n'; done
  printf 'keys Escape\nquit\n'
} >"$work/typing.script"

xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -e
  for i in $(seq 1 '"$starts"'); do
    VEXA_STARTUP="'"$work"'/startup.$i" VEXA_GUI_SCRIPT="'"$work"'/quit.script" "'"$vexaw"'" 2>/dev/null
  done
  VEXA_FRAME_STATS=1 VEXA_GUI_TRACE="'"$work"'/idle.trace" VEXA_GUI_SCRIPT="'"$work"'/idle.script" "'"$vexaw"'" 2>/dev/null
  VEXA_FRAME_STATS=1 VEXA_GUI_TRACE="'"$work"'/typing.trace" VEXA_GUI_SCRIPT="'"$work"'/typing.script" "'"$vexaw"'" 2>/dev/null
'

python3 - "$work" "$starts" <<'PY'
import re, statistics, sys
work, starts = sys.argv[1], int(sys.argv[2])

first = []
for i in range(1, starts + 1):
    for line in open(f"{work}/startup.{i}"):
        if line.rstrip().endswith("first frame drawn"):
            first.append(float(line.split()[0]))
print(f"first frame after main: median {statistics.median(first):.1f} ms over {len(first)} starts "
      f"(min {min(first):.1f}, max {max(first):.1f})")

lines = [l.strip() for l in open(f"{work}/idle.trace")]
frame = re.compile(r"frame (\d+) update ([\d.]+) ms interval ([\d.]+) ms")
idle_at = [i for i, l in enumerate(lines) if l.startswith("idle ")]
# The second idle line is the one after the wait step began; count frames until the wake.
start = idle_at[1] if len(idle_at) > 1 else idle_at[0]
drawn = 0
for l in lines[start + 1:]:
    m = frame.match(l)
    if m:
        if float(m.group(3)) >= 9990:
            break
        drawn += 1
print(f"frames in 10 s of idle: {drawn}")

typing, empty = [], []
first_update = None
phase = None
for l in (x.strip() for x in open(f"{work}/typing.trace")):
    if l == "command 41":
        phase = "typing"
        continue
    if l == "command 81":
        phase = "done"
        continue
    m = frame.match(l)
    if not m:
        continue
    if m.group(1) == "0":
        first_update = float(m.group(2))  # makes the font texture and the GL programs
        continue
    (typing if phase == "typing" else empty if phase is None else []).append(float(m.group(2)))
def show(name, v):
    v = sorted(v)
    print(f"{name}: median {statistics.median(v):.2f} ms, worst {v[-1]:.2f} ms over {len(v)} frames")
show("update while typing into the palette", typing)
show("update of a frame without input (palette closed)", empty)
print(f"update of the first frame (font texture, GL programs): {first_update:.2f} ms")
PY
