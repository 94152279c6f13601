#!/usr/bin/env bash
# The in-app file dialog on a folder of 100,000 files: the time to its first drawn list (read by
# the listing thread, sorted, drawn) and the worst frame update while it reads and while it
# scrolls, headless, beside `ls -f` of the same folder in the same run: frames 60 a second as the
# window draws them, then without a pause.
#
#   bench/file_dialog.sh [BENCH_BINARY] [FILES]
set -euo pipefail

bench=$(realpath "${1:-$(dirname "$0")/../build/bench/vexa_bench_file_dialog}")
files=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/big"
python3 - "$work/big" "$files" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    open(os.path.join(folder, f"run{(i * 7919) % n:06d}.vcd"), "w").close()
PY
sync
# Warm the folder's entries once, as a second opening of the dialog would find them.
ls -f "$work/big" >/dev/null
start=$(date +%s%N)
ls -f "$work/big" >/dev/null
end=$(date +%s%N)
echo "ls -f: $(( (end - start) / 1000000 )) ms for $files files"
"$bench" "$work/big"
# The same with frames that follow one another without a pause.
"$bench" "$work/big" 300 --spin
