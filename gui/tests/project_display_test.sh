#!/usr/bin/env bash
# Projects in a virtual X server: New project with its settings dialog, files added and saved,
# the Project tab and a run with F5; a source deleted on disk; Close project and Project settings
# without one; a file list imported as a project; the window found as it was left at the next
# opening, and a second quit that writes no state.
# Usage: project_display_test.sh VEXAW PNG_PROBE VEXA. Exit 77 (skipped) only when no X server starts.
set -u
vexaw="$1"
source "$(dirname "$0")/display_lib.sh" "$@"
examples="$(cd "$(dirname "$0")/../../examples" && pwd)"
export XDG_RUNTIME_DIR="$dir/rt"
export XDG_CACHE_HOME="$dir/cache"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
shots="${VEXAW_SHOTS:-$dir}"
run() {  # run NAME SCRIPT [ARGS...]
  local name="$1" script="$2"
  shift 2
  printf '%s\n' "$script" >"$dir/$name.script"
  (cd "$dir" && VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" \
    timeout 120 "$vexaw" "$@" >"$dir/$name.out" 2>"$dir/$name.err")
  echo $? >"$dir/$name.code"
}
trace() { grep -Ev '^(idle|frame|gl|waves) ' "$dir/$1.trace"; }
has() { trace "$1" | grep -qxF -- "$2"; }
has_re() { trace "$1" | grep -qx -- "$2"; }
texts_have() { grep -qxF -- "$2" "$dir/$1"; }
texts_grep() { grep -q -- "$2" "$dir/$1"; }
cp "$examples/counter/counter.vhd" "$examples/counter/tb_counter.vhd" "$dir/"

# New project: the dialog on Sources, two files added, each page, Save, the panel, F5.
run new "command 8
wait idle
dialog $dir/top
wait idle
texts $dir/new1.texts
click \"Add files…\"
wait idle
dialog $dir/counter.vhd $dir/tb_counter.vhd
wait idle
texts $dir/new2.texts
shot $shots/dialog_sources.png
click \"Top level\"
wait idle
shot $shots/dialog_top_level.png
click \"Simulation\"
wait idle
shot $shots/dialog_simulation.png
click \"Waves\"
wait idle
shot $shots/dialog_waves.png
click \"Save\"
wait idle
texts $dir/new3.texts
shot $shots/panel.png
keys F5
wait phase Finished
wait idle
texts $dir/new4.texts
quit"
check "new: exit 0" grep -qx 0 "$dir/new.code"
check "new: project saved" has new "project saved $dir/top.vexaproj"
check "new: project open" has new "project open $dir/top.vexaproj"
check "new: title" has new "title top — Vexara 0.8.0"
check "new: the dialog's title" texts_grep new1.texts "Project settings: top$"
check "new: on Sources" texts_grep new1.texts "^No sources yet\.$"
check "new: the files listed" texts_have new2.texts "tb_counter.vhd"
printf '%s\n' "vexa-project 1" \
  "# A Vexara project; see docs/project-file.md. Each user's GUI state is" \
  "# kept apart, in the folder .vexa beside this file." "std 2008" "" "library work" "  source counter.vhd" \
  "  source tb_counter.vhd" "" "compat off" "psl off" "native-code on" "ieee-warnings on" "stop-level failure" \
  "exit-level error" >"$dir/top.expected"
check "new: the file byte for byte" cmp -s "$dir/top.expected" "$dir/top.vexaproj"
check "new: the panel's group" texts_grep new3.texts "  work$"
check "new: the group's count" texts_have new3.texts "2"
check "new: the summary" texts_have new3.texts "VHDL-2008 · top: the last entity"
check "new: F5 runs the project" has new "terminal 5 Simulating $dir/top.vexaproj"
for row in clk reset count; do check "new: row $row" texts_have new4.texts "$row"; done
check "new: to its end" has_re new "terminal 5 Simulation of work\.tb_counter ended at 250 ns (nothing left to simulate) after [0-9.]* s"

# A source deleted on disk: red, and a double click says so; Close and Project settings.
cp "$dir/top.vexaproj" "$dir/gone.vexaproj"
sed 's|  source tb_counter.vhd|  source tb_counter.vhd\n  source gone.vhd|' "$dir/top.vexaproj" >"$dir/gone.vexaproj"
run gone "wait idle
texts $dir/gone1.texts
click \"gone.vhd\" double
wait idle
shot $shots/missing_source.png
keys Escape
wait idle
command 11
wait idle
texts $dir/gone2.texts
command 12
wait idle
quit" "$dir/gone.vexaproj"
check "gone: exit 0" grep -qx 0 "$dir/gone.code"
check "gone: listed" texts_have gone1.texts "gone.vhd"
check "gone: the notice" has gone "notice $dir/gone.vhd is not there."
check "gone: closed" has gone "project closed"
check "gone: the title" has gone "title Vexara 0.8.0"
check "gone: no Project tab" bash -c "! grep -qx 'VHDL-2008 · top: the last entity' '$dir/gone2.texts'"
check "gone: settings without a project" has gone "notice No project is open: open one (File → Open project…) or make one (File → New project…)."

# A file list imported as a project, in a folder of its own.
mkdir -p "$dir/imp"
printf 'counter.vhd\ntb_counter.vhd\n' >"$dir/files.f"
run import "command 13
wait idle
dialog $dir/files.f
wait idle
dialog $dir/imp/imp
wait idle
click \"Save\"
wait idle
quit"
check "import: exit 0" grep -qx 0 "$dir/import.code"
check "import: the file" grep -qx "  source ../counter.vhd" "$dir/imp/imp.vexaproj"
check "import: relative" grep -qx "  source ../tb_counter.vhd" "$dir/imp/imp.vexaproj"

# Restore: open the project, a file from its row, run, rows changed, quit; the next opening
# finds the layout, the file and, after F5, the same rows.
run keep1 "wait idle
click \"tb_counter.vhd\" double
wait idle
keys F5
wait phase Finished
wait idle
command 45
command 46
wait idle
texts $dir/keep1.texts
quit" "$dir/top.vexaproj"
check "keep1: exit 0" grep -qx 0 "$dir/keep1.code"
check "keep1: the file opened" has_re keep1 "editor open $dir/tb_counter.vhd .*"
check "keep1: the state file" test -f "$dir/.vexa/top.state"
check "keep1: the state's header" grep -qx "// Vexara's state of the project top for one user: the layout, the" "$dir/.vexa/top.state"
# The rows are kept in the state as the wave setup of the project's last run.
check "keep1: the rows kept" bash -c "grep -o 'waves:Some(.*' '$dir/.vexa/top.state' | grep -q 'divider' && ! grep -o 'waves:Some(.*' '$dir/.vexa/top.state' | grep -q reset"
run keep2 "wait idle
texts $dir/keep2.texts
keys F5
wait phase Finished
wait idle
texts $dir/keep2b.texts
quit" "$dir/top.vexaproj"
check "keep2: exit 0" grep -qx 0 "$dir/keep2.code"
check "keep2: the editor's file back" texts_grep keep2.texts "^Ln 1, Col 1"
check "keep2: the same rows after F5" bash -c "grep -o 'waves:Some(.*' '$dir/.vexa/top.state' | grep -q 'divider' && ! grep -o 'waves:Some(.*' '$dir/.vexa/top.state' | grep -q reset"
run keep3 "wait idle
quit" "$dir/top.vexaproj"
after3="$(stat -c %y "$dir/.vexa/top.state" 2>/dev/null)"
run keep4 "wait idle
quit" "$dir/top.vexaproj"
after4="$(stat -c %y "$dir/.vexa/top.state" 2>/dev/null)"
check "keep4: exit 0" grep -qx 0 "$dir/keep4.code"
check "keep4: a second quit without changes writes no state" test "$after3" = "$after4"

# --run with a project opens the project first, then runs it.
run runarg "wait phase Finished
wait idle
quit" --run "$dir/top.vexaproj"
check "runarg: exit 0" grep -qx 0 "$dir/runarg.code"
check "runarg: the project opens" bash -c "grep -Ev '^(idle|frame|gl|waves) ' '$dir/runarg.trace' | grep -x -A3 'project open $dir/top.vexaproj' | grep -qx 'terminal 5 Simulating $dir/top.vexaproj'"

# A save refused: the file changed on disk while the window had it open.
(
  for i in $(seq 1 200); do
    grep -q "^project open " "$dir/changed.trace" 2>/dev/null && break
    sleep 0.05
  done
  printf '# edited elsewhere\n' >>"$dir/top.vexaproj"
) &
edit=$!
run changed "wait idle
wait 1500
command 10
wait idle
shot $shots/save_error.png
quit" "$dir/top.vexaproj"
wait $edit
check "changed: exit 0" grep -qx 0 "$dir/changed.code"
check "changed: refused" has changed "notice Could not save the project: $dir/top.vexaproj changed on disk since it was opened; open it again (File → Open project…) to take the changes."
check "changed: not written" grep -qx "# edited elsewhere" "$dir/top.vexaproj"

exit $fail
