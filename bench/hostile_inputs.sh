#!/usr/bin/env bash
# Peak memory, standard error bytes, exit code and time of `vexa --analyze-only` on inputs that
# a careless generator or an attacker would give: long lines of errors, random bytes, deep
# nesting, a device as a source.
#
#   bench/hostile_inputs.sh [VEXA] [--large]
#
# --large adds 100 KB of `;`, 100 MB of random bytes and 10^6 parentheses (several minutes on
# a build without the bounds). Needs GNU time (/usr/bin/time).
set -uo pipefail

vexa=${1:-$(dirname "$0")/../build/bin/vexa}
large=0
[[ "${2:-}" == "--large" || "${1:-}" == "--large" ]] && large=1
[[ "$vexa" == "--large" ]] && vexa=$(dirname "$0")/../build/bin/vexa
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$large" <<'EOF'
import os, random, sys
work, large = sys.argv[1], sys.argv[2] == "1"
def put(name, data):
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)
rng = random.Random(44)
put("semicolons_16k.vhd", b";" * 16000 + b"\n")
put("random_8m.vhd", rng.randbytes(8 << 20))
deep = lambda n: (b"package p is constant c : integer := " + b"(" * n + b"1" + b")" * n +
                  b"; end;\nentity later is end;\n")
put("parens_1e5.vhd", deep(100000))
if large:
    put("semicolons_100k.vhd", b";" * 100000 + b"\n")
    put("random_100m.vhd", rng.randbytes(100 << 20))
    put("parens_1e6.vhd", deep(1000000))
EOF

run() {
  local name=$1
  shift
  /usr/bin/time -f "%M %e" -o "$work/time" "$vexa" --analyze-only "$@" 2>"$work/err" >/dev/null
  local code=$?
  read -r kib secs <"$work/time"
  printf '%-34s exit %d  peak %6d MiB  stderr %10d bytes  %6.2f s\n' "$name" "$code" \
    $((kib / 1024)) "$(stat -c %s "$work/err")" "$secs"
}

for f in "$work"/*.vhd; do run "$(basename "$f")" "$f"; done
run "random_8m.vhd --max-memory 300M" --max-memory 300M "$work/random_8m.vhd"
run "/dev/zero" /dev/zero
