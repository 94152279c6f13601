#!/usr/bin/env bash
# Waveforms III in a virtual X server on the demo: the value search with F3 and Shift+F3, an
# expression row and an expression with an error, a wave setup saved and shown again with
# --setup, the waves saved as PNG (equal to a shot's crop) and as SVG (well-formed), and the
# Ctrl+S that saves the focused editor's file, else the wave setup.
# Usage: wave_files_display_test.sh VEXAW PNG_PROBE [SHOTS_DIR]. Exit 77 (skipped) only when no X
# server can start.
set -u
vexaw="$1"
probe="$2"
shots="${3:-}"
source "$(dirname "$0")/display_lib.sh" "$@"
printf '%s' "wait idle
click \"data[31:0]\"
wait idle
keys slash
wait idle
texts $dir/hint.texts
text a5
keys Return
wait idle
keys F3
wait idle
keys Shift+F3
wait idle
shot $dir/search.png
keys Ctrl+A
text zz
keys Return
wait idle
texts $dir/zz.texts
keys Escape
wait idle
keys e
wait idle
text valid and ready
wait idle
texts $dir/one_bit.texts
keys Return
wait idle
keys e
wait idle
text valid and
keys Return
wait idle
texts $dir/error.texts
shot $dir/expr_error.png
keys Escape
wait idle
keys m
wait idle
click 1200 300 shift
wait idle
command Save wave setup…
wait idle
dialog $dir/s.wavesetup
wait idle
command Save the waves as an image (PNG or SVG)…
wait idle
dialog $dir/w.png
wait idle
shot $dir/same.png
command Save the waves as an image (PNG or SVG)…
wait idle
dialog $dir/w.SVG
wait idle
quit
" >"$dir/a.script"
VEXA_GUI_TRACE="$dir/a.trace" VEXA_GUI_SCRIPT="$dir/a.script" timeout 120 "$vexaw" --demo >"$dir/a.out" 2>"$dir/a.err"
check "vexaw --demo exits 0" test $? -eq 0
check "no script errors" bash -c "! grep -q 'VEXA_GUI_SCRIPT' '$dir/a.err'"
lines="$(grep '^waves area' "$dir/a.trace")"
cursor_of() { sed -n 's/.* cursor \([0-9-]*\) cursor2 .*/\1/p' <<<"$1"; }
check "the bar's hint" grep -qxF 'value of data[31:0]' "$dir/hint.texts"
# data is the word A5 where count (c = i - 3 at 10,000 i + 5,500) is A5 and valid is 1: after the
# cursor at 7 µs at i = 936, then 1192.
check "a5 finds data's next A5" grep -q ' cursor 9365500 cursor2 - focus 6 ' <<<"$lines"
check "F3 finds the one after" grep -q ' cursor 11925500 cursor2 - focus 6 ' <<<"$lines"
check "Shift+F3 goes back" test "$(grep -c ' cursor 9365500 cursor2 - focus 6 ' <<<"$lines")" -ge 2
check "zz is found nowhere" grep -qxF 'No change to zz after 9.3655 µs' "$dir/zz.texts"
check "the editor: 1 bit" grep -qxF '1 bit' "$dir/one_bit.texts"
check "Enter adds the row under the focused one" grep -q ' focus 7 rows 10 markers 0$' <<<"$lines"
check "an error keeps the editor open" grep -qxF 'the expression ends too early' "$dir/error.texts"
saved="$(grep '^setup saved ' "$dir/a.trace")"
check "the setup is saved" test "$saved" = "setup saved $dir/s.wavesetup version 3"
check "its first line" test "$(head -1 "$dir/s.wavesetup")" = "vexa-wave-setup 3"
check "its expression row" grep -qxF 'expr "valid and ready" radix=hex' "$dir/s.wavesetup"
last="$(grep '^waves area' "$dir/a.trace" | tail -1)"
png="$(grep '^export png ' "$dir/a.trace")"
area="$(sed 's/^waves area \([0-9.]*\) \([0-9.]*\) \([0-9.]*\) \([0-9.]*\) .*/\1 \2 \3 \4/' <<<"$last")"
read -r ax0 ay0 ax1 ay1 <<<"$area"
check "the PNG is the tab's rectangle" test "$png" = "export png $dir/w.png $((ax1 - ax0)) $((ay1 - ay0))"
check "the screenshot is opaque" grep -q '^screenshot 0 [0-9]* [0-9]* alpha 255$' "$dir/a.trace"
check "the PNG's background is palette 2" "$probe" "$dir/w.png" at 5 $((ay1 - ay0 - 3)) 1b1d21
check "the PNG equals the shot's crop" "$probe" "$dir/w.png" within "$dir/same.png" "$ax0" "$ay0"
check "the SVG is written" grep -q "^export svg $dir/w.SVG $((ax1 - ax0)) $((ay1 - ay0))$" "$dir/a.trace"
if command -v xmllint >/dev/null 2>&1; then
  check "the SVG is well-formed" xmllint --noout "$dir/w.SVG"
fi

# The same rows, cursors, markers and window again from the setup, once the demo has loaded.
printf 'wait idle\nshot %s\nquit\n' "$dir/restored.png" >"$dir/b.script"
VEXA_GUI_TRACE="$dir/b.trace" VEXA_GUI_SCRIPT="$dir/b.script" timeout 60 "$vexaw" --demo --setup "$dir/s.wavesetup" >/dev/null 2>"$dir/b.err"
check "vexaw --setup exits 0" test $? -eq 0
check "the setup is loaded" grep -qxF "setup loaded $dir/s.wavesetup rows 10" "$dir/b.trace"
strip() { sed 's/ focus [0-9-]*//' <<<"$1"; }
check "the same view again" test "$(strip "$(grep '^waves area' "$dir/b.trace" | tail -1)")" = "$(strip "$last")"

# Ctrl+J hides the Terminal: the grid lines reach the Waves tab's new bottom in the next frames.
printf 'wait idle\nkeys Ctrl+J\nwait idle\nshot %s\nquit\n' "$dir/taller.png" >"$dir/j.script"
VEXA_GUI_TRACE="$dir/j.trace" VEXA_GUI_SCRIPT="$dir/j.script" timeout 60 "$vexaw" --demo >/dev/null 2>&1
bottom="$(grep '^waves area' "$dir/j.trace" | tail -1 | cut -d' ' -f6)"
check "the tab grew" test "$bottom" -gt 700
check "a grid line to the bottom" "$probe" "$dir/taller.png" at 793 $((bottom - 15)) 2a2d33

# A row's tooltip goes when "+" zooms under a pointer that did not move: the row's own colour
# shows where the tooltip's box was.
printf 'wait idle\nclick 340 267\nwait idle\nshot %s\nkeys plus\nwait idle\nshot %s\nquit\n' "$dir/tip1.png" "$dir/tip2.png" >"$dir/t.script"
VEXA_GUI_SCRIPT="$dir/t.script" timeout 60 "$vexaw" --demo >/dev/null 2>&1
check "the tooltip shows" bash -c "! '$probe' '$dir/tip1.png' at 380 268 243450 2>/dev/null"
check "and goes after +" "$probe" "$dir/tip2.png" at 380 268 243450

# A recording that vexa is still writing: the fitted view's end follows each refresh ("waves fit"
# lines, written at once since a growing file never lets the window idle) until a zoom stops it.
vexa="$(dirname "$vexaw")/vexa"
if [ -x "$vexa" ]; then
  printf '%s\n' "entity g is end;" "architecture a of g is" "  signal clk : bit := '0';" "begin" \
    "  clk <= not clk after 1 ns;" "end;" >"$dir/g.vhd"
  "$vexa" --stop-time 10ms --wave "$dir/g.zvw" "$dir/g.vhd" >"$dir/g.out" 2>&1 &
  sim=$!
  for _ in $(seq 200); do [ -s "$dir/g.zvw" ] && break; sleep 0.05; done
  printf 'now wait 1000\nnow keys plus\nwait idle\nquit\n' >"$dir/g.script"
  VEXA_GUI_TRACE="$dir/g.trace" VEXA_GUI_SCRIPT="$dir/g.script" timeout 120 "$vexaw" "$dir/g.zvw" >/dev/null 2>&1
  check "vexaw on a growing file exits 0" test $? -eq 0
  wait "$sim"
  fits="$(sed '/^command 49$/q' "$dir/g.trace" | grep '^waves fit ')"
  ends="$(sed 's/.* end //' <<<"$fits")"
  check "the fit follows the file" test "$(wc -l <<<"$ends")" -ge 2
  check "each end later" test "$(sort -n -u <<<"$ends")" = "$ends"
  check "the zoom stops it" test -z "$(sed '1,/^command 49$/d' "$dir/g.trace" | grep '^waves fit ')"
  last_tpp="$(tail -1 <<<"$fits" | sed 's/.* tpp \([0-9.]*\) end .*/\1/')"
  check "zoomed, not fitted again" grep -q " tpp $((last_tpp / 2)) cursor " <<<"$(grep '^waves area' "$dir/g.trace" | tail -1)"
  check "the file grew after the zoom" test "$(tail -1 <<<"$ends")" -lt 10000000000000
fi

# Without a waveform the setup has nothing to go on.
printf 'wait idle\ncommand Open wave setup…\nwait idle\nquit\n' >"$dir/c.script"
VEXA_GUI_TRACE="$dir/c.trace" VEXA_GUI_SCRIPT="$dir/c.script" timeout 60 "$vexaw" >/dev/null 2>&1
check "no waveform, no setup" grep -qxF 'notice Open a waveform before its wave setup.' "$dir/c.trace"

# Ctrl+S: the focused editor saves its file; with the focus elsewhere the wave setup is asked for.
printf 'entity e is\nend;\n' >"$dir/e.vhd"
printf '%s' "wait idle
open $dir/e.vhd
wait idle
click 700 300
wait idle
text -- x
keys Ctrl+S
wait idle
command Open demo waveform
wait idle
click 350 72
wait idle
click \"clk\"
wait idle
keys Ctrl+S
wait idle
quit
" >"$dir/d.script"
VEXA_GUI_TRACE="$dir/d.trace" VEXA_GUI_SCRIPT="$dir/d.script" timeout 60 "$vexaw" >/dev/null 2>"$dir/d.err"
check "Ctrl+S in the editor saves the file" grep -q -- '-- x' "$dir/e.vhd"
check "Ctrl+S elsewhere asks for the wave setup" grep -q '^dialog 2 start' "$dir/d.trace"

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  cp "$dir/search.png" "$dir/expr_error.png" "$dir/restored.png" "$dir/w.png" "$dir/w.SVG" "$shots/" 2>/dev/null
fi
[ "$fail" = 0 ] && echo "wave files display: all checks passed"
exit "$fail"
