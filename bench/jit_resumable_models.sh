#!/usr/bin/env bash
# A bus-functional model shaped like a verification library's: a procedure that waits on clock
# edges between calls with STRING arguments (a log whose ID is off, a check), array and record
# locals, conditions on `now` and std_match, elements at run-time indexes. The run phase (median
# of RUNS, compiling at once from the first call) of the program given, of a reference program (another build) and
# of the program with `--jit off`, runs alternating.
#
#   bench/jit_resumable_models.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13 bench/jit_resumable_models.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
frames=${FRAMES:-4000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
cd "$work"

cat > models.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package log_pkg is
  constant ID_BFM : natural := 3;
  constant enabled : boolean := false;
  procedure log(id : natural; msg : string; scope : string);
  procedure check_value(value, exp : std_logic_vector; msg : string; scope : string);
end package;
package body log_pkg is
  procedure log(id : natural; msg : string; scope : string) is
  begin
    if enabled then
      report scope & ": " & msg;
    end if;
  end procedure;
  procedure check_value(value, exp : std_logic_vector; msg : string; scope : string) is
  begin
    if not std_match(value, exp) then
      report scope & ": " & msg & " failed" severity error;
    end if;
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.log_pkg.all;
entity models is end entity;
architecture a of models is
  type frame_t is record
    bits : std_logic_vector(9 downto 0);
    count : natural;
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal tx : std_logic := '1';
  procedure send(data : std_logic_vector(7 downto 0); signal clk : in std_logic; signal tx : out std_logic;
                 scope : string) is
    variable bits : std_logic_vector(9 downto 0);
    variable fr : frame_t;
    variable t0 : time;
    variable b : std_logic;
    variable idx : integer;
  begin
    t0 := now;
    log(ID_BFM, "send " & to_string(data), scope);
    bits := '1' & data & '0';
    fr.bits := bits;
    for i in 0 to 9 loop
      tx <= bits(i);
      idx := 9 - i;
      b := fr.bits(idx);
      fr.bits(idx) := not b;
      fr.count := fr.count + 1;
      wait until rising_edge(clk);
    end loop;
    check_value(fr.bits, not bits, "inverted frame", scope);
    if std_match(data, "1-------") and now - t0 > 200 ns then
      log(ID_BFM, "slow", scope);
    end if;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  p : process
  begin
    for k in 1 to $frames loop
      send(std_logic_vector(to_unsigned(k mod 256, 8)), clk, tx, "TX");
    end loop;
    done <= true;
    wait;
  end process;
end architecture;
VHDL

: > a.txt
: > b.txt
: > off.txt
for _ in $(seq "$runs"); do
  VEXA_JIT_HOT=0 run_ms "$vexa" models.vhd >> a.txt
  if [ -n "$reference" ]; then VEXA_JIT_HOT=0 run_ms "$reference" models.vhd >> b.txt; fi
  VEXA_JIT=off run_ms "$vexa" models.vhd >> off.txt
done
echo "compiled: $(median < a.txt) ms"
if [ -n "$reference" ]; then echo "reference: $(median < b.txt) ms"; fi
echo "--jit off: $(median < off.txt) ms"
