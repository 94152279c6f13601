#!/usr/bin/env bash
# Figures of the editor's find, folds, find in files and restore, each beside a reference of
# the same run; find in files over OSVVM's sources when a checkout is given, beside grep -rc.
#
#   bench/editor_find.sh [BUILD_DIR] [FOLDER [QUERY]]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
folder=${2:-}
query=${3:-AlertLogID}
program="$build/bench/vexa_bench_editor_find"
[ -x "$program" ] || { echo "build $program first (cmake --build $build --target vexa_bench_editor_find)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$folder" ]; then
  "$program" "$work" "$folder" "$query"
  # grep over the same kinds of files, five times; the median.
  times=()
  for i in 1 2 3 4 5; do
    t0=$(date +%s%N)
    grep -rci --include='*.vhd' --include='*.vhdl' --include='*.vht' --include='*.vho' --include='*.pro' \
      --include='*.tcl' --include='*.do' --include='*.f' -- "$query" "$folder" >/dev/null || true
    times+=($(( ($(date +%s%N) - t0) / 1000 )))
  done
  printf '  grep -rc of the same kinds of files     %8.2f\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{ print $1 / 1000 }')"
else
  "$program" "$work"
fi
