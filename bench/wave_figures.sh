#!/bin/sh
# The waveform reading figures: VCD import of a 256 MB file and of one four times longer (MB/s
# beside a bare token split, peak RSS), the lazy open of a 1 GB database beside a read of its
# Index record alone (with the heap after the open), and the stress-test model's build.
# Run from the build folder after building the bench targets; timings on core 0.
set -eu
bench=${1:-bench}
for mb in 256 1024; do
    echo "== VCD import, $mb MB"
    VEXA_VCD_MB=$mb taskset -c 0 "$bench/vexa_bench_vcd_import" --benchmark_filter='WriterVcd'
    VEXA_VCD_MB=$mb taskset -c 0 "$bench/vexa_bench_vcd_import" --benchmark_filter='BitBlasted'
done
echo "== lazy open of a 1 GB database"
VEXA_WAVE_OPEN_MB=1024 taskset -c 0 "$bench/vexa_bench_wave_open" --benchmark_filter='Lazy|IndexRecord'
echo "== demonstrations"
taskset -c 0 "$bench/vexa_bench_demo_build"
