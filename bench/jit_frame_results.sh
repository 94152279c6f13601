#!/usr/bin/env bash
# Run-phase wall time of COUNT calls from interpreted process code of a function whose direct
# form is refused (an array-of-records local) and whose frame form returns a record or a byte
# array, and of a procedure taking an inout record: the default run against `--jit off`,
# medians of RUNS runs.
#
#   bench/jit_frame_results.sh VEXA
#
# COUNT (default 1000000), RUNS (default 5); TASKSET (a core list) pins the runs.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
count=${COUNT:-1000000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# design NAME STATEMENT: a process running STATEMENT COUNT times.
design() {
  cat > "$1.vhd" <<VHDL
library ieee;
use ieee.std_logic_1164.all;
entity frame_results is end entity;
architecture a of frame_results is
  type pair_t is record
    x : integer;
    n : natural;
    l : std_logic_vector(7 downto 0);
  end record;
  type rec_arr is array (0 to 1) of pair_t;
  function mk(p : pair_t; by : integer) return pair_t is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x mod 7 + by mod 5;
    end loop;
    return (x => s mod 1000, n => (p.n + 1) mod 100, l => not p.l);
  end function;
  function low(p : pair_t; by : integer) return std_logic_vector is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + a(i).x mod 7 + by mod 5;
    end loop;
    if s mod 2 = 0 then
      return p.l;
    end if;
    return p.l xor "01010101";
  end function;
  procedure add(variable q : inout pair_t; by : integer) is
  begin
    q.x := (q.x + by) mod 1000;
    q.n := (q.n + 1) mod 100;
    q.l(by mod 8) := not q.l(by mod 8);
  end procedure;
begin
  p: process
    variable q : pair_t := (1, 3, "00110101");
  begin
    for i in 1 to $count loop
      $2
    end loop;
    report integer'image(q.x) & " " & integer'image(q.n) & " " & to_string(q.l);
    wait;
  end process;
end architecture;
VHDL
}

# run_ms FILE ENV...: the run phase's milliseconds.
run_ms() {
  local file=$1
  shift
  local pin=()
  if [ -n "${TASKSET:-}" ]; then pin=(taskset -c "$TASKSET"); fi
  env VEXA_PHASES=1 "$@" "${pin[@]}" "$vexa" "$file" 2>&1 >/dev/null | sed -n 's/^\[run done in \([0-9]*\) ms\]/\1/p' | tail -1
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-14s %10s %10s\n' row default_ms jit_off_ms
for row in "record:q := mk(q, i);" "bytes:q.l := low(q, i);" "inout:add(q, i);"; do
  name=${row%%:*}
  design "$name" "${row#*:}"
  def=$(for _ in $(seq "$runs"); do run_ms "$name.vhd"; done | median)
  off=$(for _ in $(seq "$runs"); do run_ms "$name.vhd" VEXA_JIT=off; done | median)
  printf '%-14s %10s %10s\n' "$name" "$def" "$off"
done
