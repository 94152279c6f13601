#!/usr/bin/env bash
# Functions building std_ulogic vector results in locals, called from a compiled process: an
# element loop over a local of the argument's range and a local of a length computed from the
# argument, the run phase (compiling at once; median of RUNS) of the program given and of a
# reference program (another build), runs alternating.
#
#   bench/jit_vector_locals.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13,14 bench/jit_vector_locals.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
iterations=${ITERATIONS:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
cd "$work"

cat > vector_locals.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity vector_locals is end entity;
architecture a of vector_locals is
  function rev(a : std_ulogic_vector) return std_ulogic_vector is
    variable r : std_ulogic_vector(a'range);
  begin
    for i in a'range loop
      r(i) := a(a'left + a'right - i);
    end loop;
    return r;
  end function;
  function spread(a : std_ulogic_vector) return std_ulogic_vector is
    variable r : std_ulogic_vector(2 * a'length - 1 downto 0);
  begin
    for i in 0 to a'length - 1 loop
      r(2 * i) := a(a'right + i);
      r(2 * i + 1) := not a(a'right + i);
    end loop;
    return r;
  end function;
begin
  p: process
    variable vec : std_ulogic_vector(15 downto 0) := x"A5C3";
    variable wide : std_ulogic_vector(31 downto 0);
  begin
    for k in 1 to $iterations loop
      vec := vec(14 downto 0) & vec(15);
      vec := rev(vec);
      wide := spread(vec);
      vec := wide(23 downto 8);
    end loop;
    report "vec=" & to_string(vec);
    wait;
  end process;
end architecture;
VHDL

compare_runs vector_locals.vhd
