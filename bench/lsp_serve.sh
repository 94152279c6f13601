#!/usr/bin/env bash
# vexa-lsp serving a copy of the OSVVM core library, driven by vexa-lsp-drive, against
# `vexa --analyze-only -f` of the same files in the same run: the time to the "analyzed" log
# line, the last keystroke in a base package to its publishDiagnostics, and the resident memory
# after EDITS (default 1000) edits of one file; definition, hover and references at REQUESTS
# (default 1000) random name positions, timed per request.
#
#   bench/lsp_serve.sh OSVVM_DIR [BUILD_DIR]
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 OSVVM_DIR [BUILD_DIR]" >&2
  exit 2
fi
src=$(cd "$1" && pwd)
build=$(cd "${2:-$(dirname "$0")/../build}" && pwd)
lsp=$build/bin/vexa-lsp
drive=$build/bin/vexa-lsp-drive
vexa=$build/bin/vexa
edits=${EDITS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src" "$work/OSVVM"
copy=$work/OSVVM
export XDG_CACHE_HOME=$work/cache

echo "simulate bench_top" > "$work/tests.pro"
"$lsp" --osvvm-plan "$copy/osvvm.pro" "$work/tests.pro" "$work/plan" >/dev/null
list=$work/plan/tests/000_bench_top.f
rm -rf "$work/plan/generated"

t0=$(date +%s%N)
"$vexa" --analyze-only --keep-going -f "$list" >/dev/null 2>&1 || true
t1=$(date +%s%N)
echo "vexa --analyze-only -f: $(((t1 - t0) / 1000000)) ms for $(grep -vc '^library ' "$list") files"
"$drive" "$lsp" "$copy" "$copy/TextUtilPkg.vhd" "$copy/OsvvmContext.vhd" "$edits" "${REQUESTS:-1000}"
