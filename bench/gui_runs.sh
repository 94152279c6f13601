#!/usr/bin/env bash
# GUI runs' figures, headless on the real engine, each beside its reference in the same run:
# Pause and Stop on a busy design; a run phase beside `vexa --wave` of the same design; the worst
# frame's drain while 10^6 lines arrive and the run's time beside `vexa` writing to /dev/null; a
# filter keystroke over 200,000 stored lines; the default-values table of a design of many signals
# beside the recording layouts made for the same signals.
#
#   bench/gui_runs.sh [BUILD_DIR]
set -euo pipefail

build=$(realpath "${1:-$(dirname "$0")/../build}")
bench="$build/bench/vexa_bench_gui_runs"
vexa="$build/bin/vexa"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/rt"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A busy design: a 1 ns clock and a process that works a little at every edge.
cat >"$work/busy.vhd" <<'VHDL'
entity tb is
end entity;
architecture a of tb is
  signal clk : bit := '0';
  signal acc : integer := 0;
begin
  clk <= not clk after 1 ns;
  process (clk)
    variable v : integer := 0;
  begin
    for i in 1 to 200 loop
      v := (v * 7 + i) mod 65521;
    end loop;
    acc <= v;
  end process;
end architecture;
VHDL
cat >"$work/lines.vhd" <<'VHDL'
entity tb is
end entity;
architecture a of tb is
begin
  process
  begin
    for i in 1 to 1000000 loop
      report "line " & integer'image(i);
    end loop;
    wait;
  end process;
end architecture;
VHDL

ms() { echo $(( ($2 - $1) / 1000000 )); }

echo "== Pause and Stop on a busy design (aim: within 50 ms)"
"$bench" latency "$work/busy.vhd"

echo "== A run phase to 2 ms (aim: within 1.2x vexa --wave)"
a=$(date +%s%N); "$vexa" --wave "$work/ref.zvw" --stop-time 2ms "$work/busy.vhd" >/dev/null 2>&1; b=$(date +%s%N)
echo "vexa --wave (whole command): $(ms "$a" "$b") ms"
"$bench" phase "$work/busy.vhd" 2ms

echo "== 10^6 lines (aims: no frame's drain above 8 ms; the run within 1.5x vexa to /dev/null)"
a=$(date +%s%N); "$vexa" "$work/lines.vhd" >/dev/null 2>&1; b=$(date +%s%N)
echo "vexa to /dev/null (whole command): $(ms "$a" "$b") ms"
"$bench" lines "$work/lines.vhd"

echo "== A filter keystroke over 200,000 lines (aim: within 10 ms)"
"$bench" filter 200000

# 2,000 instances of a unit with a vector, a record, a ranged integer and a memory.
cat >"$work/many.vhd" <<'VHDL'
library ieee;
use ieee.std_logic_1164.all;
entity unit is
  generic (w : positive := 8);
end entity;
architecture a of unit is
  type pair is record n : integer range 3 to 9; v : std_logic_vector(w - 1 downto 0); end record;
  type mem is array (0 to 15) of std_logic_vector(w - 1 downto 0);
  signal v : std_logic_vector(w - 1 downto 0) := (others => '1');
  signal p : pair;
  signal m : mem;
  signal k : integer range w downto 0 := 1;
begin
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity tb is
end entity;
architecture a of tb is
begin
  g : for i in 1 to 2000 generate
    u : entity work.unit generic map (w => 8 + i mod 9);
  end generate;
end architecture;
VHDL
echo "== The default values a recording keeps (2,000 instances)"
"$bench" defaults "$work/many.vhd" tb
