#!/usr/bin/env bash
# A process calling a procedure that does not wait, whose inout record parameter it gives a
# package shared variable (the record's fields and an element at a run-time index read and
# stored), ITERATIONS times between clock edges: compiled (the process's code calling the
# procedure's version for the variable) and with the JIT off. The run phase (compiling at once;
# median of RUNS, runs alternating) of each.
#
#   bench/jit_bound_calls.sh VEXA
#
# Run it on quiet cores, e.g. `taskset -c 13,14 bench/jit_bound_calls.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
runs=${RUNS:-7}
iterations=${ITERATIONS:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > calls.vhd <<VHDL
package bc_pkg is
  type hist_t is array (0 to 7) of integer;
  type stat_t is record
    count : natural;
    total : integer;
    hist  : hist_t;
  end record;
  shared variable sa : stat_t := (0, 0, (others => 1));
  procedure add(r : inout stat_t; v : integer);
end package;
package body bc_pkg is
  procedure add(r : inout stat_t; v : integer) is
  begin
    r.count := r.count + 1;
    r.total := (r.total + r.hist(v mod 8) * v) mod 100003;
    r.hist(v mod 8) := (r.hist(v mod 8) + v) mod 65521;
  end procedure;
end package body;
use work.bc_pkg.all;
entity bound_calls is end entity;
architecture a of bound_calls is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns when now < 100 ns;
  p: process
  begin
    for e in 1 to 4 loop
      wait until clk = '1';
      for k in 1 to $iterations / 4 loop
        add(sa, k + e);
      end loop;
    end loop;
    report "p " & integer'image(sa.count) & " " & integer'image(sa.total) & " " & integer'image(sa.hist(3));
    wait;
  end process;
end architecture;
VHDL

# The run phase in ms of one run, with more environment in $1.
run_ms() {
  env VEXA_PHASES=1 VEXA_JIT_HOT=0 VEXA_JIT_BACKGROUND=0 $1 "$vexa" --std 93 --no-summary calls.vhd 2>&1 |
    sed -n 's/^\[run done in \([0-9]*\) ms\]$/\1/p'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > on.txt; : > off.txt
for _ in $(seq "$runs"); do
  run_ms "" >> on.txt
  run_ms VEXA_JIT=off >> off.txt
done
echo "calls of a version, compiled: $(median < on.txt) ms (--jit off $(median < off.txt) ms)"
