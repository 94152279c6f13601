#!/usr/bin/env bash
# The project side's figures, headless, each beside a reference of the same run: a generated
# project of SOURCES files opened and its Project tab drawn (beside a bare parse_project of its
# text), the tab's frame with every group open (beside the tab without a project), an unchanged
# periodic save of the window's state (beside a save that writes the file).
#
#   bench/project.sh [SOURCES] [FRAMES]
set -euo pipefail
here=$(dirname "$0")
bench=$(realpath "$here/../build/bench/vexa_bench_project")
export VEXA_GUI_STATE=$(mktemp)
trap 'rm -f "$VEXA_GUI_STATE"' EXIT
(ulimit -v 4000000; "$bench" "${1:-2000}" "${2:-200}")
