#!/usr/bin/env bash
# The background analysis in a virtual X server: a state whose newest run is a file list of
# five files, `vexaw top.vhd`, an undeclared name typed into an expression: its underline and
# gutter dot in the error colour, the tooltip's texts under the pointer, the status counts, the
# Problems tab and a click on its row; undo clears it; an unsaved edit of the package top.vhd
# uses shows in top.vhd; files rewritten while vexaw runs are reloaded when clean and asked
# about once when modified (Escape keeps the user's text and the tab's mark).
# Usage: problems_display_test.sh VEXAW PNG_PROBE [SHOTS_FOLDER]. Exit 77 (skipped) only when
# no X server starts.
set -u
vexaw="$1"
probe="$2"
shots="${3:-}"
source "$(dirname "$0")/display_lib.sh" "$@"

printf 'package pkg is\n  constant k : integer := 1;\nend package;\n' >"$dir/pkg.vhd"
printf 'use work.pkg.all;\nentity top is\nend entity;\narchitecture a of top is\n  signal s : integer := k;\nbegin\nend architecture;\n' >"$dir/top.vhd"
for u in b d e; do printf 'entity %s is\nend entity;\n' "$u" >"$dir/$u.vhd"; done
printf 'pkg.vhd\nb.vhd\ntop.vhd\nd.vhd\ne.vhd\n' >"$dir/ctx.f"
state() {  # the saved settings name ctx.f as the newest run
  printf '{"settings":"(theme:Dark,recent_waves:[],recent_runs:[(path:\\"%s/ctx.f\\",top:None,stop:None,std:V2008,generics:[],compat:false)],file_runs:[],recent_projects:[],run_for:\\"10 us\\")"}' "$dir" >"$VEXA_GUI_STATE"
}
run() {  # run NAME SCRIPT: vexaw top.vhd in the folder, in the background when BG is set
  local name="$1" script="$2"
  state
  printf '%s' "$script" >"$dir/$name.script"
  (cd "$dir" && VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" \
    timeout 120 "$vexaw" top.vhd >"$dir/$name.out" 2>"$dir/$name.err")
}
steps() {  # one step a line, each followed by "wait idle"
  local s
  for s in "$@"; do printf '%s\nwait idle\n' "$s"; done
}
type_missing=("keys Ctrl+Home" "keys Down Down Down Down End Left Shift+Left" "text missing")

# Where the text is: the caret at the start, and after the typed word (line 5, column 32).
run measure "$(steps "shot $dir/m0.png" "${type_missing[@]}" "shot $dir/m1.png" "keys Ctrl+Z" quit)"
read -r cx cy <<<"$("$probe" "$dir/m0.png" near 310 80 900 200 4D8DF7 8)"
if [ -z "${cx:-}" ]; then
  echo "FAILED: no caret"
  exit 1
fi
ox=$((cx + 1))
top=$((cy - 1))
row=17
read -r ex ey <<<"$("$probe" "$dir/m1.png" near "$ox" $((top + 4 * row)) 1200 $((top + 5 * row)) 4D8DF7 8)"
col=$(awk -v a="$ox" -v b="$((ex + 1))" 'BEGIN { print (b - a) / 31 }')
x_at() { awk -v o="$ox" -v c="$col" -v n="$1" 'BEGIN { printf "%d", o + n * c + 1 }'; }
y5=$((top + 4 * row))

trace="$dir/main.trace"
msg='error[undeclared]: `missing` is not declared'
(
  # The rewrites while vexaw runs: a clean pkg.vhd, then a modified one, each once the script
  # says it is waiting.
  for i in $(seq 600); do [ -e "$dir/mark1.txt" ] && break; sleep 0.1; done
  printf -- '-- rewritten\npackage pkg is\n  constant k : integer := 1;\nend package;\n' >"$dir/pkg.vhd"
  for i in $(seq 600); do [ -e "$dir/mark2.txt" ] && break; sleep 0.1; done
  printf -- '-- rewritten again\npackage pkg is\n  constant k : integer := 1;\nend package;\n' >"$dir/pkg.vhd"
) &
rewriter=$!
run main "$(steps "${type_missing[@]}" "shot $dir/typed.png" "move $(x_at 27) $((y5 + row / 2))" \
  "texts $dir/tooltip.txt" "shot $dir/tooltip.png" "keys Ctrl+Shift+M" "texts $dir/problems.txt" \
  "shot $dir/problems.png" "click \"$msg  [5:25]\"" "texts $dir/selected.txt" "shot $dir/selected.png" \
  "keys Ctrl+Z" "texts $dir/clean.txt" "shot $dir/clean.png" \
  "command 14" "dialog $dir/pkg.vhd" "keys Ctrl+Home Down Home Shift+End Delete" "texts $dir/pkg-edit.txt" \
  "shot $dir/pkg-edit.png" "keys Ctrl+Z" "texts $dir/pkg-undo.txt" \
  "texts $dir/mark1.txt" "wait 5000" "keys Ctrl+End" "texts $dir/reloaded.txt" "shot $dir/reloaded.png" \
  "keys Ctrl+Home" "text -- mine" "keys Enter" "texts $dir/mark2.txt" "wait 5000" "shot $dir/question.png" \
  "keys Escape" "texts $dir/kept.txt" "shot $dir/kept.png" "keys Ctrl+S" "texts $dir/saved.txt" quit)"
kill $rewriter 2>/dev/null
wait $rewriter 2>/dev/null

check "no script errors" bash -c "! grep -q 'VEXA_GUI_SCRIPT' '$dir/main.err'"
check "problems 1 0 after typing" grep -qxF "problems $dir/top.vhd 1 0" "$trace"
check "the wave under the word in #f26a66" "$probe" "$dir/typed.png" near "$(x_at 24)" "$y5" "$(x_at 31)" $((y5 + row)) F26A66 24
check "the gutter dot in #f26a66" "$probe" "$dir/typed.png" near $((ox - 70)) "$y5" $((ox - 2)) $((y5 + row)) F26A66 24
check "tooltip message" grep -qxF "$msg" "$dir/tooltip.txt"
check "tooltip help" grep -qxF "help: check the spelling, or add the use clause that makes it visible" "$dir/tooltip.txt"
check "tooltip LRM" grep -qxF "LRM 12.3" "$dir/tooltip.txt"
check "status counts 1 and 0" grep -qE '^Ln 5, Col 32  ·  .+ 1  .+ 0$' "$dir/tooltip.txt"
check "Problems header" bash -c "grep -qxF 'top.vhd' '$dir/problems.txt' && grep -qxF '$dir/top.vhd' '$dir/problems.txt' && grep -qx '1' '$dir/problems.txt'"
check "Problems row" grep -qxF "$msg  [5:25]" "$dir/problems.txt"
check "the row's click selects the word" grep -qF "  ·  7 selected" "$dir/selected.txt"
check "undo: problems 0 0" grep -qxF "problems $dir/top.vhd 0 0" "$trace"
check "undo: no problems" grep -qxF "No problems in the files open in the editor." "$dir/clean.txt"
check "pkg.vhd's unsaved edit reaches top.vhd" bash -c \
  "sed -n '/^editor open .*pkg.vhd/,\$p' '$trace' | grep -qxF 'problems $dir/top.vhd 1 0'"
check "undo in pkg.vhd clears it" bash -c "grep 'problems $dir/top.vhd' '$trace' | tail -1 | grep -q ' 0 0$'"
check "a clean rewritten file is reloaded" grep -qF "Ln 5, Col 1" "$dir/reloaded.txt"
# One question in all: none for the clean rewrite, one for the modified one.
check "the question once" test "$(grep -c '^question' "$trace")" -eq 1
check "the question is the changed-on-disk one" grep -qxF 'question pkg.vhd changed on disk' "$trace"
check "after Escape the tab keeps its mark" grep -qE '^tab .*  pkg\.vhd ●$' "$dir/kept.txt"
check "saving clears it" bash -c "grep -qE '^tab .*  pkg\\.vhd$' '$dir/saved.txt' && ! grep -q '^tab .*pkg\\.vhd ●' '$dir/saved.txt'"
check "Escape keeps the user's text" grep -qxF -- "-- mine" "$dir/pkg.vhd"
check "and the file's new text is under it" bash -c "sed -n 2p '$dir/pkg.vhd' | grep -qxF -- '-- rewritten'"

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  for s in typed tooltip problems selected clean pkg-edit reloaded question kept; do cp "$dir/$s.png" "$shots/"; done
fi
exit $fail
