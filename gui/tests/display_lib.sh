# Sourced by the display tests with the test's arguments: runs the calling script again inside
# one virtual X server (xvfb-run -a can lose a race for a display number with another xvfb-run,
# so a server that did not start is tried again; exit 77, skipped, only when none starts), then
# gives it a folder `dir` (kept when KEEP is set), the software renderer, its own GUI state and
# `check WHAT COMMAND...`, which notes a failure in `fail`.
if [ "${VEXAW_DISPLAY_INSIDE:-}" = "" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "skipped: xvfb-run is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
  marker="$(mktemp)"
  for attempt in 1 2 3; do
    rm -f "$marker"
    VEXAW_DISPLAY_INSIDE="$marker" xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
    code=$?
    if [ -e "$marker" ]; then
      rm -f "$marker"
      exit $code
    fi
    sleep 1
  done
  echo "skipped: no X server can start here"
  exit 77
fi
: >"$VEXAW_DISPLAY_INSIDE"
dir="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
# Under the sanitizers: the GL driver, loaded and unloaded at run time, leaves allocations that
# LeakSanitizer can neither free nor name; the headless tests check our own code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export VEXA_GUI_STATE="$dir/state"
fail=0
check() {  # check WHAT COMMAND...
  local what="$1"
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    fail=1
  fi
}
