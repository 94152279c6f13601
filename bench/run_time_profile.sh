#!/usr/bin/env bash
# Instructions per item of vexa_bench_run_time's rows under callgrind, with the functions that
# take them (self cost per item, the largest first): the ring per hop, the pipeline per
# stage-cycle, the natives per call.
#
#   bench/run_time_profile.sh [BUILD] [ROW...]
#
# Rows default to the ring and pipeline rows, interpreted and compiled, and their references.
# TOP (default 16) sets how many functions each table lists; KEEP=DIR keeps the callgrind files.
# valgrind reads no compressed debug sections: the program and the code generator it loads
# (next to the program) are copied with theirs decompressed.
set -euo pipefail

build=${1:-$(dirname "$0")/../build}
shift || true
rows=("$@")
[[ ${#rows[@]} -eq 0 ]] && rows=(BM_ArrayRingHops BM_ArrayRingHopsCompiled BM_ArrayRingReference
                                 BM_AdderPipeline BM_AdderPipelineCompiled BM_AdderPipelineReference)
top=${TOP:-16}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${KEEP:-}
[[ -n $keep ]] && mkdir -p "$keep"

objcopy --decompress-debug-sections "$build/bench/vexa_bench_run_time" "$work/vexa_bench_run_time"
[[ -f $build/bin/libvexa_jit_llvm.so ]] &&
  objcopy --decompress-debug-sections "$build/bin/libvexa_jit_llvm.so" "$work/libvexa_jit_llvm.so"

for row in "${rows[@]}"; do
  file=${row//\//_}
  out=$work/$file.cg
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
    "$work/vexa_bench_run_time" --benchmark_filter="^$row\$" --benchmark_min_time=0.05 \
    2> "$work/$file.err" > /dev/null
  [[ -n $keep ]] && cp "$out" "$work/$file.err" "$keep/"
  python3 - "$out" "$work/$file.err" "$row" "$top" <<'EOF'
import re, subprocess, sys
cg, err, row, top = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
found = re.findall(r'^collected ([a-z-]+): (\d+)', open(err).read(), re.M)
if not found:
    print(f'{row}: nothing collected'); sys.exit(0)
items = sum(int(n) for _, n in found)
ann = subprocess.run(['callgrind_annotate', cg], capture_output=True, text=True).stdout
total = int(re.search(r'^\s*([\d,]+) .*PROGRAM TOTALS', ann, re.M).group(1).replace(',', ''))
print(f'{row}: {total // items} instructions per {found[0][0][:-1]}')
cost = {}
for line in ann.split('file:function', 1)[1].split('\n\n', 1)[0].splitlines()[2:]:
    m = re.match(r'\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)', line)
    if not m: continue
    loc = m.group(2)
    fn = loc.split(':', 1)[1] if ':' in loc and not loc.startswith('???:0x') else loc
    fn = fn.split(' [')[0].replace('(anonymous namespace)::', '').replace('[abi:cxx11]', '')
    fn = re.sub(r'\(.*', '', fn).split('::')[-1]
    if fn.startswith('0x') or fn.startswith('???'): fn = 'compiled code'
    cost[fn] = cost.get(fn, 0) + int(m.group(1).replace(',', ''))
for fn, ir in sorted(cost.items(), key=lambda x: -x[1])[:top]:
    print(f'  {ir / items:8.1f}  {fn}')
EOF
done
