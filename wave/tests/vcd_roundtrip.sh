#!/bin/sh
# Runs e2e designs through vexa with both recordings, imports each VCD and compares it with the
# waveform database of the same run; each database is also cut anywhere, grown back and compared.
set -eu
vexa=$1 compare=$2 designs=$3 cases=$4 work=$5 here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
points= grow=1
run() {
    name=$1; shift
    "$vexa" --no-summary "$@" --wave "$name.zvw" --vcd "$name.vcd" >"$name.out" 2>&1 || true
    [ -s "$name.zvw" ] || { echo "$name: no recording"; cat "$name.out"; exit 1; }
    "$compare" "$name.zvw" "$name.vcd" $points || { echo "$name: the import differs"; exit 1; }
    [ -n "$grow" ] || return 0
    "$compare" --grow "$name.zvw" || { echo "$name: a grown prefix differs"; exit 1; }
}
run top -gN=3 "$designs/top.vhd"
run tb "$designs/tb.vhd"
run generates "$designs/generates.vhd"
run deltas --wave-deltas on "$cases/run_sig_delta_chain/delta_chain.vhd"
run waveforms "$cases/run_sig_waveforms/"*.vhd
run e "$cases/record_vcd_and_wave/e.vhd"
# A clock, sixteen 32-bit registers and a counter: whole, then at 10,000 random points.
grow=
run regs --stop-time 20us "$here/designs/regs.vhd"
points=10000
run regs_points --stop-time 20us "$here/designs/regs.vhd"
echo "every import equals its recording"
