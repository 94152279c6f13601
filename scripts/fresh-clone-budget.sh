#!/usr/bin/env bash
# Times what a new user's `make test` costs: clones the repository into a temporary folder and
# runs the install, configure, build and test steps there with the compiler cache off, pinned to
# the cores given. Prints each step's time, the total and the size of build/.
#
#   scripts/fresh-clone-budget.sh [--cores 0,1] [--rev HEAD] [--repo PATH] [--dir PARENT] [--keep]
#
# --cores: the CPU list for taskset (default: all); the build and ctest use as many jobs as cores.
# --rev: the commit to clone (default HEAD of the repository the script is in).
# --dir: where the temporary clone goes (default: $TMPDIR); --keep leaves it there afterwards.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rev=HEAD
cores=""
parent="${TMPDIR:-/tmp}"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --rev) rev="$2"; shift 2 ;;
    --repo) repo="$2"; shift 2 ;;
    --dir) parent="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "fresh-clone-budget: unknown option $1" >&2; exit 2 ;;
  esac
done

pin=()
jobs="$(nproc)"
if [ -n "$cores" ]; then
  pin=(taskset -c "$cores")
  jobs="$(taskset -c "$cores" nproc)"
fi

commit="$(git -C "$repo" rev-parse "$rev")" || exit 2
mkdir -p "$parent"
work="$(mktemp -d "$parent/fresh-clone.XXXXXX")"
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi
export CCACHE_DISABLE=1

echo "fresh clone of $commit in $work"
echo "cores: ${cores:-all} ($jobs jobs); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
git clone -q --no-local "$repo" "$work/src" && git -C "$work/src" checkout -q "$commit" || exit 2
cd "$work/src" || exit 2

# Runs one step, keeping its output in a log; records its wall time in seconds.
declare -A took
status=0
step() {
  local name="$1"; shift
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$@" >"$work/$name.log" 2>&1
  local rc=$?
  end=$(date +%s.%N)
  took[$name]=$(echo "$end - $start" | bc)
  if [ $rc -ne 0 ]; then
    echo "step $name failed (exit $rc); the end of its log:"
    tail -n 40 "$work/$name.log"
    status=1
  fi
  return $rc
}

step install make deps &&
  step configure make configure &&
  step build make build JOBS="$jobs" &&
  step ctest bash -c "cd build && ctest -j $jobs"

fmt() { printf '%7.1f s  %5.1f min' "$1" "$(echo "$1 / 60" | bc -l)"; }
total=0
for name in install configure build ctest; do
  if [ -n "${took[$name]:-}" ]; then
    printf '%-10s %s\n' "$name" "$(fmt "${took[$name]}")"
    total=$(echo "$total + ${took[$name]}" | bc)
  fi
done
printf '%-10s %s\n' total "$(fmt "$total")"
if [ -f "$work/build.log" ]; then
  echo "build steps: $(grep -c '^\[[0-9]*/[0-9]*\]' "$work/build.log")"
fi
if [ -f "$work/ctest.log" ]; then
  grep -E '^[0-9]+% tests passed|^Total Test time' "$work/ctest.log"
  sed -n '/The following tests FAILED/,$p' "$work/ctest.log"
fi
if [ -d build ]; then
  echo "build/: $(du -sh build | cut -f1)"
fi
exit $status
