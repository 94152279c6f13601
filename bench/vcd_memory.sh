#!/usr/bin/env bash
# Peak memory and time of a run recorded into a VCD file, for several run lengths: memory must stay
# flat in the length (the file is written as the run goes).
#
#   bench/vcd_memory.sh [VEXA] [MICROSECONDS...]     (default lengths: 1000 5000)
#
# Needs GNU time (/usr/bin/time).
set -uo pipefail

vexa=${1:-$(dirname "$0")/../build/bin/vexa}
shift || true
lengths=("$@")
[ ${#lengths[@]} -eq 0 ] && lengths=(1000 5000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/clocked.vhd" <<'VHDL'
entity clocked is
  generic (length_us : natural := 1);
end entity;
architecture a of clocked is
  signal clk : bit := '0';
  signal count : natural := 0;
  signal bus8 : bit_vector(7 downto 0);
begin
  clk <= not clk after 1 ns when now < length_us * 1 us;
  count <= count + 1 when clk'event and clk = '1';
  bus8 <= x"00" when count mod 2 = 0 else x"A5";
end architecture;
VHDL

printf '%12s %12s %12s %10s\n' "run (us)" "VCD MiB" "peak KiB" seconds
for us in "${lengths[@]}"; do
    /usr/bin/time -o "$work/time" -f "%M %e" "$vexa" --no-summary "-glength_us=$us" --vcd "$work/run.vcd" \
        "$work/clocked.vhd" > /dev/null
    read -r kib secs < "$work/time"
    printf '%12s %12s %12s %10s\n' "$us" "$(( $(stat -c %s "$work/run.vcd") >> 20 ))" "$kib" "$secs"
    rm -f "$work/run.vcd"
done
