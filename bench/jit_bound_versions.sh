#!/usr/bin/env bash
# A waiting procedure reading its inout record parameter in loops (elements at run-time indexes)
# before and after each clock edge and storing three of its fields, called by two processes:
# given their own record variables (the procedure's own code, reading through the reference its
# frame holds, its stores made by the interpreter) and given package shared variables (a version
# for each, reading and storing the variables through its path table). The run phase (compiling
# at once; median of RUNS, runs alternating) of each, and of each with the JIT off.
#
#   bench/jit_bound_versions.sh VEXA
#
# Run it on quiet cores, e.g. `taskset -c 13,14 bench/jit_bound_versions.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
runs=${RUNS:-7}
iterations=${ITERATIONS:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The design with the records the processes pass: $1 for p's, $2 for q's.
design() {
  cat <<VHDL
package bv_pkg is
  type hist_t is array (0 to 7) of integer;
  type stat_t is record
    count : natural;
    total : integer;
    hist  : hist_t;
  end record;
  shared variable sa, sb : stat_t := (0, 0, (others => 1));
  procedure sample(signal c : in bit; r : inout stat_t; v : integer);
end package;
package body bv_pkg is
  procedure sample(signal c : in bit; r : inout stat_t; v : integer) is
    variable acc : integer := 0;
  begin
    for i in 0 to 7 loop
      acc := (acc + r.hist(i) * (v + i)) mod 65521;
    end loop;
    wait until c = '1';
    for i in 0 to 7 loop
      acc := (acc * 3 + r.hist((i + v) mod 8)) mod 65521;
    end loop;
    r.count := r.count + 1;
    r.hist(v mod 8) := acc;
    r.total := (r.total + acc) mod 100003;
  end procedure;
end package body;
use work.bv_pkg.all;
entity bound_versions is end entity;
architecture a of bound_versions is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns when now < $iterations * 10 ns + 10 ns;
  p: process
    variable s : stat_t := (0, 0, (others => 1));
  begin
    for k in 1 to $iterations loop
      sample(clk, $1, k);
    end loop;
    report "p " & integer'image($1.count) & " " & integer'image($1.total) & " " & integer'image($1.hist(3));
    wait;
  end process;
  q: process
    variable s : stat_t := (0, 0, (others => 1));
  begin
    for k in 1 to $iterations loop
      sample(clk, $2, 2 * k + 1);
    end loop;
    report "q " & integer'image($2.count) & " " & integer'image($2.total) & " " & integer'image($2.hist(5));
    wait;
  end process;
end architecture;
VHDL
}
design s s > local.vhd
design sa sb > shared.vhd

# The run phase in ms of one run of design $1, with more environment in $2.
run_ms() {
  env VEXA_PHASES=1 VEXA_JIT_HOT=0 VEXA_JIT_BACKGROUND=0 VEXA_LIBRARIES="$work/libs" $2 \
    "$vexa" --std 93 --no-summary "$1" 2>&1 | sed -n 's/^\[run done in \([0-9]*\) ms\]$/\1/p'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > local.txt; : > shared.txt; : > local_off.txt; : > shared_off.txt
for _ in $(seq "$runs"); do
  run_ms local.vhd "" >> local.txt
  run_ms shared.vhd "" >> shared.txt
  run_ms local.vhd VEXA_JIT=off >> local_off.txt
  run_ms shared.vhd VEXA_JIT=off >> shared_off.txt
done
echo "own records, compiled: $(median < local.txt) ms (--jit off $(median < local_off.txt) ms)"
echo "shared variables, versions: $(median < shared.txt) ms (--jit off $(median < shared_off.txt) ms)"
