#!/usr/bin/env bash
# Instructions per call (callgrind) of calls returning a record and an integer array, from a
# compiled process and from a compiled function, of a function with a record local, of a method
# returning a record, and the same calls interpreted: each design runs with two loop counts, and
# the difference of the totals over the extra calls leaves set-up, elaboration and compilation out.
#
#   bench/jit_composite_calls.sh VEXA
#
# LOW and HIGH (default 2000 and 12000) are the loop counts; ROWS (names separated by spaces)
# picks rows.
set -euo pipefail

vexa=$(realpath "${1:?the vexa program}")
low=${LOW:-2000}
high=${HIGH:-12000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# design NAME STATEMENT COUNT: a process running STATEMENT COUNT times.
design() {
  cat > "$1_$3.vhd" <<VHDL
entity composite_calls is end entity;
architecture a of composite_calls is
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 3);
  end record;
  function moved(p : pair_t; by : integer) return pair_t is
  begin
    return (p.x + by, p.n mod 1000 + 1, (p.v(1), p.v(2), p.v(3), p.v(0) + by));
  end function;
  function moved_twice(p : pair_t; by : integer) return pair_t is
  begin
    return moved(moved(p, by), -by);
  end function;
  function stepped(p : pair_t; by : integer) return pair_t is
    variable r : pair_t := p;
  begin
    r.x := r.x + by;
    r.n := r.n mod 1000 + 1;
    r.v(r.n mod 4) := r.v(0) + by;
    return r;
  end function;
  function shifted(w : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(w'range);
  begin
    for i in w'range loop
      r(i) := w(i) + by;
    end loop;
    return r;
  end function;
  function shifted_twice(w : integer_vector; by : integer) return integer_vector is
  begin
    return shifted(shifted(w, by), -by);
  end function;
  type counter_t is protected
    impure function get(by : integer) return pair_t;
  end protected;
  type counter_t is protected body
    variable x : integer := 0;
    impure function get(by : integer) return pair_t is
    begin
      x := x + by;
      return (x, 1, (by, x, 0, by));
    end function;
  end protected body;
  shared variable c : counter_t;
begin
  p: process
    variable q : pair_t := (1, 2, (3, 4, 5, 6));
    variable w : integer_vector(0 to 7) := (1, 2, 3, 4, 5, 6, 7, 8);
  begin
    for k in 1 to $3 loop
      $2;
    end loop;
    report integer'image(q.x) & " " & integer'image(w(7));
    wait;
  end process;
end architecture;
VHDL
}

total() {
  valgrind --tool=callgrind --callgrind-out-file=cg.out "$@" > /dev/null 2> cg.err
  callgrind_annotate cg.out | sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ,
}

row() {
  local name=$1 statement=$2
  [ -n "${ROWS:-}" ] && [[ " $ROWS " != *" $name "* ]] && return
  design "$name" "$statement" "$low"
  design "$name" "$statement" "$high"
  for mode in compiled interpreted; do
    local jit=on a b
    [ "$mode" = interpreted ] && jit=off
    a=$(VEXA_JIT_HOT=0 VEXA_JIT_BACKGROUND=0 total "$vexa" --jit "$jit" --no-summary "${name}_$low.vhd")
    b=$(VEXA_JIT_HOT=0 VEXA_JIT_BACKGROUND=0 total "$vexa" --jit "$jit" --no-summary "${name}_$high.vhd")
    printf '%-16s %-12s %8d instructions per loop pass\n' "$name" "$mode" $(((b - a) / (high - low)))
  done
}

row record "q := moved(q, k mod 3 - 1)"
row word_array "w := shifted(w, k mod 3 - 1)"
row record_nested "q := moved_twice(q, k mod 3 - 1)"
row word_nested "w := shifted_twice(w, k mod 3 - 1)"
row record_local "q := stepped(q, k mod 3 - 1)"
row method_record "q := c.get(k mod 3 - 1)"
