#!/usr/bin/env bash
# Writes in the real executable under a virtual display with synthetic input: imports a generated
# project, opens a chapter from the outline, rests the pointer on a toolbar button, clicks at the
# end of its first paragraph and types, makes a bold word, cuts and pastes a word, waits for the
# autosave (the save label then says so and keeps its width) and reads the project file on disk;
# then undoes the last edit, types after a click on the active tab and enters focus mode from a
# split. Then the chapter in A4 page view, a document of every block kind in both palettes with a
# word selected by a pointer drag, a click under a short table cell and Ctrl+End and Ctrl+Home,
# and the empty pane of a project without documents making one. Screenshots and the words each one
# shows go to $OUT. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

# The editor reads every press of a frame, so its keys need no holding: a held key would repeat
# when the machine is slow.
press() {
  xdotool key --delay 120 "$@"
  settle
}

project_file() { ls "$1"/library/projects/*.json 2>/dev/null | head -1; }

# Selects the first word WORD of the screenshot NAME by a drag of the primary button from its left
# edge to its right edge in 15-point steps, as a hand moves.
drag_select() {
  local box x0 y0 x1 y1 y x
  box=$(find_text "$1" "$2" --word --rect) || { problem "$1: no word $2 to drag over"; return 1; }
  read -r x0 y0 x1 y1 <<<"$box"
  x1=$((x1 + 1)) y=$(((y0 + y1) / 2))
  press_at "$x0" "$y" down
  for ((x = x0 + 15; x < x1; x += 15)); do drag_to "$x" "$y" down; done
  drag_to "$x1" "$y" down
  press_at "$x1" "$y" up
  settle
}

# Just right of the last word of the first paragraph under the chapter heading in the screenshot
# NAME: a click there puts the caret at the end of that paragraph.
paragraph_end() {
  local heading x0 y0 x1 y1
  read -r _ _ _ heading <<<"$(find_text "$1" CHAPTER --word --case --in 300 200 100000 100000 --rect)"
  [ -n "$heading" ] || return 0
  read -r x0 y0 x1 y1 <<<"$(find_text "$1" --any --last --in 300 $((heading + 10)) 100000 100000 --rect)"
  [ -n "${y1:-}" ] && echo "$((x1 + 2)) $(((y0 + y1) / 2))"
}

# The x of the text item TEXT drawn in the command bar of the screenshot NAME.
bar_x() { find_text "$1" "$2" --text --in 0 50 1600 100 | cut -d' ' -f1; }

"$DEV" gen-project --words 9000 --seed 11 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

# The Nth document row of the outline whose first word is WORD: its title chips start right of the
# binder (at most 240 points wide), in the table's first column.
nth_row() { find_text "$1" "$2" --word --case --in 240 200 560 100000 --nth "$3"; }

writing_group() {
  local data=$ROOT/data
  start writing "$data" '{"theme": "light", "uiLayout": "classical"}'
  shot start
  click_item start Import
  shot imported
  click_item imported Outliner --in 0 48 100000 100000
  shot outline
  local row
  row=$(nth_row outline CHAPTER 2) || { problem "outline: no second chapter row"; return; }
  click_at "$row"
  shot chapter
  grep -q "CHAPTER IX" "$OUT/chapter.txt" || problem "chapter: the outline click did not open the second chapter"
  person_reads chapter

  # A toolbar button shows its hover text while the pointer rests on it, and not after it left.
  local bold
  bold=$(find_text chapter B --text --in 250 100 800 220)
  if [ -z "$bold" ]; then
    problem "chapter: no Bold button"
  else
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" $bold
    settle
    shot hover
    find_text hover "Bold (Ctrl+B)" >/dev/null || problem "hover: the Bold button shows no hover text"
    xdotool mousemove --window "$wid" 1200 700
    settle
    shot hover-left
    find_text hover-left "Bold (Ctrl+B)" >/dev/null && problem "hover-left: the hover text stayed after the pointer left"
  fi

  # Into the first body paragraph below the chapter heading (past the bars and tabs above the
  # page, which name the chapter too), then to its end.
  local first_end
  first_end=$(paragraph_end chapter)
  [ -n "$first_end" ] || { problem "chapter: no paragraph to click"; return; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $first_end click 1
  settle
  xdotool type --delay 80 ' She said "Hello there" to me.'
  settle
  press Return
  xdotool type --delay 80 'A '
  press ctrl+b
  xdotool type --delay 80 'brave'
  press ctrl+b
  xdotool type --delay 80 ' word here'
  settle
  press shift+Left shift+Left shift+Left shift+Left
  press ctrl+x
  shot typed
  # The typing is saved as one undo step. Saves of one document less than the store's merge window
  # (1.5 s) apart are one step, so once the typing's save has run (a quiet window) that window is
  # let pass before the paste: a rule of the program's clock, not a wait for the program.
  quiet
  # Once the save has run the label says so, and the buttons right of it stand where they stood
  # while it said "Saving…".
  shot saved-label
  find_text saved-label "Saved on this device" --in 0 50 700 100 >/dev/null || problem "saved-label: the command bar does not say the work is saved"
  [ "$(bar_x typed Writing)" = "$(bar_x saved-label Writing)" ] ||
    problem "saved-label: the Writing button moved from $(bar_x typed Writing) to $(bar_x saved-label Writing) as the save state changed"
  sleep 1.6
  # Back to the end of the first paragraph, which the typing made longer, where the cut word goes.
  first_end=$(paragraph_end saved-label)
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $first_end click 1
  settle
  xdotool type --delay 80 ' '
  press ctrl+v
  quiet
  shot pasted
  cp "$(project_file "$data")" "$OUT/saved.json"
  press ctrl+z
  quiet
  shot undone
  cp "$(project_file "$data")" "$OUT/undone.json"

  # A click on the tab already active leaves the keys with the text.
  local tab
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $first_end click 1
  settle
  shot tab-before
  click_item tab-before "CHAPTER IX" --in 250 90 900 140
  xdotool type --delay 80 ' Tabmark'
  settle
  shot_showing tab-click Tabmark

  # Side by side, the caret well down the chapter, then focus mode: the caret's line is in view.
  click_item tab-click split --icon --in 0 50 1600 100
  xdotool mousemove --window "$wid" 500 500
  for _ in $(seq 20); do xdotool click 5; done
  settle
  xdotool click 1
  settle
  xdotool type --delay 80 'Focusmark '
  settle
  press ctrl+shift+f
  shot_showing focus Focusmark
  kill -TERM "$app"
  wait "$app"
  echo $? >"$OUT/writing.rc"
}

# The chapter in A4 page view in one palette, scrolled down in steps over its blocks.
page_view_group() {
  local palette=$1
  dark=0
  [ "$palette" = dark ] && dark=1
  start "page-$palette" "$ROOT/data" "{\"theme\": \"$palette\", \"uiLayout\": \"mirefold\", \"pageView\": true, \"pageSize\": \"a4\"}"
  shot "page-$palette-0"
  for step in 1 2 3 4; do
    xdotool mousemove --window "$wid" 700 500
    for _ in $(seq 8); do xdotool click 5; done
    settle
    shot "page-$palette-$step"
  done
  kill -TERM "$app"
  wait "$app"
}

# Derived projects: the generated one with every block kind at the head of its first document, and
# the same project without any document (nor the links that named its items).
/usr/bin/python3 - "$ROOT/generated.json" "$ROOT/kinds.json" "$ROOT/empty.json" <<'PY' || problem "derived projects failed"
import json, sys
project = json.load(open(sys.argv[1]))
def first_file(node):
    for child in node.get("children", []):
        if child.get("type") == "file":
            return child
        found = first_file(child)
        if found:
            return found
blocks = [
    ("h2", "Harbour Lights"),
    ("ul", "<li>apples</li><li>pears</li>"),
    ("ol", "<li>first step</li><li>second step</li><li value=\"7\">seventh step</li>"),
    ("blockquote", "<p>quoted words here</p>"),
    ("pre", "code sample"),
    ("hr", ""),
    ("table", "<tbody><tr><td>northern cell whose words wrap over several lines of the table so that its row is tall</td>"
              "<td>south</td></tr><tr><td>east</td><td>west</td></tr></tbody>"),
    ("div", "<p>a section kept</p><p>as written</p>"),
    ("p", "The closing paragraph."),
]
first_file(project["tree"])["blocks"][:0] = [{"id": "kind-%d" % i, "tag": t, "html": h} for i, (t, h) in enumerate(blocks)]
json.dump(project, open(sys.argv[2], "w"))
project["tree"]["children"] = []
project["links"] = [l for l in project.get("links", []) if {l["from"]["type"], l["to"]["type"]} <= {"whiteboard", "node"}]
json.dump(project, open(sys.argv[3], "w"))
PY
"$DEV" backup-write "$ROOT/kinds.json" "$ROOT/kinds-backup.json" >/dev/null || problem "backup-write kinds failed"
"$DEV" backup-write "$ROOT/empty.json" "$ROOT/empty-backup.json" >/dev/null || problem "backup-write empty failed"

# The first document holds every block kind; shown in both palettes. In the light run a click
# under the short cell of the table's tall row puts the caret at the end of that cell.
kinds_group() {
  local palette=$1
  dark=0
  [ "$palette" = dark ] && dark=1
  DIALOG_ANSWER=$ROOT/kinds-backup.json start "kinds-$palette" "$ROOT/kinds" "{\"theme\": \"$palette\", \"uiLayout\": \"classical\"}"
  if [ "$palette" = light ]; then
    shot kinds-start
    click_item kinds-start Import
  fi
  shot_showing "kinds-$palette" Harbour apples seventh quoted sample
  # A drag over a word selects it; what is typed then takes its place.
  if [ "$palette" = light ]; then
    drag_select "kinds-$palette" pears
    xdotool type --delay 80 'plums'
    shot_showing kinds-dragged-light plums
    grep -qiw pears "$OUT/kinds-dragged-light.txt" && problem "kinds-dragged-light: the dragged word pears is still there"
  else
    drag_select "kinds-$palette" Lights
    xdotool type --delay 80 'Beacons'
    shot_showing kinds-dragged-dark "Harbour Beacons"
  fi
  if [ "$palette" = light ]; then
    # The table's tall row first comes into view whole; its short cell's click area starts about
    # 33 points below the middle of the cell's word and ends about 98 below it.
    xdotool mousemove --window "$wid" 700 500
    for _ in 1 2 3; do xdotool click 5; done
    settle
    shot kinds-table
    local at
    at=$(find_text kinds-table south --word)
    if [ -z "$at" ]; then
      problem "kinds-table: no cell word south"
    else
      set -- $at
      xdotool mousemove --window "$wid" "$1" $(($2 + 60)) click 1
      settle
      xdotool type --delay 80 ' wind'
      settle
      shot kinds-cell
      # The autosave follows the pause; on a loaded machine the write can take a while.
      quiet
      for _ in $(seq 120); do
        grep -q '<td><p>south wind</p></td>' "$(project_file "$ROOT/kinds")" && break
        sleep 0.5
      done
      cp "$(project_file "$ROOT/kinds")" "$OUT/kinds-saved.json"
    fi
  fi
  # To the closing blocks, seven notches from the top (the light palette has scrolled three to
  # the table); further down the chapter's own prose follows.
  local notches=4
  [ "$palette" = dark ] && notches=7
  xdotool mousemove --window "$wid" 700 500
  for _ in $(seq "$notches"); do xdotool click 5; done
  settle
  shot "kinds-$palette-low"
  if [ "$palette" = light ]; then
    # Ctrl+End and Ctrl+Home reach the ends of the whole document from the middle of it.
    press ctrl+End
    xdotool type --delay 80 ' Endmark'
    shot_showing kinds-end Endmark
    press ctrl+Home
    xdotool type --delay 80 'Startmark '
    shot_showing kinds-start-mark "Startmark Harbour"
  fi
  kill -TERM "$app"
  wait "$app"
}

# A project without documents shows the empty pane, whose button makes the first one.
empty_group() {
  dark=0
  DIALOG_ANSWER=$ROOT/empty-backup.json start empty "$ROOT/empty" '{"theme": "light", "uiLayout": "classical"}'
  shot empty-start
  click_item empty-start Import
  shot_showing empty "next chapter"
  click_item empty Create
  shot_showing created "Start writing"
  quiet
  cp "$(project_file "$ROOT/empty")" "$OUT/created.json"
  kill -TERM "$app"
  wait "$app"
}

writing_group
page_view_group light
page_view_group dark
kinds_group light
kinds_group dark
empty_group
