#!/usr/bin/env bash
# Figures of the editor's background analysis over OSVVM's library, each beside a reference of
# the same run: the answer after an edit on the kept design against a fresh analysis, a
# keystroke's UI work while the worker analyses, a request with thirty unsaved documents, and
# the memory of the kept designs.
#
#   bench/editor_analysis.sh [BUILD_DIR] OSVVM_PRO
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
pro=${2:?give the path of osvvm.pro}
program="$build/bench/vexa_bench_editor_analysis"
[ -x "$program" ] || { echo "build $program first (cmake --build $build --target vexa_bench_editor_analysis)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" "$work" "$pro"
