#!/usr/bin/env bash
# Run phase (ms, median of RUNS, default 5) of a process making CALLS (default 100000) calls of
# a function computing with REAL parameters, locals and a REAL result, with the JIT by default,
# compiling at once, and with `--jit off`. TASKSET (e.g. "taskset -c 13") pins the runs.
#
#   bench/jit_real_functions.sh VEXA
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/three_ways.sh"

vexa=$(realpath "${1:?the vexa program}")
calls=${CALLS:-100000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > real_calls.vhd <<VHDL
library ieee;
use ieee.math_real.all;
entity real_calls is end entity;
architecture a of real_calls is
  function poly(x : real; k : natural) return real is
    variable r : real := 1.0;
  begin
    for i in 1 to k loop
      r := r * x + real(i) / 8.0;
    end loop;
    if r > 1.0e6 then return sqrt(r); end if;
    return r;
  end function;
begin
  p : process
    variable acc : real := 0.0;
  begin
    for i in 1 to $calls loop
      acc := acc + poly(real(i mod 17) / 16.0, 6);
    end loop;
    report real'image(acc);
    wait;
  end process;
end architecture;
VHDL

three_ways real_calls.vhd
