#!/usr/bin/env bash
# Simulation runs in a virtual X server: the counter example from --run with its trace lines,
# title, status and rows, a report's source link hovered and clicked; a free-running testbench paused,
# its waves following the fit while it runs, run for the step time, a bad step time in red,
# restarted and stopped from the keys; the Run dialog's error and its Browse answer; a file list
# and a VHDL file dropped; a million lines; quitting while paused.
# Also the compat hand-off: vexa compat vsim starts the real vexaw beside it.
# Usage: run_display_test.sh VEXAW PNG_PROBE VEXA. Exit 77 (skipped) only when no X server starts.
set -u
vexaw="$1"
probe="$2"
vexa="$3"
source "$(dirname "$0")/display_lib.sh" "$@"
examples="$(cd "$(dirname "$0")/../../examples" && pwd)"
export XDG_RUNTIME_DIR="$dir/rt"
export XDG_CACHE_HOME="$dir/cache"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
run() {  # run NAME SCRIPT [ARGS...]
  local name="$1" script="$2"
  shift 2
  printf '%s\n' "$script" >"$dir/$name.script"
  (cd "$dir" && VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" \
    timeout 120 "$vexaw" "$@" >"$dir/$name.out" 2>"$dir/$name.err")
  echo $? >"$dir/$name.code"
}
trace() { grep -Ev '^(idle|frame|gl|waves) ' "$dir/$1.trace"; }
has() { trace "$1" | grep -qxF -- "$2"; }
has_re() { trace "$1" | grep -qx -- "$2"; }
texts_have() { grep -qxF -- "$2" "$dir/$1"; }

# The counter example.
run counter "wait phase Finished
wait idle
texts $dir/counter.texts
shot $dir/counter.png
move 420 698
wait idle
texts $dir/hover.texts
shot $dir/hover.png
click \"$examples/counter/tb_counter.vhd:32:12\"
wait idle
quit" --run "$examples/counter/files.f"
check "counter: exit 0" grep -qx 0 "$dir/counter.code"
check "counter: Simulating" has counter "terminal 5 Simulating $examples/counter/files.f"
check "counter: Analyzing" has counter "terminal 5 Analyzing 2 files…"
check "counter: recording" has_re counter "recording $dir/cache/vexara/recordings/run-[0-9]*-0\.zvw"
check "counter: Elaborated" has_re counter "terminal 5 Elaborated work\.tb_counter in [0-9]* ms"
check "counter: the report" has counter "terminal 1 125 ns (delta 1) $examples/counter/tb_counter.vhd:32:12: note: count after 12 cycles: 1"
check "counter: the end" has_re counter "terminal 5 Simulation of work\.tb_counter ended at 250 ns (nothing left to simulate) after [0-9.]* s"
check "counter: Finished" has counter "phase Finished ok"
check "counter: title" has counter "title files.f — Vexara 0.8.0"
check "counter: the status" grep -q "end 250 ns" "$dir/counter.texts"
for row in clk reset count; do check "counter: row $row" texts_have counter.texts "$row"; done
check "counter: the hovered link tells where it goes" texts_have hover.texts "Open $examples/counter/tb_counter.vhd:32 in the editor"
check "counter: the hovered link's tooltip drawn" "$probe" "$dir/hover.png" at 600 705 1e2025 at 448 708 1e2025
check "counter: no tooltip before the hover" "$probe" "$dir/counter.png" at 600 705 1b1d21 at 448 708 1b1d21
check "counter: the link opens line 32" has counter "editor open $examples/counter/tb_counter.vhd 32 12 rw"
check "counter: no recording left" bash -c "! ls '$dir/cache/vexara/recordings' | grep -q '^run-'"

# A free-running testbench: pause, run for, a bad step time, restart, stop.
cat >"$dir/free.vhd" <<'VHDL'
entity tb is
end entity;
architecture a of tb is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns;
end architecture;
VHDL
# Its own state: the Waves tab in front, not the editor the counter's link opened.
VEXA_GUI_STATE="$dir/free_state" run free "wait phase Running
now wait 1000
now texts $dir/running.texts
now keys F6
wait phase Paused
wait idle
texts $dir/free1.texts
shot $dir/paused.png
keys F10
wait phase Paused
wait idle
click \"How long Run for runs (such as 10 us or 250 ns)\"
keys Ctrl+a
text 10 xs
keys Return
wait idle
texts $dir/free_bad.texts
shot $dir/free_bad.png
keys F10
wait idle
keys Escape
wait idle
keys Ctrl+Shift+F5
wait phase Paused
wait idle
texts $dir/free2.texts
keys F5
wait phase Running
now keys Shift+F5
wait phase none
wait idle
quit" --run "$dir/free.vhd"
check "free: exit 0" grep -qx 0 "$dir/free.code"
paused="$(trace free | grep -m1 '^phase Paused ' | cut -d' ' -f3)"
check "free: paused after running" test -n "$paused" -a "${paused:-0}" -gt 0
if [ -n "$paused" ]; then
  check "free: the status says Paused" grep -q "^Paused at " "$dir/free1.texts"
  check "free: run for 10 us" has free "phase Paused $((paused + 10000000000))"
fi
check "free: the bad step time" has free "notice Run for: \`10 xs\` is not a time (such as 10 us or 250 ns)."
check "free: restarted" has free "terminal 5 Restarted work.tb at 0"
check "free: the Terminal was cleared" bash -c "grep -x 'Restarted work.tb at 0' -B100 '$dir/free2.texts' | grep -c 'Simulating' | grep -qx 0"
check "free: the field keeps the text" texts_have free_bad.texts "10 xs"
check "free: the field turns red" "$probe" "$dir/free_bad.png" near 262 28 320 52 F26A66 24 >/dev/null
check "free: a good step time is not red" bash -c "! '$probe' '$dir/paused.png' near 262 28 320 52 F26A66 24 >/dev/null 2>&1"
# While it runs the fitted view follows: fits wider each time (tpp) as the recording's end grows.
sed '/^phase Paused /q' "$dir/free.trace" | sed -n 's/^waves fit start [0-9]* tpp \([0-9]*\) end \([0-9]*\)$/\1 \2/p' >"$dir/fits"
check "free: the waves follow the fit" bash -c "[ \$(wc -l <'$dir/fits') -ge 2 ] && cut -d' ' -f1 '$dir/fits' | sort -n -c -u &&
  cut -d' ' -f2 '$dir/fits' | sort -n -c && [ \$(head -1 '$dir/fits' | cut -d' ' -f2) -lt \$(tail -1 '$dir/fits' | cut -d' ' -f2) ]"
check "free: stopped" has_re free "terminal 5 stopped by the user at .*"
check "free: recording while running" grep -qx "recording" "$dir/running.texts"
check "free: recording while paused" grep -qx "recording" "$dir/free1.texts"

# The Run dialog: a bad generic keeps it open, corrected it runs; Browse answered by a path.
run dialog "command 33
wait idle
text $dir/free.vhd
wait idle
click \"Generics\"
text my width=8
wait idle
click \"Run\"
wait idle
texts $dir/dialog1.texts
shot $dir/dialog_error.png
click \"Generics\"
keys Ctrl+a Backspace
wait idle
click \"Browse…\"
wait idle
dialog $examples/counter/files.f
wait idle
texts $dir/dialog2.texts
click \"Run\"
wait phase Finished
quit"
check "dialog: open" has dialog "run dialog open"
check "dialog: the error" has dialog "run dialog error Generics: \`my width=8\` is not NAME=VALUE; write one generic per line, such as width=8 or uut.depth=16."
check "dialog: the error shown" grep -q "is not NAME=VALUE" "$dir/dialog1.texts"
check "dialog: Browse" has dialog "dialog 4 start $dir name free.vhd title Choose a project, file list or VHDL file to simulate"
check "dialog: the path replaced" texts_have dialog2.texts "$examples/counter/files.f"
check "dialog: the browsed file runs" has dialog "terminal 5 Simulating $examples/counter/files.f"
check "dialog: it ran to its end" has dialog "phase Finished ok"

# Drops: a file list runs, a VHDL file edits.
printf '%s/counter/counter.vhd\n%s/counter/tb_counter.vhd\n' "$examples" "$examples" >"$dir/list.f"
run drop "open $dir/list.f
wait phase Finished
open $dir/free.vhd
wait idle
quit"
check "drop: the list runs" has drop "terminal 5 Simulating $dir/list.f"
check "drop: the VHDL file edits" has drop "editor open $dir/free.vhd 1 1 rw"

# A million lines: the store keeps the last 200000; quitting while paused leaves no recording.
cat >"$dir/many.vhd" <<'VHDL'
entity tb is
end entity;
architecture a of tb is
begin
  process
  begin
    for i in 1 to 1000000 loop
      report "line " & integer'image(i);
    end loop;
    wait for 1 ns;
    wait;
  end process;
end architecture;
VHDL
run many "wait phase Finished
wait idle
texts $dir/many.texts
keys Ctrl+Shift+F5
wait phase Paused
wait idle
quit" --run "$dir/many.vhd"
check "many: exit 0" grep -qx 0 "$dir/many.code"
check "many: the dropped lines" grep -qx "800005 earlier lines dropped (the terminal keeps the last 200000)" "$dir/many.texts"
check "many: no recording left" bash -c "! ls '$dir/cache/vexara/recordings' '$dir/rt/vexara' 2>/dev/null | grep -q '^run-'"

# The compat hand-off: vsim in a compiled library folder runs the real vexaw on its file list.
mkdir -p "$dir/compat"
cp "$examples/counter/counter.vhd" "$examples/counter/tb_counter.vhd" "$dir/compat/"
printf 'wait phase Finished\nwait idle\nquit\n' >"$dir/compat.script"
(cd "$dir/compat" && "$vexa" compat vlib work >/dev/null && "$vexa" compat vcom counter.vhd tb_counter.vhd >/dev/null &&
  VEXA_GUI_TRACE="$dir/compat.trace" VEXA_GUI_SCRIPT="$dir/compat.script" timeout 120 "$vexa" compat vsim work.tb_counter \
    >"$dir/compat.out" 2>"$dir/compat.err")
echo $? >"$dir/compat.code"
check "compat: vsim exits 0" grep -qx 0 "$dir/compat.code"
check "compat: the file list runs" has compat "terminal 5 Simulating $dir/compat/work/vexa-vsim.f"
check "compat: to its end" has_re compat "terminal 5 Simulation of work\.tb_counter ended at 250 ns (nothing left to simulate) after [0-9.]* s"

exit $fail
