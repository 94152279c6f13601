#!/usr/bin/env bash
# The Why, Deltas and Dataflow tabs in a virtual X server: the VHDL demo's bus with its two
# drivers, clicking back through an input, the delta cycles of one step and its neighbours, the
# dataflow and the schematic with a process's source; a VCD and a recording without delta cycles;
# a reload after the recording was rewritten by another design.
# Usage: insight_display_test.sh VEXAW PNG_PROBE VEXA. Exit 77 (skipped) only when no X server starts.
set -u
vexaw="$1"
vexa="$3"
source "$(dirname "$0")/display_lib.sh" "$@"
run() {  # run NAME SCRIPT [ARGS...]
  local name="$1" script="$2"
  shift 2
  printf '%s' "$script" >"$dir/$name.script"
  (cd "$dir" && VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" \
    timeout 90 "$vexaw" "$@" >"$dir/$name.out" 2>"$dir/$name.err")
}
steps() {  # one step a line, each followed by "wait idle"
  local s
  for s in "$@"; do printf '%s\nwait idle\n' "$s"; done
}
trace() { grep -Ev '^(idle|frame|gl|waves) ' "$dir/$1.trace"; }
has() { trace "$1" | grep -qxF -- "$2"; }
texts_have() {  # texts_have FILE LINE...: the capture holds the lines in this order
  local file="$1"
  shift
  printf '%s\n' "$@" >"$dir/want.txt"
  # A wanted line that starts with "~" matches a line that ends with the rest (after an icon).
  awk 'NR == FNR { want[n++] = $0; next }
       i < n && ($0 == want[i] || (substr(want[i], 1, 1) == "~" && substr($0, length($0) - length(want[i]) + 2) == substr(want[i], 2))) { i++ }
       END { if (i < n) { print "  missing: " want[i]; exit 1 } }' "$dir/want.txt" "$file"
}

# The bottom tabs made taller, the cursor on clk's edge at 300 ns, bus_s selected.
setup=(
  "drag 900 561 900 345"
  "click 833 123"
  'click "bus_s[7:0]"'
)
run why "$(steps "${setup[@]}" "command 64" "texts $dir/why1.texts" "shot $dir/why-dark.png" 'click "en_b"' \
  "texts $dir/why2.texts" 'click "Back"' "texts $dir/why3.texts" "command 69" "shot $dir/why-light.png" quit)" --vhdl-demo
check "why: exits 0" test $? -eq 0
check "why: no script errors" bash -c "! grep -q 'VEXA_GUI_SCRIPT' '$dir/why.err'"
check "why: the bus" has why "insight why /tb/bus_s 2"
check "why: the bus's texts" texts_have "$dir/why1.texts" "/tb/bus_s" "X0X0X1X1" "at 300 ns" \
  "Driven by 2 processes (resolved)" "concurrent assignment" "en_a" "1" "since 123 ns" "changed last" "byte_a" "10100101" \
  "concurrent assignment" "en_b" "1" "since 273 ns" "changed last" "byte_b" "00001111"
check "why: since 273 ns with its delta" grep -q '^since 273 ns, delta [0-9]*$' "$dir/why1.texts"
check "why: en_b is the subject" has why "insight why /tb/en_b 1"
check "why: en_b's driver" texts_have "$dir/why2.texts" "/tb/en_b" "Driven by" "~  /tb/stimulus" "process" \
  "It reads no signal: its value comes from the process itself."
check "why: back to the bus" bash -c "grep -Ev '^(idle|frame|gl|waves) ' '$dir/why.trace' | grep '^insight why' | tail -1 | grep -qx 'insight why /tb/bus_s 2'"

run deltas "$(steps "drag 900 561 900 345" "click 814 315" 'click "clk"' "command 66" "texts $dir/deltas1.texts" \
  "shot $dir/deltas-dark.png" 'click "/tb/bus_s[7:0]"' 'click "The time step before"' 'click "The time step after"' \
  'click "The time step after"' "command 69" 'click "The time step before"' "shot $dir/deltas-light.png" quit)" --vhdl-demo
check "deltas: the step" has deltas "insight deltas 273 ns 3"
check "deltas: en_b then bus_s" texts_have "$dir/deltas1.texts" "Time step 273 ns" "Ran:" "~  /tb/stimulus" \
  "/tb/en_b" "0" "→" "1" "~  /tb/_p3" "/tb/bus_s[7:0]" "10100101" "→" "X0X0X1X1"
check "deltas: a click selects bus_s" bash -c "grep '^waves area' '$dir/deltas.trace' | grep -q 'cursor 273000000 cursor2 - focus 8 '"
check "deltas: the step before" bash -c "grep '^waves area' '$dir/deltas.trace' | grep -q 'cursor 270000000 '"
check "deltas: the step after" bash -c "grep '^waves area' '$dir/deltas.trace' | grep -q 'cursor 275000000 '"

run flow "$(steps "${setup[@]}" "command 65" "texts $dir/flow1.texts" "shot $dir/dataflow-dark.png" 'click "Schematic"' \
  "texts $dir/flow2.texts" "shot $dir/schematic-dark.png" "command 69" "shot $dir/schematic-light.png" \
  'click "_p2" double' quit)" --vhdl-demo
check "flow: the dataflow" has flow "insight dataflow /tb/bus_s 7"
check "flow: nodes" texts_have "$dir/flow1.texts" "Dataflow" "Schematic" "/tb/bus_s" "values at 300 ns" "bus_s" "_p2" \
  "concurrent assignment" "en_a" "byte_a"
check "flow: the schematic" has flow "insight schematic /tb 9"
check "flow: the instance" grep -qx "Instance /tb" "$dir/flow2.texts"
check "flow: an edge label" grep -q "^en_[ab] = 1$" "$dir/flow2.texts"
check "flow: a process's source" has flow "editor open demo.vhd 68 1 ro"

# A VCD, a recording without delta cycles, and a reload after another design rewrote the file.
printf 'library ieee;\nuse ieee.std_logic_1164.all;\nentity tb is\nend entity;\narchitecture a of tb is\n  signal x, y : std_logic := '"'0'"';\nbegin\n  x <= '"'1'"' after 10 ns;\n  y <= x;\nend architecture;\n' >"$dir/a.vhd"
printf 'entity tb is\nend entity;\narchitecture a of tb is\n  signal p, q, r : bit;\nbegin\n  p <= '"'1'"' after 5 ns;\n  q <= p;\n  r <= q;\nend architecture;\n' >"$dir/b.vhd"
(cd "$dir" && "$vexa" --vcd a.vcd a.vhd && "$vexa" --wave n.zvw --wave-deltas off a.vhd && "$vexa" --wave r.zvw a.vhd &&
  "$vexa" --wave b.zvw b.vhd) >/dev/null 2>&1
check "the recordings were made" test -s "$dir/b.zvw"
run vcd "$(steps "command 43" 'click "y"' "click 900 147" "command 64" "texts $dir/vcd1.texts" "command 65" "texts $dir/vcd2.texts" \
  "command 66" "texts $dir/vcd3.texts" quit)" "$dir/a.vcd"
check "vcd: no structure (why)" grep -q "^This waveform holds values only, not the design's structure" "$dir/vcd1.texts"
check "vcd: no structure (dataflow)" grep -q "^This waveform holds values only, not the design's structure" "$dir/vcd2.texts"
check "vcd: no delta cycles" grep -q "^This recording has no delta cycles: " "$dir/vcd3.texts"
run nodeltas "$(steps "command 43" 'click "y"' "click 900 147" "command 64" "texts $dir/nd1.texts" "command 66" "texts $dir/nd2.texts" quit)" \
  "$dir/n.zvw"
check "no deltas: the Why tab works" has nodeltas "insight why /tb/y 1"
check "no deltas: the Deltas hint" grep -q "^This recording has no delta cycles: " "$dir/nd2.texts"
# The script waits while the file is rewritten, then reloads it.
(for _ in $(seq 1 300); do
   grep -q '^insight why /tb/y' "$dir/reload.trace" 2>/dev/null && break
   sleep 0.1
 done
 cp "$dir/b.zvw" "$dir/r.tmp" && mv "$dir/r.tmp" "$dir/r.zvw") &
rewriter=$!
run reload "$(steps "command 43" 'click "y"' "click 900 147" "command 64" "command 66" "command 65" "wait 3000" "command 1" \
  "command 64" "texts $dir/re1.texts" "command 65" "texts $dir/re2.texts" "command 66" "texts $dir/re3.texts" quit)" "$dir/r.zvw"
code=$?
wait $rewriter
check "reload: exits 0" test $code -eq 0
check "reload: loaded twice" test "$(grep -c '^loaded ' "$dir/reload.trace")" -eq 2
check "reload: no internal error" bash -c "! grep -q 'internal error' '$dir/reload.err' '$dir/reload.trace'"
check "reload: the Why tab starts over" grep -qx "Select a signal in the waves: this shows why it has its value at the cursor." "$dir/re1.texts"
check "reload: the Dataflow tab starts over" grep -q "^Select a signal in the waves: this shows the processes" "$dir/re2.texts"

exit $fail
