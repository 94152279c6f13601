#!/usr/bin/env bash
# The Waves canvas in a virtual X server: the demo's first frame by texts and pixels, the
# zoom keys, clicks that place and snap the cursors, markers, row removal, the row menu's
# formats and analog view, grouping, and typing into the Signals filter.
# Usage: waves_display_test.sh VEXAW PNG_PROBE. Exit 77 (skipped) only when no X server can start.
set -u
vexaw="$1"
probe="$2"
source "$(dirname "$0")/display_lib.sh" "$@"
printf '%s' "wait idle
texts $dir/w1.texts
shot $dir/w1.png
keys plus
wait idle
keys plus
wait idle
keys minus
wait idle
keys f
wait idle
click 985 171
wait idle
click 1100 171 shift
wait idle
texts $dir/w2.texts
keys m
wait idle
click 340 123
wait idle
keys Delete
wait idle
click 340 243 right
wait idle
click \"Unsigned decimal\"
wait idle
texts $dir/w3.texts
click 340 243 right
wait idle
click \"Fixed point\"
wait idle
click \"Use fixed point\"
wait idle
texts $dir/w4.texts
keys Escape
click 700 700
wait idle
click 340 195 right
wait idle
click \"Analog\"
wait idle
click \"Lines between changes\"
wait idle
keys Escape
click 700 700
wait idle
shot $dir/w5.png
click 340 123
wait idle
click 340 147 ctrl
wait idle
click 340 147 right
wait idle
click \"Group the picked rows\"
wait idle
texts $dir/w6.texts
click 315 123
wait idle
click 100 436
wait idle
text m f
wait idle
quit
" >"$dir/waves.script"
VEXA_GUI_TRACE="$dir/waves.trace" VEXA_GUI_SCRIPT="$dir/waves.script" timeout 90 "$vexaw" --demo >"$dir/waves.out" 2>"$dir/waves.err"
check "vexaw --demo exits 0" test $? -eq 0
check "no script errors" bash -c "! grep -q 'VEXA_GUI_SCRIPT' '$dir/waves.err'"
lines="$(grep '^waves area' "$dir/waves.trace" | sed 's/^waves area 300 85 1360 558 canvas 610 //')"
line() { sed -n "${1}p" <<<"$lines"; }
# The first frame: every row with its name, the cursor at 7 µs with its badge and readout.
check "first frame" test "$(line 1)" = "start 0 tpp 272000 cursor 7000000 cursor2 - focus - rows 9 markers 0"
for name in clk rst 'count[7:0]' state level 'wide[127:0]' 'data[31:0]' valid 'tri_bus[15:0]' '7 µs' 'Cursor 7 µs'; do
  check "first frame shows $name" grep -qxF "$name" "$dir/w1.texts"
done
# The names header, row 0 after the recording's end, clk's dense band (palette 17 at 55 %
# over the background), the cursor's column.
check "first frame pixels" "$probe" "$dir/w1.png" at 350 97 1e2025 at 1352 123 16171a at 635 400 ffb83d \
  at 634 400 1b1d21 at 636 400 1b1d21 near 700 123 701 124 40815c 2
# Zoom in twice, out once, fit: the cursor's pixel stays where it was.
check "zoom in" test "$(line 2)" = "start 3500000 tpp 136000 cursor 7000000 cursor2 - focus - rows 9 markers 0"
check "zoom in again" test "$(line 3)" = "start 5250000 tpp 68000 cursor 7000000 cursor2 - focus - rows 9 markers 0"
check "zoom out" test "$(line 4)" = "start 3500000 tpp 136000 cursor 7000000 cursor2 - focus - rows 9 markers 0"
check "fit" test "$(line 5)" = "start 0 tpp 272000 cursor 7000000 cursor2 - focus - rows 9 markers 0"
# A click on count's row snaps to one of its edges (10,000 i + 5,500); Shift sets the second cursor.
cursor="$(line 6 | sed -n 's/.* cursor \([0-9]*\) cursor2 - focus 2 .*/\1/p')"
check "the click snaps to an edge of count" test -n "$cursor" -a "$(( (cursor - 5500) % 10000 ))" = 0
check "shift-click sets the second cursor" bash -c "sed -n 7p <<<'$lines' | grep -q ' cursor2 [0-9]* focus 2 '"
check "the readout with both cursors" grep -qE '^A [0-9.]+ µs · B [0-9.]+ µs · Δ [0-9.]+ µs \([0-9.]+ MHz\)$' "$dir/w2.texts"
check "m adds a marker" bash -c "sed -n 8p <<<'$lines' | grep -q ' rows 9 markers 1\$'"
check "Delete removes the focused row" bash -c "sed -n 10p <<<'$lines' | grep -q ' focus 0 rows 8 markers 1\$'"
# Formats: decimal values; fixed point keeps the menu open with its title marked.
check "unsigned decimal values" grep -qE '^[0-9]{6,10}$' "$dir/w3.texts"
check "fixed point in force" grep -qxF '● Fixed point' "$dir/w4.texts"
check "the context menu stayed open" grep -qxF 'Hexadecimal' "$dir/w4.texts"
# level as an analog curve three rows high: palette 17 pixels in its band.
check "analog curve" "$probe" "$dir/w5.png" near 611 200 1345 280 5fd38d 2
check "a group of the two picked rows" grep -qxF 'Group 1' "$dir/w6.texts"
check "the group folds" bash -c "grep -q ' rows 9 markers 1\$' <<<'$lines' && tail -1 <<<'$lines' | grep -q ' rows 7 markers 1\$'"
# Typing into the Signals filter adds no marker and moves nothing.
check "typing in the filter" bash -c "[ \$(grep -c '^command 57' '$dir/waves.trace') = 1 ] && ! grep -q '^command 48' <(tail -n +12 <<<\"\$(grep '^command' '$dir/waves.trace')\")"

# Files that do not load: each gives its reason as a notice, in the status line and on standard
# error within a second, and none goes into Recent.
printf 'VEXAWAVE\005\000\000\000damaged' >"$dir/damaged.zvw"
printf 'hello\nthis is no VCD\n' >"$dir/junk.vcd"
head -c 4096 /dev/urandom | tr -d '$' >"$dir/binary.vcd"
for bad in damaged.zvw junk.vcd binary.vcd missing.vcd; do
  rm -f "$VEXA_GUI_STATE"
  printf '%s' "wait idle
open $dir/$bad
wait 1000
texts $dir/$bad.texts
quit
" >"$dir/$bad.script"
  VEXA_GUI_TRACE="$dir/$bad.trace" VEXA_GUI_SCRIPT="$dir/$bad.script" timeout 60 "$vexaw" >/dev/null 2>"$dir/$bad.err"
  check "$bad: the notice" grep -q "^notice Could not open $dir/$bad: " "$dir/$bad.trace"
  check "$bad: the status line" grep -q "^Could not open $dir/$bad: " "$dir/$bad.texts"
  check "$bad: standard error" grep -q "^vexaw: Could not open $dir/$bad: " "$dir/$bad.err"
  check "$bad: not in Recent" grep -qF 'recent_waves:[]' "$VEXA_GUI_STATE"
done
check "the damaged database's reason" grep -qF "notice Could not open $dir/damaged.zvw: not a valid waveform database" "$dir/damaged.zvw.trace"
check "the junk VCD's reason" grep -qF "notice Could not open $dir/junk.vcd: line 1: " "$dir/junk.vcd.trace"
# A binary file named .vhd goes to the editor, which refuses it with its reason.
head -c 4096 /dev/urandom >"$dir/binary.vhd"
printf 'wait idle\nopen %s\nwait 1000\nquit\n' "$dir/binary.vhd" >"$dir/binary.vhd.script"
rm -f "$VEXA_GUI_STATE"
VEXA_GUI_TRACE="$dir/binary.vhd.trace" VEXA_GUI_SCRIPT="$dir/binary.vhd.script" timeout 60 "$vexaw" >/dev/null 2>&1
check "binary.vhd: the editor's notice" grep -qF "notice Could not open $dir/binary.vhd: not a text file" "$dir/binary.vhd.trace"
check "binary.vhd: no editor tab" bash -c "! grep -q '^editor open ' '$dir/binary.vhd.trace'"

[ "$fail" = 0 ] && echo "waves display: all checks passed"
exit "$fail"
