#!/usr/bin/env bash
# Signals driven by a process from its own variables, the process twin of
# jit_procedure_record_drives.sh: each step drives a whole record of a std_logic, a vector, an
# integer and a REAL from a record variable, a whole array of vectors from an array variable,
# a vector from an element of that array at a computed index and a slice of a vector at computed
# bounds. The run phase (median of RUNS, runs alternating) interpreted and compiling at once, of
# the program given and of a reference program (another build).
#
#   bench/jit_process_value_drives.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13 bench/jit_process_value_drives.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
steps=${STEPS:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
cd "$work"

cat > value_drives.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity value_drives is end entity;
architecture a of value_drives is
  type req_t is record
    valid : std_logic;
    addr : std_logic_vector(31 downto 0);
    data : integer;
    level : real;
  end record;
  type mem_t is array (0 to 7) of std_logic_vector(15 downto 0);
  signal r : req_t := ('0', (others => '0'), 0, 0.0);
  signal ms : mem_t := (others => (others => '0'));
  signal s : std_logic_vector(15 downto 0) := (others => '0');
  signal h : std_logic_vector(3 downto 0) := (others => '0');
begin
  p : process
    variable lr : req_t := ('1', x"000000ff", 0, 1.5);
    variable mv : mem_t := (others => x"a5a5");
    variable pv : std_logic_vector(15 downto 0) := x"1234";
  begin
    for i in 1 to $steps loop
      lr.data := i;
      r <= lr;
      mv(i mod 8) := pv;
      ms <= mv;
      s <= mv((i + 3) mod 8);
      h <= pv(i mod 8 + 3 downto i mod 8);
      wait for 1 ns;
    end loop;
    report "done " & integer'image(r.data) & " " & to_string(s) & " " & to_string(h);
    wait;
  end process;
end architecture;
VHDL

compare_modes value_drives.vhd
