#!/usr/bin/env bash
# Time of a process that queues N transport transactions ahead on one signal: each drive lands
# after everything queued, so the time must grow linearly in N.
#
#   bench/transport_queue.sh [VEXA] [COUNTS...]     (default counts: 50000 100000 200000)
#
# Needs GNU time (/usr/bin/time).
set -uo pipefail

vexa=${1:-$(dirname "$0")/../build/bin/vexa}
shift || true
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(50000 100000 200000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/queue.vhd" <<'VHDL'
entity queue is
  generic (n : natural := 1000);
end entity;
architecture a of queue is
  signal s : integer := 0;
begin
  process begin
    for i in 1 to n loop
      s <= transport i after i * 1 ns;
    end loop;
    wait;
  end process;
end architecture;
VHDL

printf '%12s %12s %10s\n' transactions "peak KiB" seconds
for n in "${counts[@]}"; do
    /usr/bin/time -o "$work/time" -f "%M %e" "$vexa" --no-summary "-gn=$n" "$work/queue.vhd" > /dev/null
    read -r kib secs < "$work/time"
    printf '%12s %12s %10s\n' "$n" "$kib" "$secs"
done
