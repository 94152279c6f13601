#!/bin/sh
# SIGINT (and SIGTERM) during a long run: the interrupt line, complete recordings (the VCD file,
# written as the run goes, ends with the time it stopped at), the design's file flushed, and the
# exit code of an interrupted run (130 for SIGINT, 143 for SIGTERM). Once for a design that waits
# (the request is seen between slices) and once for a process that never waits (it yields inside
# its activation).
#   interrupt_test.sh VEXA WORK_DIR
. "$(dirname "$0")/work_dir.sh"

cat > clock.vhd <<'VHDL'
use std.textio.all;
entity clock is end entity;
architecture a of clock is
  signal clk : bit := '0';
begin
  clk <= not clk after 1 us;
  log: process
    file f : text open write_mode is "clock_log.txt";
    variable l : line;
  begin
    write(l, string'("started"));
    writeline(f, l);
    write(l, string'("no line end"));
    write(f, l.all);
    wait;
  end process;
end architecture;
VHDL

cat > spin.vhd <<'VHDL'
entity spin is end entity;
architecture a of spin is
  signal s : bit := '0';
begin
  s <= not s after 1 ns when now < 10 ns;
  p: process
  begin
    wait for 5 ns;
    loop null; end loop;
  end process;
end architecture;
VHDL

cat > fastspin.vhd <<'VHDL'
entity fastspin is end entity;
architecture a of fastspin is
  signal s : bit := '0';
begin
  s <= '1' after 1 ns;
  p: process
    variable x : integer := 0;
  begin
    wait for 3 ns;
    for i in 0 to integer'high loop
      x := (x + i) mod 1000;
    end loop;
    report "the loop ended";
    wait;
  end process;
end architecture;
VHDL

fail() {
    echo "FAIL ($1): $2"
    echo "--- stderr"; cat "$1.err"
    echo "--- stdout"; cat "$1.out"
    exit 1
}

# Runs the design, interrupts it with SIGNAL once the run is under way, checks what it left.
interrupt_with() {
    signal=$1
    name=$2
    shift 2
    "$@" > "$name.out" 2> "$name.err" &
    pid=$!
    # The second counts from the VCD header, written as the run starts: a loaded machine (a
    # sanitizer build) may take longer than that to get there, and a background job of this
    # shell ignores SIGINT until the run takes it.
    for _ in $(seq 600); do
        grep -q '^\$enddefinitions' "$name.vcd" 2>/dev/null && break
        sleep 0.1
    done
    sleep 1
    kill -"$signal" "$pid"
    wait "$pid"
    code=$?
    want=130
    [ "$signal" = TERM ] && want=143
    [ "$code" = "$want" ] || fail "$name" "exit code $code, not that of an interrupted run ($want)"
    grep -q '^interrupted at [0-9]' "$name.err" || fail "$name" "no interrupt line"
    grep -q 'error' "$name.err" && fail "$name" "an error was reported"
    grep -q '(stopped); analysis' "$name.out" || fail "$name" "no summary of a stopped run"
    grep -q '^\$enddefinitions' "$name.vcd" || fail "$name" "the VCD has no header"
    [ "$(grep -c '^#' "$name.vcd")" -ge 2 ] || fail "$name" "the VCD holds no time step"
    [ -s "$name.zvw" ] || fail "$name" "no waveform database"
}
interrupt() { interrupt_with INT "$@"; }

interrupt clock "$vexa" --wave clock.zvw --vcd clock.vcd clock.vhd
grep -q '^interrupted at .*in process' clock.err && fail clock "a process named while none was running"
[ "$(cat clock_log.txt)" = "started
no line end" ] || fail clock "the design's file was not completed"

VEXA_STEP_BUDGET=100000000000000 interrupt spin "$vexa" --wave spin.zvw --vcd spin.vcd spin.vhd
grep -q '^interrupted at 5 ns (in process /spin/p)$' spin.err || fail spin "the looping process did not stop at 5 ns, named"
# A loop the interpreter runs in its fast form, minutes long in one statement, still looks at it.
VEXA_JIT=off VEXA_STEP_BUDGET=0 interrupt fastspin "$vexa" --wave fastspin.zvw --vcd fastspin.vcd fastspin.vhd
grep -q '^interrupted at 3 ns (in process /fastspin/p)$' fastspin.err || fail fastspin "the fast loop did not stop at 3 ns, named"
grep -q 'the loop ended' fastspin.out && fail fastspin "the fast loop ran to its end"
# SIGTERM ends the run as Ctrl-C does.
interrupt_with TERM term "$vexa" --wave term.zvw --vcd term.vcd clock.vhd
echo ok
