#!/usr/bin/env bash
# Elaboration time and peak memory of an entity that instantiates itself D levels deep, for
# several depths (the growth in D shows how elaboration scales with the hierarchy's depth).
#
#   bench/deep_hierarchy.sh [VEXA] [DEPTHS...]     (default depths: 1000 2000 4000 8000)
#
# Each line also gives the time's ratio to the line before: a doubling of the depth should stay
# within 2.5 times the time (elaboration linear in the depth).
#
# Needs GNU time (/usr/bin/time).
set -uo pipefail

vexa=${1:-$(dirname "$0")/../build/bin/vexa}
shift || true
depths=("$@")
[ ${#depths[@]} -eq 0 ] && depths=(1000 2000 4000 8000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/deep.vhd" <<'VHDL'
entity deep is
  generic (d : natural := 1);
  port (x : in bit; y : out bit);
end entity;
architecture a of deep is
  signal s : bit;
begin
  more: if d > 0 generate
    u: entity work.deep generic map (d => d - 1) port map (x => x, y => s);
  end generate;
  last: if d = 0 generate
    s <= x;
  end generate;
  y <= not s;
end architecture;

entity deep_top is
  generic (d : natural := 1);
end entity;
architecture a of deep_top is
  signal a, b : bit;
begin
  u: entity work.deep generic map (d => d) port map (x => a, y => b);
end architecture;
VHDL

printf '%8s %12s %10s %8s\n' depth "peak KiB" seconds ratio
previous=""
for d in "${depths[@]}"; do
    /usr/bin/time -o "$work/time" -f "%M %e" "$vexa" --elaborate-only --top deep_top "-gd=$d" \
        "$work/deep.vhd" > /dev/null
    read -r kib secs < "$work/time"
    ratio=-
    [ -n "$previous" ] && ratio=$(awk -v a="$secs" -v b="$previous" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf '%8s %12s %10s %8s\n' "$d" "$kib" "$secs" "$ratio"
    previous=$secs
done
