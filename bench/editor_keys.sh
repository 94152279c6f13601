#!/usr/bin/env bash
# Figures of the code editor on large files (per-keystroke update at the top, middle and end of
# a generated 1 MB, 20,000-line VHDL file beside a 1 KB one; the document's heap; open to the
# first drawn frame; a 1 MB line scrolled sideways), on core 0 when taskset is there.
#
#   bench/editor_keys.sh [BUILD_DIR]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
program="$build/bench/vexa_bench_editor_keys"
[ -x "$program" ] || { echo "build $program first (cmake --build $build --target vexa_bench_editor_keys)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if command -v taskset >/dev/null 2>&1; then taskset -c 0 "$program" "$work"; else "$program" "$work"; fi
