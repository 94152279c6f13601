#!/usr/bin/env bash
# The file dialog and the ways into the editor in a virtual X server: Open file in editor with a
# typed path, Open waveform from the open waveform's folder with a double click, Escape, a
# request while a dialog is open, VHDL files from the command line and drops, a lone hyphen, the
# demo's source from the Hierarchy, and Go to source on a recording made in another folder.
# Usage: dialog_display_test.sh VEXAW PNG_PROBE VEXA. Exit 77 (skipped) only when no X server starts.
set -u
vexaw="$1"
vexa="$3"
source "$(dirname "$0")/display_lib.sh" "$@"
run() {  # run NAME SCRIPT [ARGS...]: runs vexaw with the script from $dir/away
  local name="$1" script="$2"
  shift 2
  printf '%s' "$script" >"$dir/$name.script"
  (cd "$dir/away" && VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" \
    timeout 60 "$vexaw" "$@" >"$dir/$name.out" 2>"$dir/$name.err")
}
steps() {  # one step a line, each followed by "wait idle"
  local s
  for s in "$@"; do printf '%s\nwait idle\n' "$s"; done
}
trace() {  # the trace's event lines, one a line
  grep -Ev '^(idle|frame|gl|waves) ' "$dir/$1.trace"
}
has() {  # has NAME LINE: the trace holds the line
  trace "$1" | grep -qxF -- "$2"
}
lacks() {  # lacks NAME PATTERN: no trace line matches
  ! trace "$1" | grep -q -- "$2"
}

mkdir -p "$dir/away" "$dir/rec"
printf -- '-- a design\nentity demo is\nend entity;\n' >"$dir/demo.vhd"
cp "$dir/demo.vhd" "$dir/DEMO.VHD"
printf 'top.vhd\n' >"$dir/l.f"
printf '$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n$enddefinitions $end\n#0\n0!\n#10\n1!\n' >"$dir/g.vcd"
printf 'entity tb is\nend entity;\n\narchitecture a of tb is\n  signal clk : bit := '"'0'"';\nbegin\n  clk_gen: process\n  begin\n    clk <= not clk after 5 ns;\n    wait for 5 ns;\n    if now > 100 ns then wait; end if;\n  end process;\nend architecture;\n' >"$dir/rec/tb.vhd"
(cd "$dir/rec" && "$vexa" --wave r.zvw tb.vhd >/dev/null 2>&1)
check "the recording was made" test -s "$dir/rec/r.zvw"
cp "$dir/rec/r.zvw" "$dir/r.zvw"

# Open file in editor: a typed path and Enter.
run edit "$(steps "command 14" "text $dir/demo.vhd" "keys Return" "shot $dir/edit.png" quit)"
check "editor: dialog start" has edit "dialog 5 start - name - title Open file in editor"
check "editor: the answer" has edit "dialog answer 5 1"
check "editor: the file opens" has edit "editor open $dir/demo.vhd 1 1 rw"
check "editor: no notice" lacks edit '^notice'
check "editor: a shot" test -s "$dir/edit.png"

# Open waveform starts in the open waveform's folder; a second request is dropped; a double
# click loads; Escape answers nothing.
run wave "$(steps "command 0" "now command 14" "texts $dir/wave.texts" 'click "g.vcd" double' "command 0" \
  "keys Escape" quit)" "$dir/r.zvw"
check "wave: dialog start" has wave "dialog 0 start $dir name r.zvw title Open waveform"
check "wave: dropped" has wave "dialog dropped 5"
check "wave: entries listed" grep -qx "g.vcd" "$dir/wave.texts"
check "wave: the message line and buttons" bash -c "grep -qx Open '$dir/wave.texts' && grep -qx Cancel '$dir/wave.texts'"
check "wave: double click loads" bash -c "grep -Ev '^(idle|frame|gl|waves) ' '$dir/wave.trace' | grep -A2 -x 'dialog answer 0 1' | grep -q '^loaded g.vcd '"
check "wave: Escape" bash -c "grep -Ev '^(idle|frame|gl|waves) ' '$dir/wave.trace' | tail -4 | tr '\n' ' ' | grep -qx 'command 0 dialog 0 start $dir name g.vcd title Open waveform dialog answer 0 0 command 81 '"

# VHDL files open in the editor, by any case of the extension, from the line or a drop.
run line "$(steps quit)" "$dir/demo.vhd"
run upper "$(steps quit)" "$dir/DEMO.VHD"
run drop "$(steps "open $dir/demo.vhd" "open $dir/l.f" quit)"
for name in line upper drop; do
  check "$name: editor" bash -c "grep -q '^editor open $dir/.*\\.\\(vhd\\|VHD\\) 1 1 rw\$' '$dir/$name.trace'"
  check "$name: not loaded" lacks $name '^loaded'
done
check "line and upper: no notice" bash -c "! grep -q '^notice' '$dir/line.trace' '$dir/upper.trace'"
check "drop: the file list runs" has drop "terminal 5 Simulating $dir/l.f"
run hyphen "$(steps quit)" -
check "a lone hyphen is a file" has hyphen "notice Could not open -: could not read the file: No such file or directory"

# The demo's source from the Hierarchy, read-only at dut's first process.
run demo "$(steps 'click "dut" double' "shot $dir/demo.png" 'click "demo.vhd" double' quit)" --vhdl-demo
check "demo: dut's process" bash -c "grep -q '^editor open demo.vhd [0-9]* [0-9]* ro\$' '$dir/demo.trace'"
check "demo: the Files row" has demo "editor open demo.vhd 1 1 ro"

# Go to source on a recording made in another folder: its relative path beside the recording.
run source "$(steps 'click "tb" right' 'click "Go to source"' 'click "tb.vhd" double' quit)" "$dir/rec/r.zvw"
check "source: at the process" has source "editor open $dir/rec/tb.vhd 7 3 rw"
check "source: the Files row" has source "editor open $dir/rec/tb.vhd 1 1 rw"
mv "$dir/rec/tb.vhd" "$dir/rec/gone.vhd"
run nowhere "$(steps 'click "tb" right' 'click "Go to source"' quit)" "$dir/rec/r.zvw"
check "source: found nowhere" bash -c "grep -q '^notice Could not open .*/tb.vhd: No such file or directory\$' '$dir/nowhere.trace'"

exit $fail
