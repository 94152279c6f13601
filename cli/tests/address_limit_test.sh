#!/bin/sh
# Under an address-space limit (`ulimit -v`) the simulation thread takes a smaller stack and runs:
# three designs, one of them recursing deeply, print what they print without the limit. Under
# limits too low for anything the program ends with exit 3 and says why, never with a crash.
#   address_limit_test.sh VEXA WORK_DIR SOURCE_DIR
. "$(dirname "$0")/work_dir.sh"
src=$3
# The sanitizers reserve more address space than any useful limit leaves.
if ldd "$vexa" 2>/dev/null | grep -q libasan; then
    echo "skipped: built with AddressSanitizer"
    exit 77
fi
cases=$src/tests/e2e/cases
cp "$src/examples/counter/counter.vhd" "$src/examples/counter/tb_counter.vhd" .
cp "$cases/jit_recursion_from_process/recursion.vhd" selfcall.vhd
cp "$cases/run_procedure_recursion_limit/endless.vhd" endless.vhd

fail() {
    echo "FAIL ($1): $2"
    echo "--- stderr"; cat "$1.err"
    echo "--- stdout"; cat "$1.out"
    exit 1
}

for design in "counter.vhd tb_counter.vhd" selfcall.vhd endless.vhd; do
    name=$(echo "$design" | sed 's/ .*//; s/\.vhd$//')
    # shellcheck disable=SC2086
    "$vexa" --no-summary $design > "$name.plain.out" 2> "$name.plain.err"
    plain=$?
    # shellcheck disable=SC2086
    (ulimit -v 600000; "$vexa" --no-summary $design > "$name.out" 2> "$name.err")
    code=$?
    [ "$code" = "$plain" ] || fail "$name" "exit code $code under the limit, $plain without"
    cmp -s "$name.out" "$name.plain.out" || fail "$name" "standard output differs from the run without the limit"
    cmp -s "$name.err" "$name.plain.err" || fail "$name" "standard error differs from the run without the limit"
done

# Lower and lower limits: each run either works or ends with exit 3 and a reason.
thread_refused=no
for limit in 100000 80000 70000 60000 50000 40000 30000; do
    (ulimit -v $limit; "$vexa" --analyze-only counter.vhd > low.out 2> low.err)
    code=$?
    [ "$code" = 0 ] && continue
    [ "$code" = 3 ] || fail low "exit code $code under ulimit -v $limit, not 3"
    if grep -q '^cannot start the simulation thread: .* (the stack of 8 MiB was refused: is `ulimit -v` too low?)$' low.err; then
        thread_refused=yes
    else
        grep -q '^error: the simulation uses [0-9]* MiB and the system refuses it more memory; stopped$' low.err ||
            fail low "no reason under ulimit -v $limit"
    fi
done
[ "$thread_refused" = yes ] || fail low "no limit refused the simulation thread's stack"
echo ok
