#!/bin/sh
# A FIFO named as the analysis cache, a file list, a project or a recording is refused at once
# (exit 2, its kind named) instead of waited on or read without end.
#   fifo_inputs_test.sh VEXA WORK_DIR
. "$(dirname "$0")/work_dir.sh"
cat > tb.vhd <<'VHDL'
entity tb is end entity;
architecture a of tb is begin end architecture;
VHDL
mkfifo pipe pipe.vexaproj
for args in "--cache pipe tb.vhd" "-f pipe" "--vcd pipe tb.vhd" "--wave pipe tb.vhd" "run pipe.vexaproj"; do
    # shellcheck disable=SC2086
    timeout 20 "$vexa" $args > out.txt 2> err.txt
    code=$?
    name=$(echo "$args" | sed 's/ .*//')
    [ "$code" = 2 ] || { echo "FAIL ($args): exit code $code, not 2"; cat err.txt; exit 1; }
    case "$name" in run) kind="pipe.vexaproj" ;; *) kind="pipe" ;; esac
    grep -qx "error: $kind is a FIFO, not a file" err.txt || { echo "FAIL ($args): no refusal"; cat err.txt; exit 1; }
done
echo ok
