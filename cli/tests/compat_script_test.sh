#!/bin/sh
# A build script of one `compat ghdl -a` per file, as libraries' own scripts are: each warning is
# printed once, by the command that analyses its file; -Wno-shared silences the shared-variable
# warning; a changed package is analysed again with what depends on it; -r names an architecture.
#   compat_script_test.sh VEXA WORK_DIR
. "$(dirname "$0")/work_dir.sh"

fail() {
    echo "FAIL: $1"
    [ -f "${2:-}" ] && { echo "--- $2"; cat "$2"; }
    exit 1
}

# p01: a shared variable of a type that is not protected (a warning under -frelaxed-rules) and a
# constant; p02..p19 each use the one before; tb (two architectures) reports the constant.
write_library() {  # write_library VALUE
    cat > p01.vhd <<VHDL
package p01 is
  constant value : integer := $1;
  shared variable hits : integer := 0;
end package;
VHDL
    i=2
    while [ $i -le 19 ]; do
        prev=$(printf 'p%02d' $((i - 1)))
        cur=$(printf 'p%02d' $i)
        cat > $cur.vhd <<VHDL
use work.$prev.all;
package $cur is
  constant value : integer := work.$prev.value + 1;
end package;
VHDL
        i=$((i + 1))
    done
    cat > tb.vhd <<'VHDL'
use work.p19.all;
entity tb is end entity;
architecture first of tb is
begin
  process begin report "first " & integer'image(work.p19.value); wait; end process;
end architecture;
architecture second of tb is
begin
  process begin report "second " & integer'image(work.p19.value); wait; end process;
end architecture;
VHDL
}

analyse_all() {  # analyse_all LOG [OPTIONS...]
    log=$1
    shift
    : > "$log"
    for f in p01 p02 p03 p04 p05 p06 p07 p08 p09 p10 p11 p12 p13 p14 p15 p16 p17 p18 p19 tb; do
        "$vexa" compat ghdl -a --std=08 -frelaxed-rules "$@" --work=work $f.vhd 2>> "$log" ||
            fail "ghdl -a $f.vhd failed" "$log"
    done
}

mkdir plain quiet
cd plain
write_library 1
analyse_all ../plain.err
n=$(grep -c 'unprotected-shared-variable' ../plain.err)
[ "$n" = 1 ] || fail "the shared-variable warning was printed $n times, not once" ../plain.err
grep -q 'p01.vhd:3' ../plain.err || fail "the warning does not name p01.vhd" ../plain.err

"$vexa" compat ghdl -r --std=08 tb first > run1.out 2> run1.err || fail "-r tb first failed" run1.err
grep -q 'first 19' run1.out || fail "tb(first) did not report 19" run1.out
[ -s run1.err ] && fail "the run printed the analysis' warnings again" run1.err
"$vexa" compat ghdl -r --std=08 tb second > run2.out 2> run2.err || fail "-r tb second failed" run2.err
grep -q 'second 19' run2.out || fail "tb(second) did not report 19" run2.out
"$vexa" compat ghdl -r --std=08 tb third > run3.out 2> run3.err && fail "-r tb third ran" run3.out
grep -q 'no architecture `third`' run3.err || fail "no message for the missing architecture" run3.err

# A new value in the first package: analysed again with the 19 files that depend on it.
write_library 101
"$vexa" compat ghdl -a --std=08 -frelaxed-rules p01.vhd 2> again.err || fail "-a p01.vhd again failed" again.err
n=$(grep -c 'unprotected-shared-variable' again.err)
[ "$n" = 1 ] || fail "the changed file's warning was printed $n times" again.err
"$vexa" compat ghdl -r --std=08 tb > run4.out 2> run4.err || fail "-r tb after the change failed" run4.err
grep -q 'second 119' run4.out || fail "the change did not reach tb (the last architecture)" run4.out

cd ../quiet
write_library 1
analyse_all ../quiet.err -Wno-hide -Wno-shared -Wno-unknown-switch
[ -s ../quiet.err ] && fail "-Wno-shared left warnings" ../quiet.err
exit 0
