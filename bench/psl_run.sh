#!/usr/bin/env bash
# What checking a PSL directive costs a run: `always {a} |=> {b[*1 to 100]}` and the variant
# `always {a} |=> {b[*100]}` (its attempts stay pending for 100 ticks) over 10^5 and 10^6 clock
# ticks, `a` and `b` from an LFSR (b held where the property needs it, so nothing fails), beside
# the same testbench without --psl and with a hand-written checker process of the property, in
# one sitting. Prints the run time per tick and the peak memory of each run; then a 65536-fold
# `forall` over 100 ticks.
#
#   bench/psl_run.sh [VEXA]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vexa=${1:-$here/../build/bin/vexa}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/psl_run.vhd" <<'VHDL'
entity psl_run is
  generic (form : natural := 1; checker : boolean := false);
end entity;
architecture a of psl_run is
  signal clk, a, b : bit := '0';
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  stim: process (clk)
    variable lfsr : bit_vector(15 downto 0) := x"ACE1";
    variable hold : natural := 0;
  begin
    if clk'event and clk = '1' then
      lfsr := lfsr(14 downto 0) & (lfsr(15) xor lfsr(13) xor lfsr(12) xor lfsr(10));
      if hold > 0 then
        b <= '1';
        hold := hold - 1;
      else
        b <= lfsr(3);
      end if;
      a <= lfsr(0);
      if lfsr(0) = '1' then
        hold := 1;
        if form = 2 then hold := 100; end if;
      end if;
    end if;
  end process;
  hand: if checker generate
    check: process (clk)
      variable need : natural := 0;
    begin
      if clk'event and clk = '1' then
        if need > 0 then
          assert b = '1' report "hand-written check failed";
          need := need - 1;
        end if;
        if a = '1' then
          need := 1;
          if form = 2 then need := 100; end if;
        end if;
      end if;
    end process;
  end generate;
  -- psl f1: assert always {a} |=> {b[*1 to 100]};
  -- psl f2: assert always {a} |=> {b[*100]};
end architecture;
VHDL
run() {  # label ticks args...
  local label=$1 ticks=$2
  shift 2
  local t0 t1 mem
  t0=$(date +%s%N)
  VEXA_PEAK_MEMORY=1 "$vexa" --no-summary --stop-time "$((ticks * 10))ns" "$@" "$work/psl_run.vhd" \
    >"$work/out" 2>"$work/err" || { cat "$work/out" "$work/err" >&2; exit 1; }
  t1=$(date +%s%N)
  mem=$(sed -n 's/.*peak memory \([0-9]*\) MiB.*/\1/p' "$work/err")
  printf '%-34s %8d ticks %9.3f us/tick %5s MiB\n' "$label" "$ticks" \
    "$(echo "($t1 - $t0) / 1000 / $ticks" | bc -l)" "$mem"
}
for ticks in ${PSL_RUN_TICKS:-100000 1000000}; do
  for form in 1 2; do
    run "form $form without --psl" "$ticks" -gform=$form
    run "form $form hand-written checker" "$ticks" -gform=$form -gchecker=true
    # Only the directive of this form is checked: the other is turned into a plain comment.
    sed -e "s/-- psl f$((3 - form)):/-- f$((3 - form)):/" "$work/psl_run.vhd" >"$work/one.vhd"
    cp "$work/one.vhd" "$work/psl_run_form.vhd"
    mv "$work/psl_run.vhd" "$work/psl_run_all.vhd"
    mv "$work/psl_run_form.vhd" "$work/psl_run.vhd"
    run "form $form --psl" "$ticks" -gform=$form --psl
    mv "$work/psl_run_all.vhd" "$work/psl_run.vhd"
  done
done
# One directive replicated 65536 times by `forall`, checked over 100 ticks.
cat >"$work/forall.vhd" <<'VHDL'
entity forall_run is end entity;
architecture a of forall_run is
  signal clk : bit;
  signal req, ack : bit_vector(0 to 15);
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  -- psl f1: assert forall i in {0 to 65535} : always (req(i mod 16) = '1' -> next ack(i mod 16) = '1');
end architecture;
VHDL
t0=$(date +%s%N)
VEXA_PEAK_MEMORY=1 "$vexa" --psl --no-summary --stop-time 1us "$work/forall.vhd" >"$work/out" 2>"$work/err" ||
  { cat "$work/out" "$work/err" >&2; exit 1; }
t1=$(date +%s%N)
printf '%-34s %8d ticks %9.3f ms in all %5s MiB\n' "forall 65536-fold --psl" 100 \
  "$(echo "($t1 - $t0) / 1000000" | bc -l)" "$(sed -n 's/.*peak memory \([0-9]*\) MiB.*/\1/p' "$work/err")"
