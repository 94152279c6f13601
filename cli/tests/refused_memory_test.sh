#!/bin/sh
# A run over --max-memory, and one whose memory the system refuses (an address-space limit): the
# error, exit 3, and the reports, summary and VCD of the run up to the stop.
#   refused_memory_test.sh VEXA WORK_DIR
set -u
vexa=$1
work=$2
# The sanitizers reserve more address space than any useful limit leaves.
if ldd "$vexa" 2>/dev/null | grep -q libasan; then
    echo "skipped: built with AddressSanitizer"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

cat > hog.vhd <<'VHDL'
entity hog is end entity;
architecture a of hog is
  type node;
  type ptr is access node;
  type node is record
    data : bit_vector(1 to 1000000);
    next_node : ptr;
  end record;
  signal steps : natural := 0;
begin
  process
    variable head, n : ptr;
  begin
    report "allocating";
    loop
      n := new node;
      n.data := (others => '1');
      n.next_node := head;
      head := n;
      steps <= steps + 1;
      wait for 1 ns;
    end loop;
  end process;
end architecture;
VHDL

fail() {
    echo "FAIL: $1"
    echo "--- stderr"; cat run.err
    echo "--- stdout"; cat run.out
    exit 1
}

check_run() {  # check_run MESSAGE_PATTERN
    [ "$code" = 3 ] || fail "exit code $code, not 3"
    grep -q "$1" run.err || fail "no memory error"
    grep -q 'note: allocating' run.out || fail "the report was lost"
    grep -q '(stopped); analysis' run.out || fail "no summary of a stopped run"
    grep -q '^\$enddefinitions' hog.vcd || fail "the VCD has no header"
    [ "$(grep -c '^#' hog.vcd)" -ge 10 ] || fail "the VCD holds no time steps"
    rm -f hog.vcd
}

"$vexa" --max-memory 64M --vcd hog.vcd hog.vhd > run.out 2> run.err
code=$?
check_run '^error: the simulation uses [0-9]* MiB, over the --max-memory limit of 64 MiB'

(ulimit -v 2000000; "$vexa" --max-memory 0 --vcd hog.vcd hog.vhd > run.out 2> run.err)
code=$?
check_run '^error: the simulation uses [0-9]* MiB and the system refuses it more memory; stopped$'
echo ok
