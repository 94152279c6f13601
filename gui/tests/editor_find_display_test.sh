#!/usr/bin/env bash
# The editor's second round in a virtual X server, on a VHDL package in LF and in CRLF with a
# byte-order mark: the status line's texts; the find bar's counts, "No results" in the error
# colour, Escape giving the keys back; Replace all saved and undone in one step; go to line; a
# fold from the gutter and Fold all / Unfold all from the palette; the minimap's view box and
# its command; splits from the keys and the context menu, a pane closed; Ctrl+wheel zoom up to
# its limit; find in files from a selection, a click on a hit; and the open files, carets,
# splits and font back after a restart.
# Usage: editor_find_display_test.sh VEXAW PNG_PROBE. VEXAW_TEST_VHDL names another package to
# use, SHOTS a folder that keeps the shots. Exit 77 (skipped) only when no X server starts.
set -u
vexaw="$1"
probe="$2"
source "$(dirname "$0")/display_lib.sh" "$@"
run() {  # run NAME SCRIPT [keep]: runs vexaw with the script; without keep, no saved state
  local name="$1" script="$2"
  [ "${3:-}" = keep ] || rm -f "$VEXA_GUI_STATE"
  printf '%s' "$script" >"$dir/$name.script"
  VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" \
    timeout 90 "$vexaw" >"$dir/$name.out" 2>"$dir/$name.err"
}
NL=$'\n'
steps() {  # one step a line, each followed by "wait idle"; callers add ${NL} after the substitution
  local s
  for s in "$@"; do printf '%s\nwait idle\n' "$s"; done
}
has() { grep -qxF -- "$2" "$1"; }          # has FILE LINE
starts() { grep -q -- "^$2" "$1"; }        # starts FILE PREFIX (a basic regular expression)
shot() { [ -n "${SHOTS:-}" ] && cp "$1" "$SHOTS/$(basename "$1")"; return 0; }
numbers() { grep -xE '[0-9]+' "$1" | tr '\n' ' '; }  # the line numbers the gutter drew, in order

name=AlertLogPkg.vhd
if [ -n "${VEXAW_TEST_VHDL:-}" ]; then
  tr -d '\r' <"$VEXAW_TEST_VHDL" | sed -e '1s/^\xEF\xBB\xBF//' -e '$a\' >"$dir/base.txt"  # ending with a line feed
else
  {
    echo "-- A package with many uses of one name, for the editor's tests."
    echo "-- Written for these tests."
    echo "library ieee;"
    echo "use ieee.std_logic_1164.all;"
    echo ""
    echo "package AlertLogPkg is"
    for i in $(seq 1 60); do echo "  constant AlertLogID_$i : integer := $i;"; done
    echo "  type AlertLogIDVecType is array (natural range <>) of integer;"
    echo "end AlertLogPkg;"
    echo ""
    echo "package body AlertLogPkg is"
    for i in $(seq 1 80); do
      echo "  function f$i(AlertLogID : integer) return integer is"
      echo "  begin"
      echo "    return AlertLogID + $i;"
      echo "  end function;"
    done
    echo "end package body AlertLogPkg;"
  } >"$dir/base.txt"
fi
count=$(grep -oi AlertLogID "$dir/base.txt" | wc -l)
pkg=$(grep -n -m1 -i '^package ' "$dir/base.txt" | cut -d: -f1)              # 1-based
pkg_end=$(awk -v p="$pkg" 'NR > p && tolower($0) ~ /^end/ { print NR; exit }' "$dir/base.txt")
head_run=$(awk '/^[ \t]*--/ { n = NR; next } { exit } END { print n + 0 }' "$dir/base.txt")  # comment lines at the top
W=1360

for layout in lf crlf-bom; do
  f="$dir/$layout/$name"
  mkdir -p "$dir/$layout"
  if [ "$layout" = lf ]; then
    cp "$dir/base.txt" "$f"
    right="Spaces: .*  ·  UTF-8  ·  LF  ·  VHDL"
  else
    { printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$dir/base.txt"; } >"$f"
    right="Spaces: .*  ·  UTF-8 with BOM  ·  CRLF  ·  VHDL"
  fi
  cp "$f" "$dir/orig-$layout"
  open="command 14
wait idle
dialog $f
wait idle
keys Ctrl+Home
wait idle
"
  # The status line, and the caret that gives the text's origin.
  run status "$open$(steps "texts $dir/status-$layout.txt" "shot $dir/open-$layout.png" quit)"
  check "$layout: Ln 1, Col 1" starts "$dir/status-$layout.txt" "Ln 1, Col 1"
  check "$layout: the right text" grep -q "^$right\$" "$dir/status-$layout.txt"
  shot "$dir/open-$layout.png"
  caret=$("$probe" "$dir/open-$layout.png" near 300 80 900 200 4D8DF7 8)
  if [ -z "$caret" ]; then
    echo "FAILED: $layout: no caret"
    fail=1
    continue
  fi
  read -r cx cy <<<"$caret"
  ox=$((cx + 1))
  top=$((cy - 1))
  row=17
  y_at() { echo $((top + $1 * row + row / 2)); }

  # The find bar.
  run find "$open$(steps "keys Ctrl+F" "text AlertLogID" "texts $dir/f1.txt" "keys Return" "texts $dir/f2.txt" \
    "text zzzq" "texts $dir/f3.txt" "shot $dir/find-none-$layout.png" "keys Escape" "texts $dir/f4.txt" "text Q" \
    "keys Ctrl+S" quit)"
  check "$layout: 1 of $count" has "$dir/f1.txt" "1 of $count"
  check "$layout: 2 of $count" has "$dir/f2.txt" "2 of $count"
  check "$layout: No results" has "$dir/f3.txt" "No results"
  check "$layout: No results in the error colour" "$probe" "$dir/find-none-$layout.png" near 300 80 $W 160 F26A66 24
  shot "$dir/find-none-$layout.png"
  check "$layout: Escape closes the bar" bash -c "! grep -qxF 'No results' '$dir/f4.txt'"
  { if [ "$layout" = lf ]; then printf 'Q'; cat "$dir/orig-$layout"; else printf '\xEF\xBB\xBFQ'; tail -c +4 "$dir/orig-$layout"; fi; } >"$dir/want"
  check "$layout: typing reaches the text after Escape" cmp -s "$f" "$dir/want"

  # Replace all, saved; and in another run undone in one step.
  cp "$dir/orig-$layout" "$f"
  replace="$(steps "keys Ctrl+H" "text AlertLogID")${NL}click \"Replace\"
wait idle
$(steps "text ALID")${NL}click \"Replace all\"
wait idle
$(steps "shot $dir/replace-$layout.png" "keys Ctrl+S")${NL}"
  run replace "$open$replace$(steps quit)"
  sed 's/AlertLogID/ALID/gI' "$dir/orig-$layout" >"$dir/want"
  check "$layout: every match replaced in the saved bytes" cmp -s "$f" "$dir/want"
  shot "$dir/replace-$layout.png"
  cp "$dir/orig-$layout" "$f"
  run undo "$open$replace$(steps "keys Ctrl+Z" "keys Ctrl+S" quit)"
  check "$layout: one Ctrl+Z gives the original bytes" cmp -s "$f" "$dir/orig-$layout"
  cp "$dir/orig-$layout" "$f"

  # Go to line, then the folds.
  fold_clicks=""
  pkg_row=$((pkg - 1))
  if [ "$head_run" -ge 2 ]; then
    fold_clicks="click $((ox - 16)) $(y_at 0)
wait idle
"
    pkg_row=$((pkg - head_run))
  fi
  run goto "$open$(steps "keys Ctrl+G" "text 120:5" "keys Return" "texts $dir/goto-$layout.txt" "shot $dir/goto-$layout.png" \
    "keys Ctrl+Home")${NL}$fold_clicks$(steps "click $((ox - 16)) $(y_at $pkg_row)" "texts $dir/fold-$layout.txt" \
    "shot $dir/fold-$layout.png" "keys Ctrl+Shift+P" "text Fold all" "keys Return" "texts $dir/foldall-$layout.txt" \
    "shot $dir/foldall-$layout.png" "keys Ctrl+Shift+P" "text Unfold all" "keys Return" "texts $dir/unfold-$layout.txt" quit)"
  check "$layout: Ln 120, Col 5" starts "$dir/goto-$layout.txt" "Ln 120, Col 5"
  shot "$dir/goto-$layout.png"
  check "$layout: after the package's line comes its end line ($(numbers "$dir/fold-$layout.txt" | cut -c1-80))" \
    grep -q " $pkg $pkg_end " <<<" $(numbers "$dir/fold-$layout.txt")"
  shot "$dir/fold-$layout.png"
  check "$layout: Fold all hides the body" bash -c "! grep -q ' $((pkg + 1)) ' <<<' $(numbers "$dir/foldall-$layout.txt")'"
  shot "$dir/foldall-$layout.png"
  check "$layout: Unfold all shows it again" grep -q " 1 2 3 " <<<" $(numbers "$dir/unfold-$layout.txt")"

  # The minimap's view box (text x 0.07 over the background) right of the text; gone after the command.
  run minimap "$open$(steps "shot $dir/minimap-$layout.png" "command 29" "shot $dir/nominimap-$layout.png" quit)"
  check "$layout: the minimap's view box" "$probe" "$dir/minimap-$layout.png" near $((W - 100)) 90 $((W - 14)) 130 292B2F 3
  check "$layout: no view box after the command" bash -c "! '$probe' '$dir/minimap-$layout.png' near $((W - 100)) 90 $((W - 14)) 130 292B2F 3 >/dev/null || ! '$probe' '$dir/nominimap-$layout.png' near $((W - 100)) 90 $((W - 14)) 130 292B2F 3 >/dev/null"
  shot "$dir/minimap-$layout.png"
  shot "$dir/nominimap-$layout.png"
done

# Splits: Ctrl+Shift+I, a letter typed in one view shows in the other; the context menu's
# "Split down"; Ctrl+Shift+W moves that pane's tabs; Ctrl+wheel up to 32 points.
f="$dir/lf/$name"
cp "$dir/orig-lf" "$f"
wheel=""
for i in $(seq 1 16); do wheel="$wheel$(steps "wheel 700 300 1 Ctrl")${NL}"; done
run split "command 14
wait idle
dialog $f
wait idle
$(steps "keys Ctrl+Home" "keys Ctrl+Shift+I" "text W" "texts $dir/split1.txt" "shot $dir/split-right.png" \
  "click 1200 300 right" )${NL}click \"Split down\"
wait idle
$(steps "texts $dir/split2.txt" "shot $dir/split-down.png" "keys Ctrl+Shift+W" "texts $dir/split3.txt" \
  "shot $dir/pane-closed.png")${NL}$wheel$(steps "shot $dir/zoomed.png" quit)" keep
check "two views after Ctrl+Shift+I" test "$(grep -c '^Ln ' "$dir/split1.txt")" -eq 2
check "a third view from the context menu" test "$(grep -c '^Ln ' "$dir/split2.txt")" -eq 3
check "Ctrl+Shift+W leaves two panes" test "$(grep -c '^Ln ' "$dir/split3.txt")" -eq 2
check "the font stops at 32 points" grep -q 'font_size:32.0' "$VEXA_GUI_STATE"
for s in split-right split-down pane-closed zoomed; do shot "$dir/$s.png"; done

# Zooming quickly to 32 points draws the 13-point bake scaled (soft: no pixel has the text's
# own colour); 0.25 s after the last notch the font is baked at 32, once, and the glyphs are crisp.
# Ten notches of 1.1 reach 32 at the last one, so the shot just after it comes before the bake.
printf 'library ieee;\nuse ieee.std_logic_1164.all;\nentity counter is\n  port (clk : in std_logic);\nend entity;\n' >"$dir/zoom.vhd"
notches=""
for i in $(seq 1 10); do notches="${notches}now wheel 700 300 1 Ctrl${NL}"; done
run bake "$(steps "command 14")${NL}dialog $dir/zoom.vhd${NL}wait idle${NL}$(steps "click 700 300")${NL}${notches}now shot $dir/zoom-scaled.png
wait idle
$(steps "shot $dir/zoom-baked.png" quit)"
check "one bake, at 32 points" test "$(grep '^editor font baked' "$dir/bake.trace")" = "editor font baked 32"
check "scaled while zooming: soft" bash -c "! '$probe' '$dir/zoom-scaled.png' count 380 90 1000 300 dfe2e7 50 >/dev/null 2>&1"
check "baked at 32: crisp" "$probe" "$dir/zoom-baked.png" count 380 90 1000 300 dfe2e7 250
shot "$dir/zoom-scaled.png"
shot "$dir/zoom-baked.png"

# Find in files from a selected word; a click on a hit opens its file at the hit.
mkdir -p "$dir/fif"
printf 'entity e is\nend entity;\n-- uses AlertLogID\n' >"$dir/fif/Abc.vhd"
cp "$dir/orig-lf" "$dir/fif/$name"
hits=$(( $(grep -oi AlertLogID "$dir/orig-lf" | wc -l) + 1 ))
run fif "command 14
wait idle
dialog $dir/fif/Abc.vhd
wait idle
command 14
wait idle
dialog $dir/fif/$name
wait idle
$(steps "keys Ctrl+Home" "keys Ctrl+F" "text AlertLogID" "keys Escape")${NL}$(steps "keys Ctrl+Shift+F" "keys Return" "texts $dir/fif.txt" "shot $dir/find-in-files.png")${NL}click \"Abc.vhd:3\"
wait idle
$(steps "texts $dir/fif-open.txt" quit)"
check "find in files: the summary (got $(grep '^search' "$dir/fif.trace"))" grep -q "^search $hits matches in 2 of 2 files\$" "$dir/fif.trace"
check "find in files: the hit opens its file" grep -q "^editor open $dir/fif/Abc.vhd 3 19 rw\$" "$dir/fif.trace"
check "find in files: at the hit" starts "$dir/fif-open.txt" "Ln 3, Col 19"
shot "$dir/find-in-files.png"

# Three files, one split, carets placed and the font zoomed; after a restart the same.
printf 'a\nbb\nccc\ndddd\n' >"$dir/r1.vhd"
printf 'x\ny\n' >"$dir/r2.vhd"
printf '\tz\n' >"$dir/r3.vhd"
o() { printf 'command 14\nwait idle\ndialog %s\nwait idle\n' "$1"; }
run first "$(o "$dir/r1.vhd")${NL}$(steps "keys Ctrl+Home" "keys Down Down Right Right" "keys Ctrl+Shift+I" "keys Down")${NL}$(o "$dir/r2.vhd")${NL}$(steps "keys Ctrl+End")${NL}$(o "$dir/r3.vhd")${NL}$(steps "keys End" "wheel 700 300 1 Ctrl" "wheel 700 300 1 Ctrl" "texts $dir/before.txt" "shot $dir/before-restart.png" quit)"
run second "$(steps "texts $dir/after.txt" "shot $dir/after-restart.png" quit)" keep
check "the same status texts after the restart" cmp -s <(grep '^Ln ' "$dir/before.txt" | sort) <(grep '^Ln ' "$dir/after.txt" | sort)
check "the font came back" grep -q 'font_size:15.7' "$VEXA_GUI_STATE"
grep -q 'font_size:15.7' "$VEXA_GUI_STATE" || grep -o 'font_size:[0-9.]*' "$VEXA_GUI_STATE"
check "the split came back" test "$(grep -c '^Ln ' "$dir/after.txt")" -ge 2
shot "$dir/before-restart.png"
shot "$dir/after-restart.png"
# A saved tab width of 8: a caret after a tab is in column 9.
sed -i 's/tab_width:4/tab_width:8/' "$VEXA_GUI_STATE"
run eight "$(o "$dir/r3.vhd")${NL}$(steps "keys Home" "keys Home" "keys Right" "texts $dir/eight.txt" quit)" keep
check "tab width 8: Col 9" starts "$dir/eight.txt" "Ln 1, Col 9"
exit $fail
