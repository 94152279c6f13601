#!/bin/sh
# Reports written to a file reach it while the run goes on, not only at its end: a report at
# 0 ns, then a long run without output; the file must show the report before the run ends.
#   output_flush_test.sh VEXA WORK_DIR
. "$(dirname "$0")/work_dir.sh"
cat > quiet_after.vhd <<'VHDL'
entity quiet_after is end entity;
architecture a of quiet_after is
begin
  process begin
    report "first report";
    loop
      wait for 1 ns;
    end loop;
  end process;
end architecture;
VHDL
"$vexa" --stop-time 1000sec quiet_after.vhd > out.txt 2> err.txt &
pid=$!
found=no
i=0
while [ $i -lt 200 ]; do
  if grep -q 'first report' out.txt; then found=yes; break; fi
  kill -0 $pid 2> /dev/null || break
  sleep 0.1
  i=$((i + 1))
done
running=no
kill -0 $pid 2> /dev/null && running=yes
kill -KILL $pid 2> /dev/null
wait $pid 2> /dev/null
[ "$running" = yes ] || { echo "FAIL: the run ended early"; cat out.txt err.txt; exit 1; }
[ "$found" = yes ] || { echo "FAIL: the report did not reach the file while the run went on"; exit 1; }
echo ok
