#!/usr/bin/env bash
# Record interfaces driven through signal parameters while the procedure waits, the twin of
# jit_procedure_drives.sh for records: two processes call `send`, which drives a whole record
# (an aggregate of a std_logic, a vector and an integer, a package constant, an `others` fill) at
# each clock edge, and a clocked process calls a procedure declared in it that drives the
# process's own signals. The run phase (median of RUNS, runs alternating) interpreted and
# compiling at once, of the program given and of a reference program (another build).
#
#   bench/jit_procedure_record_drives.sh VEXA [REFERENCE_VEXA]
#
# Run it on quiet cores, e.g. `taskset -c 13 bench/jit_procedure_record_drives.sh build/bin/vexa`.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
reference=${2:+$(realpath "$2")}
runs=${RUNS:-7}
calls=${CALLS:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$(realpath "$0")")/jit_phase.sh"
cd "$work"

cat > record_drives.vhd <<VHDL
library ieee;
use ieee.std_logic_1164.all;
package bus_pkg is
  type req_t is record
    valid : std_logic;
    addr : std_logic_vector(7 downto 0);
    data : integer range 0 to 9999;
  end record;
  constant req_idle_c : req_t := ('0', x"00", 0);
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.bus_pkg.all;
entity record_drives is end entity;
architecture a of record_drives is
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal r1, r2 : req_t := req_idle_c;
  signal count : integer range 0 to 255 := 0;
  signal lanes : std_logic_vector(7 downto 0) := (others => '0');
  procedure send(signal clk : in std_logic; signal r : inout req_t; n : natural) is
  begin
    for i in 1 to n loop
      r <= (valid => '1', addr => x"3c", data => i * 7);
      wait until rising_edge(clk);
      r <= req_idle_c after 1 ns;
      wait until rising_edge(clk);
      r <= (valid => 'Z', addr => (others => 'L'), data => i);
      wait until rising_edge(clk);
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  p1 : process
  begin
    for k in 1 to $calls loop
      send(clk, r1, 20);
    end loop;
    done <= true;
    wait;
  end process;
  p2 : process
  begin
    for k in 1 to $calls loop
      send(clk, r2, 16);
    end loop;
    wait;
  end process;
  tick : process (clk)
    procedure bump(x : integer) is
    begin
      count <= (count + x) mod 256;
      lanes <= "1100" & "0011";
      lanes(0) <= '1' after 2 ns;
    end procedure;
  begin
    if rising_edge(clk) then
      bump(3);
    end if;
  end process;
end architecture;
VHDL

compare_modes record_drives.vhd
