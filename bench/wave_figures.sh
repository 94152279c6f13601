#!/bin/sh
# The waveform reading figures: VCD import of a 256 MB file and of one four times longer (MB/s
# beside a bare token split, peak RSS), the lazy open of a 1 GB database beside a read of its
# Index record alone (with the heap after the open), and the stress-test model's build.
# Run from the build folder after building the bench targets; timings on cores 0 and 1 (the
# import beside its writer thread).
set -eu
bench=${1:-bench}
for mb in 256 1024; do
    echo "== VCD import, $mb MB"
    VEXA_VCD_MB=$mb taskset -c 0,1 "$bench/vexa_bench_vcd_import" --benchmark_filter='WriterVcd'
    VEXA_VCD_MB=$mb taskset -c 0,1 "$bench/vexa_bench_vcd_import" --benchmark_filter='BitBlasted'
done
echo "== lazy open of a 1 GB database"
VEXA_WAVE_OPEN_MB=1024 taskset -c 0 "$bench/vexa_bench_wave_open" --benchmark_filter='Lazy|IndexRecord'
echo "== a clock, sixteen 32-bit registers and a counter, 1 ms: the VCD import against the database"
work=$(mktemp -d)
src=$(cd "$(dirname "$0")/.." && pwd)
vexa=${VEXA:-bin/vexa}
"$vexa" --no-summary --stop-time 1ms --vcd "$work/r.vcd" --wave "$work/r.zvw" "$src/wave/tests/designs/regs.vhd"
ls -l "$work/r.vcd" "$work/r.zvw"
/usr/bin/time -f "import and compare: %e s, peak RSS %M KiB" bin/vexa_vcd_roundtrip "$work/r.zvw" "$work/r.vcd" 10000
rm -rf "$work"
echo "== demonstrations"
taskset -c 0 "$bench/vexa_bench_demo_build"
