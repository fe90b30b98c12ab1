#!/usr/bin/env bash
# Writes in the real executable under a virtual display with synthetic input: imports a generated
# project, opens a chapter from the outline, clicks at the end of its first paragraph and types,
# makes a bold word, cuts and pastes a word, waits for the autosave and reads the project file on
# disk; then undoes the last edit. Then the chapter in A4 page view, a document of every block kind
# in both palettes with a click under a short table cell, and the empty pane of a project without
# documents making one. Screenshots and the words each one shows go to $OUT. Run inside xvfb-run.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

# The centre (window points) of the first word WORD shown in the screenshot NAME below MIN_Y, or of
# its right end with "end".
word_at() {
  awk -F'\t' -v w="$2" -v lo="${3:-0}" -v where="${4:-centre}" '
    NR > 1 && tolower($12) == tolower(w) { y = ($8 + $10 / 2) / 2; if (y < lo) next
      x = where == "end" ? ($7 + $9) / 2 + 1 : ($7 + $9 / 2) / 2; print int(x) " " int(y); exit }' "$OUT/$1.tsv"
}

click_word() {
  local at
  at=$(word_at "$1" "$2" "${3:-0}" "${4:-centre}")
  if [ -z "$at" ]; then
    problem "$1: no word $2 to click"
    return 1
  fi
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at click 1
  settle
}

# The editor reads every press of a frame, so its keys need no holding: a held key would repeat
# when the machine is slow.
press() {
  xdotool key --delay 120 "$@"
  settle
}

project_file() { ls "$1"/library/projects/*.json 2>/dev/null | head -1; }

"$DEV" gen-project --words 9000 --seed 11 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

# The Nth document row of the outline whose first word is WORD: its title chips start right of the
# binder (at most 240 points wide), in the table's first column.
nth_row() {
  awk -F'\t' -v w="$2" -v n="$3" 'NR > 1 && $12 == w && $7 > 2 * 240 && $7 < 2 * 500 { y = ($8 + $10 / 2) / 2; if (y < 200) next
      if (++seen == n) { print int(($7 + $9 / 2) / 2) " " int(y); exit } }' "$OUT/$1.tsv"
}

writing_group() {
  local data=$ROOT/data
  start writing "$data" '{"theme": "light", "uiLayout": "classical"}'
  shot start
  click_word start Import
  shot imported
  click_word imported Outliner 48
  shot outline
  local row
  row=$(nth_row outline CHAPTER 2)
  [ -n "$row" ] || { problem "outline: no second chapter row"; return; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $row click 1
  settle
  shot chapter
  grep -q "CHAPTER IX" "$OUT/chapter.txt" || problem "chapter: the outline click did not open the second chapter"
  person_reads chapter

  # Into the first body paragraph below the chapter heading (past the bars and tabs above the
  # page, which name the chapter too), then to its end.
  local first
  first=$(awk -F'\t' 'NR > 1 && $12 != "" && $7 > 2 * 300 && $8 > 2 * 200 {
      if ($12 == "CHAPTER") { heading = $8 + $10; next }
      if (heading && $8 > heading + 20) { print int(($7 + $9 / 2) / 2) " " int(($8 + $10 / 2) / 2); exit } }' "$OUT/chapter.tsv")
  [ -n "$first" ] || { problem "chapter: no paragraph to click"; return; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $first click 1
  settle
  press ctrl+End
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
  sleep 1.6
  # Back to the end of the first paragraph, where the cut word goes.
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $first click 1
  settle
  press ctrl+End
  xdotool type --delay 80 ' '
  press ctrl+v
  quiet
  shot pasted
  cp "$(project_file "$data")" "$OUT/saved.json"
  press ctrl+z
  quiet
  shot undone
  cp "$(project_file "$data")" "$OUT/undone.json"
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
    click_word kinds-start Import
  fi
  shot_showing "kinds-$palette" Harbour apples seventh quoted sample
  if [ "$palette" = light ]; then
    # The table's tall row first comes into view whole; its short cell's click area starts about
    # 33 points below the middle of the cell's word and ends about 98 below it.
    xdotool mousemove --window "$wid" 700 500
    for _ in 1 2 3; do xdotool click 5; done
    settle
    shot kinds-table
    local at
    at=$(word_at kinds-table south)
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
  kill -TERM "$app"
  wait "$app"
}

# A project without documents shows the empty pane, whose button makes the first one.
empty_group() {
  dark=0
  DIALOG_ANSWER=$ROOT/empty-backup.json start empty "$ROOT/empty" '{"theme": "light", "uiLayout": "classical"}'
  shot empty-start
  click_word empty-start Import
  shot_showing empty "next chapter"
  click_word empty Create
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
