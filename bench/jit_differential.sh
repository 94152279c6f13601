#!/usr/bin/env bash
# Differential check of the JIT on random integer programs: each program runs interpreted
# (VEXA_JIT=off) and compiled from a varying tier-up threshold, at once on even seeds and on the
# background thread on odd ones, and the two outputs and exit codes must be equal. Prints the seeds whose runs differ and keeps their designs.
#
#   bench/jit_differential.sh [FIRST_SEED] [COUNT] [VEXA]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
first=${1:-1}
count=${2:-200}
vexa=${3:-$here/../build/bin/vexa}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/gen.py" <<'PY'
# A process of integer variables, for/while loops, if, case, next/exit, waits and reports;
# arithmetic may overflow or divide by zero, which both engines must report alike.
import random, sys
seed = int(sys.argv[1]); r = random.Random(seed)
vars_ = ['a', 'b', 'c', 'd']
def expr(depth, loopvars):
    if depth == 0 or r.random() < 0.3:
        c = r.random()
        if c < 0.4: return r.choice(vars_ + loopvars)
        n = r.randint(-20, 20) if r.random() < 0.8 else r.randint(-3000000, 3000000)
        return f"({n})" if n < 0 else str(n)
    op = r.choice(['+', '-', '*', 'mod', 'rem', '/', '+', '-'])
    return f"({expr(depth-1, loopvars)} {op} {expr(depth-1, loopvars)})"
def cond(loopvars):
    return f"{expr(1, loopvars)} {r.choice(['<','<=','>','>=','=','/='])} {expr(1, loopvars)}"
def stmts(depth, loopvars, indent, inloop):
    out = []
    for _ in range(r.randint(1, 4)):
        k = r.random()
        pad = ' ' * indent
        if k < 0.45 or depth == 0:
            v = r.choice(vars_)
            out.append(f"{pad}{v} := {expr(2, loopvars)} mod 100000;")
        elif k < 0.6:
            lv = f"i{depth}"
            lo, hi = r.randint(-5, 5), r.randint(-5, 30)
            d = 'to' if r.random() < 0.7 else 'downto'
            if d == 'downto': lo, hi = hi, lo
            out.append(f"{pad}for {lv} in {lo} {d} {hi} loop")
            out += stmts(depth-1, loopvars + [lv], indent + 2, True)
            out.append(f"{pad}end loop;")
        elif k < 0.7:
            out.append(f"{pad}if {cond(loopvars)} then")
            out += stmts(depth-1, loopvars, indent + 2, inloop)
            out.append(f"{pad}else")
            out += stmts(depth-1, loopvars, indent + 2, inloop)
            out.append(f"{pad}end if;")
        elif k < 0.8:
            out.append(f"{pad}case {expr(1, loopvars)} mod 5 is")
            out.append(f"{pad}  when 0 | 1 => {r.choice(vars_)} := {expr(1, loopvars)};")
            out.append(f"{pad}  when -2 to -1 => {r.choice(vars_)} := {expr(1, loopvars)};")
            out.append(f"{pad}  when others => {r.choice(vars_)} := {expr(1, loopvars)};")
            out.append(f"{pad}end case;")
        elif k < 0.87 and inloop:
            out.append(f"{pad}{r.choice(['next','exit'])} when {cond(loopvars)};")
        elif k < 0.93:
            out.append(f"{pad}w := 0;")
            out.append(f"{pad}while w < {r.randint(0, 40)} loop")
            out.append(f"{pad}  w := w + 1;")
            out += stmts(depth-1, loopvars, indent + 2, True)
            out.append(f"{pad}end loop;")
        else:
            out.append(f"{pad}wait for {r.randint(0, 3)} ns;")
    return out
body = stmts(3, [], 6, False)
print(f"""entity f is end entity;
architecture a of f is
begin
  p: process
    variable a, b, c, d : integer := {r.randint(-5,5)};
    variable w : integer := 0;
  begin
    for rep in 1 to 3 loop
{chr(10).join(body)}
      report integer'image(a) & " " & integer'image(b) & " " & integer'image(c) & " " & integer'image(d);
    end loop;
    wait;
  end process;
end architecture;""")
PY

cd "$work"
differ=0
for ((s = first; s < first + count; s++)); do
  python3 gen.py "$s" > f.vhd
  code=0; VEXA_JIT=off timeout 60 "$vexa" --no-summary f.vhd > off.txt 2>&1 || code=$?
  echo "exit $code" >> off.txt
  code=0; VEXA_JIT_HOT=$((s % 7)) VEXA_JIT_BACKGROUND=$((s % 2)) timeout 60 "$vexa" --no-summary f.vhd > on.txt 2>&1 || code=$?
  echo "exit $code" >> on.txt
  if ! cmp -s off.txt on.txt; then
    differ=$((differ + 1))
    cp f.vhd "$here/jit_differential_$s.vhd"
    echo "seed $s: the outputs differ (design kept as bench/jit_differential_$s.vhd)"
  fi
done
echo "$count programs, $differ differing"
[[ $differ -eq 0 ]]
