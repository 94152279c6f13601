#!/usr/bin/env bash
# The editor in a virtual X server: a VHDL file opened through the file dialog's scripted answer
# shows the Dark theme's keyword and comment colours; typed lines, a next-match edit and a block
# edit are saved in the file's own bytes (LF, and CRLF with a byte-order mark); undoing to the
# start saves the original bytes; a gutter click and Ctrl+C put the line on the X clipboard.
# Usage: editor_display_test.sh VEXAW PNG_PROBE. Exit 77 (skipped) only when no X server starts.
set -u
vexaw="$1"
probe="$2"
source "$(dirname "$0")/display_lib.sh" "$@"
run() {  # run NAME SCRIPT: runs vexaw with the script, stderr to NAME.err; each run starts afresh
  local name="$1" script="$2"
  rm -f "$VEXA_GUI_STATE"
  printf '%s' "$script" >"$dir/$name.script"
  VEXA_GUI_TRACE="$dir/$name.trace" VEXA_GUI_SCRIPT="$dir/$name.script" \
    timeout 60 "$vexaw" >"$dir/$name.out" 2>"$dir/$name.err"
}
steps() {  # one step a line, each followed by "wait idle"
  local s
  for s in "$@"; do printf '%s\nwait idle\n' "$s"; done
}

text='-- llllllllllllllllllllllllllllllll
library ieee;
package demo is
  constant width : integer := 8;
  foo foo foo xfoo foo
  abcdef
  ab
  abcdef
end package;
'
for layout in lf crlf-bom; do
  if [ "$layout" = lf ]; then
    printf '%s' "$text" >"$dir/orig.vhd"
    eol=$'\n'
    bom=''
    skip=0
  else
    printf '\xEF\xBB\xBF' >"$dir/orig.vhd"
    printf '%s' "$text" | sed 's/$/\r/' >>"$dir/orig.vhd"
    eol=$'\r\n'
    bom=$'\xEF\xBB\xBF'
    skip=3
  fi
  cp "$dir/orig.vhd" "$dir/demo.vhd"
  # The caret at the start of the text, then at the end of row 3 (32 columns): the text origin
  # and the column width, from the 2-unit accent bars (each starts one unit left of its x).
  run open "$(steps "command 14" "dialog $dir/demo.vhd" "shot $dir/open-$layout.png" "keys Down Down Down" \
    "keys End" "shot $dir/end-$layout.png" quit)"
  caret=$("$probe" "$dir/open-$layout.png" near 250 80 700 200 4D8DF7 8)
  if [ -z "$caret" ]; then
    echo "FAILED: $layout: no caret"
    fail=1
    continue
  fi
  read -r cx cy <<<"$caret"
  ox=$((cx + 1))
  top=$((cy - 1))
  row=17  # round(13 x 1.3)
  read -r ex ey <<<"$("$probe" "$dir/end-$layout.png" near "$ox" $((top + 3 * 17)) 1000 $((top + 4 * 17)) 4D8DF7 8)"
  col=$(awk -v a="$ox" -v b="$((ex + 1))" 'BEGIN { print (b - a) / 32 }')
  x_at() { awk -v o="$ox" -v c="$col" -v n="$1" 'BEGIN { printf "%d", o + n * c + 1 }'; }
  y_at() { echo $((top + $1 * row + row / 2)); }
  # Comment colour on row 0, keyword colour on row 1 (library).
  check "$layout: comment colour" "$probe" "$dir/open-$layout.png" near "$ox" "$top" 1000 $((top + row)) 7F8792 16 >/dev/null
  check "$layout: keyword colour" "$probe" "$dir/open-$layout.png" near "$ox" $((top + row)) 1000 $((top + 2 * row)) 79A8FF 16 >/dev/null

  # Typing a line at the top and saving.
  run type "$(steps "command 14" "dialog $dir/demo.vhd" "keys Ctrl+Home" "text -- x" "keys Enter" "keys Ctrl+S" quit)"
  want="$dir/want"
  { printf '%s' "$bom"; printf -- '-- x%s' "$eol"; tail -c +$((skip + 1)) "$dir/orig.vhd"; } >"$want"
  check "$layout: the typed line is saved in the file's bytes" cmp -s "$dir/demo.vhd" "$want"
  cp "$dir/orig.vhd" "$dir/demo.vhd"

  # A caret in "foo" (row 4, column 3), three next matches, Q; then a block three rows down at
  # column 4 (rows 5 to 7) and |; then undo everything and save.
  run edit "$(steps "command 14" "dialog $dir/demo.vhd" "click $(x_at 3) $(y_at 4)" "keys Ctrl+D" "keys Ctrl+D" \
    "keys Ctrl+D" "text Q" "keys Ctrl+S" "shot $dir/match-$layout.png" "keys Ctrl+Home" \
    "drag $(x_at 4) $(y_at 5) $(x_at 4) $(y_at 7) alt" "text |" "keys Ctrl+S" "shot $dir/block-$layout.png" quit)"
  printf '%s' "$text" | sed -e 's/^  foo foo foo xfoo foo$/  Q Q Q xfoo foo/' -e '6s/^  abcdef$/  ab|cdef/' \
    -e '7s/^  ab$/  ab|/' -e '8s/^  abcdef$/  ab|cdef/' >"$dir/edited.txt"
  if [ "$layout" = lf ]; then cp "$dir/edited.txt" "$want"; else { printf '%s' "$bom"; sed 's/$/\r/' "$dir/edited.txt"; } >"$want"; fi
  check "$layout: next matches and the block are saved" cmp -s "$dir/demo.vhd" "$want"
  run undo "$(steps "command 14" "dialog $dir/demo.vhd" "text abc" "keys Enter" "text def" \
    "keys Ctrl+Z Ctrl+Z Ctrl+Z Ctrl+Z Ctrl+Z" "keys Ctrl+S" quit)"
  check "$layout: undone to the start, the bytes are those it had" cmp -s "$dir/demo.vhd" "$want"
done

# The X clipboard: a click in the gutter selects line 2 and Ctrl+C copies it with its line feed;
# the program keeps running while xclip reads it. Nothing here is timed: the program stays up
# until the line has arrived (each read retried until a deadline far beyond a loaded machine's
# pace), and is then ended.
if command -v xclip >/dev/null 2>&1; then
  printf '%s' "$text" >"$dir/demo.vhd"
  gx=$((ox - 30))
  rm -f "$VEXA_GUI_STATE"
  printf '%s' "$(steps "command 14" "dialog $dir/demo.vhd" "click $gx $(y_at 1)" "keys Ctrl+C")
wait 120000
quit
" >"$dir/clip.script"
  VEXA_GUI_TRACE="$dir/clip.trace" VEXA_GUI_SCRIPT="$dir/clip.script" \
    timeout 130 "$vexaw" >"$dir/clip.out" 2>"$dir/clip.err" &
  pid=$!
  want_clip="library ieee;
."
  got=""
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ] && kill -0 $pid 2>/dev/null; do
    # A read that the owner does not answer is given up and tried again.
    got="$(timeout 20 xclip -o -selection clipboard 2>/dev/null; printf .)"
    [ "$got" = "$want_clip" ] && break
    # Before the copy there is no owner and xclip answers at once: poll again shortly.
    sleep 0.2
  done
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  check "the gutter line is on the clipboard (got '$got')" test "$got" = "$want_clip"
else
  echo "FAILED: xclip is not installed (scripts/install-deps.sh installs it)"
  fail=1
fi
exit $fail
