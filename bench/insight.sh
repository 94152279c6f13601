#!/usr/bin/env bash
# The insight tabs' frames, headless, each beside an empty tab's frame in the same run: on
# OSVVM's UART testbench (TbUart_SendGet1, recorded here with `vexa --wave` from a file list of
# an OSVVM checkout with its UART library) and on built models (1,000 drivers and readers, an
# instance of 400 processes, a step of 1,000,000 changes, a 65,536-trace array).
#
#   bench/insight.sh [UART_FILE_LIST] [FRAMES]
#
# Without a file list only the built models are measured.
set -euo pipefail

here=$(dirname "$0")
bench=$(realpath "$here/../build/bench/vexa_bench_insight")
vexa=$(realpath "$here/../build/bin/vexa")
list=${1:-}
frames=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
recording=-
if [ -n "$list" ]; then
  (cd "$work" && "$vexa" --wave uart.zvw -f "$(realpath "$list")" >/dev/null)
  recording="$work/uart.zvw"
fi
(ulimit -v 4000000; "$bench" "$recording" "$frames")
