#!/usr/bin/env bash
# vexaw in a virtual X server with the software renderer: start-up lines, scripted input,
# screenshots probed pixel by pixel, the saved theme across a restart, and --renderer gpu.
# Usage: display_test.sh VEXAW PNG_PROBE. Exit 77 (skipped) only when no X server can start.
set -u
vexaw="$1"
probe="$2"
source "$(dirname "$0")/display_lib.sh" "$@"
run() {  # run NAME SCRIPT [ARGS...]: runs vexaw with the script, stderr to NAME.err
  local name="$1" script="$2"
  shift 2
  printf '%s' "$script" >"$dir/$name.script"
  VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" VEXA_STARTUP="$dir/$name.startup" \
    timeout 60 "$vexaw" "$@" >"$dir/$name.out" 2>"$dir/$name.err"
}

# A first start: the start page, by pixel probes.
run first "wait idle
shot $dir/first.png
keys Ctrl+Shift+P
text about
keys Enter
wait idle
shot $dir/about.png
command Open waveform…
keys Escape
keys Ctrl+Shift+P
keys Escape
quit
"
check "first start exits 0" test $? -eq 0
check "renderer line" grep -Eq '^vexaw: renderer (llvmpipe|softpipe).* \(software, Gl\)$' "$dir/first.err"
check "start-up trace" bash -c "[ \$(wc -l <'$dir/first.startup') -eq 4 ] &&
  sed -n 1p '$dir/first.startup' | grep -qx '     0.0 ms  main' &&
  sed -n 2p '$dir/first.startup' | grep -q ' ms  window and renderer ready\$' &&
  sed -n 3p '$dir/first.startup' | grep -q ' ms  app made\$' &&
  sed -n 4p '$dir/first.startup' | grep -q ' ms  first frame drawn\$'"
check "the palette runs About" bash -c "grep -v '^idle' '$dir/first.trace' | tr '\n' ' ' | grep -q \
  '^command 41 command 80 command 0 dialog 0 start - name - title Open waveform dialog answer 0 0 command 41 command 81 \$'"
# Menu bar and toolbar in entry 0; the search button at least 260 x 24 with fill 2 and outline 5;
# icons drawn in the start buttons and the toolbar.
check "first shot" "$probe" "$dir/first.png" size 1360 820 at 700 10 17181c at 400 40 17181c \
  at 1200 40 1b1d21 at 1150 28 2c2f36 at 1150 51 2c2f36 at 1150 27 17181c at 1150 52 17181c \
  at 1060 40 1b1d21 at 1315 40 1b1d21 \
  varied 450 278 470 296 varied 450 470 470 488 varied 1064 30 1082 50 varied 1326 28 1352 52
# The default dock: separators in entry 5 at 22 % of the width and at 45 % and 68 % of the
# columns' heights (the dock spans y 55 to 795); the Start tab has no close button.
check "default dock" "$probe" "$dir/first.png" at 299 200 2c2f36 at 300 200 1b1d21 at 150 388 2c2f36 \
  at 150 389 17181c at 800 558 2c2f36 at 800 559 17181c plain 366 68 388 82 varied 95 62 112 82
check "about shot" "$probe" "$dir/about.png" varied 60 60 410 220

# Each theme colours the menu bar with its entry 0; then Nord is kept across a restart.
script=""
for id in 68 69 70 71 72 73 67; do script+="command $id
shot $dir/theme$id.png
"; done
run themes "${script}command Theme: Nord
quit
"
colours=(68:17181c 69:eceef1 70:21252b 71:191a21 72:3b4252 73:eee8d5 67:17181c)
for c in "${colours[@]}"; do
  check "theme ${c%%:*}" "$probe" "$dir/theme${c%%:*}.png" at 700 10 "${c##*:}"
done
check "Nord saved" grep -qF '"settings":"(theme:Nord,recent_waves:[],recent_runs:[],file_runs:[],recent_projects:[],run_for:\"10 us\")"' "$dir/state"
run again "shot $dir/again.png
quit
"
check "the next start draws Nord" "$probe" "$dir/again.png" at 700 10 3b4252

# The dock. Each shot is taken with the pointer parked on the status bar.
rm -f "$VEXA_GUI_STATE"
park="click 5 810
wait idle"
state_has() { grep -qF -- "$1" "$VEXA_GUI_STATE"; }
# The Terminal tab dragged onto no target becomes a floating window; its placement is saved.
run dock_out "wait idle
drag 355 576 700 300
wait idle
quit
"
check "a dragged tab opens a window" state_has 'Window((nodes:[Leaf((rect:'
check "the window holds Terminal" bash -c "grep -o 'Window((nodes:\[Leaf((rect:[^]]*tabs:\[[A-Za-z]*\]' '$VEXA_GUI_STATE' | grep -q 'tabs:\[Terminal\]'"
placement='"tab-windows":"{1:(pos:(676.0,286.0),size:(1060.0,236.0))}"'
check "its placement is saved" state_has "$placement"
run dock_back "wait idle
$park
shot $dir/dock_back.png
quit
"
check "the window is back after a restart" "$probe" "$dir/dock_back.png" varied 684 290 790 305 at 700 450 1b1d21 at 600 620 1b1d21
# A window of its own, at its place on the screen, drawn over the main window in the shot.
check "a window of its own" grep -qx 'window Terminal — Vexara at 676 286 size 1060 236' "$dir/dock_back.trace"
check "it could be opened" bash -c "! grep -q 'could not be opened' '$dir/dock_back.err'"
check "the next quit saves the same placement" state_has "$placement"
# Its context menu moves it back below Waves.
run dock_home "wait idle
click 733 300 right
wait idle
click 800 307
wait idle
quit
"
check "no window is left" bash -c "! grep -qF 'Window((' '$VEXA_GUI_STATE'"
check "Terminal is below Waves at 0.68" bash -c "grep -qF 'Vertical((rect:(min:(x:300.0,y:55.0),max:(x:1360.0,y:795.0)),fraction:0.68' '$VEXA_GUI_STATE'"
# Every tab into a window: the main area says how to bring them back; command 77 does.
run dock_all "wait idle
drag 60 72 1100 700
wait idle
drag 50 72 1100 600
wait idle
drag 45 72 1100 500
wait idle
drag 50 72 1100 400
wait idle
$park
shot $dir/dock_all.png
command 77
wait idle
$park
shot $dir/dock_all_back.png
quit
"
check "every tab in a window" "$probe" "$dir/dock_all.png" varied 20 75 600 100 at 600 300 1e2025
check "command 77 brings them back" "$probe" "$dir/dock_all_back.png" at 299 200 2c2f36 at 150 388 2c2f36 at 800 558 2c2f36
check "no window after command 77" bash -c "! grep -qF 'Window((' '$VEXA_GUI_STATE'"
# A rearranged dock comes back pixel for pixel; a separator follows the pointer.
rm -f "$VEXA_GUI_STATE"
run dock_join "wait idle
drag 299 300 420 300
wait idle
drag 60 72 600 72
wait idle
$park
shot $dir/dock_join.png
quit
"
run dock_join_again "wait idle
$park
shot $dir/dock_join_again.png
quit
"
check "Hierarchy joined the Waves pane" bash -c "grep -qF 'tabs:[Waves,Hierarchy]' '$VEXA_GUI_STATE'"
check "the layout is restored byte for byte" cmp -s "$dir/dock_join.png" "$dir/dock_join_again.png"
check "the dragged separator" bash -c "grep -qF 'Horizontal((rect:(min:(x:0.0,y:55.0),max:(x:1360.0,y:795.0)),fraction:0.30882' '$VEXA_GUI_STATE'"

# The demonstrations load at the start; the status line and the side panels show them.
for demo in demo vhdl-demo; do
  run "$demo" "wait idle
texts $dir/$demo.texts
shot $dir/$demo.png
quit
" "--$demo"
  check "--$demo exits 0" test $? -eq 0
done
check "demo title" grep -qxF 'title Demo waveform — Vexara 0.8.0' "$dir/demo.trace"
check "demo loaded" grep -qxF 'loaded Demo waveform 10 125774 200000000000' "$dir/demo.trace"
check "demo status" grep -qxF '10 signals · 125,774 changes · end 200 µs' "$dir/demo.texts"
check "demo load time" grep -Eq '^loaded in [0-9]+\.[0-9]{2} s$' "$dir/demo.texts"
check "demo signals" grep -qxF 'wire' "$dir/demo.texts"
check "demo hierarchy" grep -qxF 'bus_if' "$dir/demo.texts"
check "VHDL demo title" grep -qxF 'title VHDL demo simulation — Vexara 0.8.0' "$dir/vhdl-demo.trace"
check "VHDL demo hierarchy" grep -qxF 'dut' "$dir/vhdl-demo.texts"

# A GPU is refused when only the software renderer exists.
timeout 60 "$vexaw" --renderer gpu >"$dir/gpu.out" 2>"$dir/gpu.err"
code=$?
check "--renderer gpu exits 1" test $code -eq 1
check "--renderer gpu says why" grep -q '^Error: .*no GPU adapter found; try --renderer software' "$dir/gpu.err"

if [ $fail -ne 0 ]; then
  for f in "$dir"/*.err; do echo "== $f"; cat "$f"; done
  exit 1
fi
echo "display checks passed"
