#!/usr/bin/env bash
# Instructions (callgrind) of one call of a procedure filling an inout array of std_logic_vector
# elements and an inout two-dimensional integer array, interpreted and compiling at once: the
# difference between runs of CALLS and 2*CALLS calls, divided by CALLS.
#
#   bench/jit_procedure_matrices.sh VEXA
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
calls=${CALLS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

design() {
  cat > "fill_$1.vhd" <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity fill_bench is end entity;
architecture a of fill_bench is
  type mem_t is array (natural range <>) of std_logic_vector(7 downto 0);
  type grid_t is array (0 to 2, 0 to 3) of integer;
  procedure fill(m : inout mem_t; g : inout grid_t; k : integer) is
  begin
    for i in m'range loop
      m(i)(k mod 8) := '1';
    end loop;
    for i in 0 to 2 loop
      for j in 0 to 3 loop
        g(i, j) := g(i, j) + j + k;
      end loop;
    end loop;
  end procedure;
begin
  p : process
    variable m : mem_t(0 to 3) := (others => x"00");
    variable g : grid_t := (others => (others => 0));
  begin
    for k in 1 to $1 loop
      fill(m, g, k mod 1000);
    end loop;
    report integer'image(g(2, 3)) & " " & to_string(m(1));
    wait;
  end process;
end architecture;
VHDL
}

instructions() {
  env "${@:2}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$vexa" --no-summary "$1" 2>&1 |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
}

design "$calls"
design "$((2 * calls))"
for mode in interpreted compiled; do
  if [ "$mode" = interpreted ]; then e=(VEXA_JIT=off); else e=(VEXA_JIT_HOT=0 VEXA_JIT_BACKGROUND=0); fi
  a=$(instructions "fill_$calls.vhd" "${e[@]}")
  b=$(instructions "fill_$((2 * calls)).vhd" "${e[@]}")
  echo "$mode: $(((b - a) / calls)) instructions per call"
done
