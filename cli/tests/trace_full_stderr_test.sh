#!/bin/sh
# A statement trace (VEXA_TRACE_OPS) onto a standard error that takes no writes: the run goes on
# to its end (its report and summary on standard output), and the lost output gives exit code 2.
#   trace_full_stderr_test.sh VEXA WORK_DIR
. "$(dirname "$0")/work_dir.sh"
cat > traced.vhd <<'VHDL'
entity traced is end entity;
architecture a of traced is
begin
  process begin
    report "traced run";
    wait;
  end process;
end architecture;
VHDL
VEXA_TRACE_OPS=1 "$vexa" traced.vhd > out.txt 2> /dev/full
code=$?
[ "$code" = 2 ] || { echo "FAIL: exit code $code, not 2"; cat out.txt; exit 1; }
grep -q 'note: traced run' out.txt || { echo "FAIL: the report is missing"; cat out.txt; exit 1; }
grep -q '^simulation of work.traced ended' out.txt || { echo "FAIL: no summary"; cat out.txt; exit 1; }
echo ok
