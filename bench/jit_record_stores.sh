#!/usr/bin/env bash
# A waiting procedure storing into fields and elements of its inout record parameter in a loop
# after each clock edge, called by two processes with their own record variables: the run phase
# (compiling at once; median of RUNS) of the program given and of a reference program (another
# build), runs alternating.
#
#   bench/jit_record_stores.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13,14 bench/jit_record_stores.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
iterations=${ITERATIONS:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
export VEXA_JIT_HOT=${VEXA_JIT_HOT-0}
cd "$work"

cat > record_stores.vhd <<VHDL
entity record_stores is end entity;
architecture a of record_stores is
  type hist_t is array (0 to 7) of integer;
  type stat_t is record
    count : natural;
    total : integer;
    hist  : hist_t;
  end record;
  signal clk : bit := '0';
  procedure note_on(signal c : in bit; r : inout stat_t; v : integer) is
    variable acc : integer := 0;
  begin
    for i in 0 to 7 loop
      acc := (acc + v * i) mod 65521;
    end loop;
    wait until c = '1';
    r.count := r.count + 1;
    for i in 0 to 7 loop
      acc := (acc * 3 + i) mod 65521;
      r.hist(i) := acc;
    end loop;
    r.total := (r.total + acc) mod 100003;
  end procedure;
begin
  clk <= not clk after 5 ns when now < $iterations * 10 ns + 10 ns;
  p: process
    variable s : stat_t := (0, 0, (others => 0));
  begin
    for k in 1 to $iterations loop
      note_on(clk, s, k);
    end loop;
    report "p " & integer'image(s.count) & " " & integer'image(s.total) & " " & integer'image(s.hist(3));
    wait;
  end process;
  q: process
    variable s : stat_t := (0, 0, (others => 0));
  begin
    for k in 1 to $iterations loop
      note_on(clk, s, 2 * k + 1);
    end loop;
    report "q " & integer'image(s.count) & " " & integer'image(s.total) & " " & integer'image(s.hist(5));
    wait;
  end process;
end architecture;
VHDL

compare_runs record_stores.vhd
