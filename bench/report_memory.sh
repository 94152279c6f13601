#!/usr/bin/env bash
# Peak memory and time of a run that makes N reports, printed to /dev/null: memory must stay flat
# in N (printed reports are dropped).
#
#   bench/report_memory.sh [VEXA] [COUNTS...]     (default counts: 1000000 10000000)
#
# Needs GNU time (/usr/bin/time).
set -uo pipefail

vexa=${1:-$(dirname "$0")/../build/bin/vexa}
shift || true
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1000000 10000000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/many.vhd" <<'VHDL'
entity many is
  generic (n : natural := 1000);
end entity;
architecture a of many is
begin
  process begin
    for i in 1 to n loop
      report "report number " & integer'image(i);
      if i mod 1000 = 0 then wait for 1 ns; end if;
    end loop;
    wait;
  end process;
end architecture;
VHDL

printf '%12s %12s %10s\n' reports "peak KiB" seconds
for n in "${counts[@]}"; do
    /usr/bin/time -o "$work/time" -f "%M %e" "$vexa" "-gn=$n" "$work/many.vhd" > /dev/null
    read -r kib secs < "$work/time"
    printf '%12s %12s %10s\n' "$n" "$kib" "$secs"
done
