#!/usr/bin/env bash
# Instructions (callgrind) of one call of a procedure filling an inout array of std_logic_vector
# elements and an inout two-dimensional integer array (`fill`), and of one that reads and writes
# whole std_logic_vector rows of an inout array and of a local one (`rows`), interpreted and
# compiling at once: the difference between runs of CALLS and 2*CALLS calls, divided by CALLS.
# `real_fields` is one step of a process loop over REAL fields of a record variable.
#
#   bench/jit_procedure_matrices.sh VEXA
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
calls=${CALLS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fill() {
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

rows() {
  cat > "rows_$1.vhd" <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity rows_bench is end entity;
architecture a of rows_bench is
  type mem_t is array (natural range <>) of std_logic_vector(7 downto 0);
  procedure turn(m : inout mem_t; k : integer) is
    variable t : mem_t(0 to 3) := (others => x"5a");
  begin
    for i in m'range loop
      t(i) := m((i + k) mod 4) xor t(i);
      m(i) := not t(i);
      m(i)(k mod 8) := '1';
    end loop;
  end procedure;
begin
  p : process
    variable m : mem_t(0 to 3) := (x"01", x"02", x"04", x"08");
  begin
    for k in 1 to $1 loop
      turn(m, k mod 1000);
    end loop;
    report to_string(m(0)) & " " & to_string(m(3));
    wait;
  end process;
end architecture;
VHDL
}

real_fields() {
  cat > "real_fields_$1.vhd" <<VHDL
entity real_bench is end entity;
architecture a of real_bench is
  type lvl_t is record
    level : real;
    count : integer;
    gain : real;
  end record;
begin
  p : process
    variable lm : lvl_t := (level => 0.0, count => 0, gain => 0.5);
  begin
    for k in 1 to $1 loop
      lm.level := lm.level * lm.gain + 1.0;
      if lm.level > 1.5 then lm.count := lm.count + 1; end if;
    end loop;
    report integer'image(lm.count) & " " & real'image(lm.level);
    wait;
  end process;
end architecture;
VHDL
}

instructions() {
  env "${@:2}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$vexa" --no-summary "$1" 2>&1 |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
}

for design in fill rows real_fields; do
  "$design" "$calls"
  "$design" "$((2 * calls))"
  for mode in interpreted compiled; do
    if [ "$mode" = interpreted ]; then e=(VEXA_JIT=off); else e=(VEXA_JIT_HOT=0 VEXA_JIT_BACKGROUND=0); fi
    a=$(instructions "${design}_$calls.vhd" "${e[@]}")
    b=$(instructions "${design}_$((2 * calls)).vhd" "${e[@]}")
    echo "$design $mode: $(((b - a) / calls)) instructions per call"
  done
done
