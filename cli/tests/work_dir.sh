# Sourced by the command-line shell tests, called as `TEST.sh VEXA WORK_DIR ...`: sets `vexa` and
# `work`, and enters a fresh, empty WORK_DIR.
set -u
vexa=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
