#!/usr/bin/env bash
# The binder and the panes in the real executable under a virtual display, with synthetic input:
# adds a folder and a document, renames the document, drags it into the folder, duplicates it and
# moves the copy up with the context menu, deletes it through the confirmation; after each step the
# project file's tree is recorded, then once more after Ctrl+Z (and Ctrl+Y goes forward again). Then
# splits the editor area, opens a document in each pane, drags a tab across and closes a pane,
# recording the view-state file after each. Last, folders and the document are renamed to titles in
# Japanese, Korean with Arabic and Hebrew, and the binder, "Move to folder…", a tab's hover text and
# the search tool's "Replace in" list are checked to draw them whole. Everything goes to $OUT. Run
# on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
source "$(dirname "${BASH_SOURCE[0]}")/tools_driver.sh"

# The centre (window points) of the Nth binder row whose word starts with WORD in the screenshot
# NAME: below the binder's header, left of its edge.
row_at() { find_text "$1" "$2" --word --prefix --in 0 150 "$BINDER_X" 100000 --nth "${3:-1}"; }
click_row() { click_text "$1" "$2" --word --prefix --in 0 150 "$BINDER_X" 100000; }

ROOT_MENU=("New document" "New folder")
ITEM_MENU=("Rename" "Move up" "Move down" "Move to folder" "Duplicate" "Delete")

# Right-clicks the Nth binder row whose title starts with WORD in the screenshot NAME, screenshots
# the menu as NAME-menu, then clicks the entry ENTRY of the menu ENTRIES (the name of an array) where
# the menu drew it, below and right of the pointer; what the click did shows in the project file.
menu_entry() {
  local name=$1 word=$2 n=$3 entries=$4 entry=$5 at x y index=-1 i
  local -n list=$entries
  for i in "${!list[@]}"; do [ "${list[$i]}" = "$entry" ] && index=$i; done
  at=$(row_at "$name" "$word" "$n")
  if [ -z "$at" ] || [ "$index" -lt 0 ]; then
    problem "$name: no row $word to open the menu of for $entry"
    return 1
  fi
  read -r x y <<<"$at"
  xdotool mousemove --window "$wid" "$x" "$y" click 3
  settle
  shot_showing "$name-menu" "$entry"
  at=$(find_text "$name-menu" "$entry" --text --in "$((x - 2))" "$((y - 2))" 100000 100000)
  if [ -z "$at" ]; then
    problem "$name-menu: no entry $entry"
    return 1
  fi
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at
  settle
  xdotool click 1
  settle
}

# A drag with the primary button from one word to another, in small steps so the toolkit sees it:
# each step waits for a frame that saw it.
drag_between() {
  local from=$1 to=$2 fx fy tx ty
  read -r fx fy <<<"$from"
  read -r tx ty <<<"$to"
  press_at "$fx" "$fy" down
  for step in 1 2 3 4 5 6 7 8 9 10; do
    drag_to $((fx + (tx - fx) * step / 10)) $((fy + (ty - fy) * step / 10)) down
  done
  press_at "$tx" "$ty" up
  settle
}

project_file() { ls "$ROOT"/data/library/projects/*.json 2>/dev/null | head -1; }
view_file() { ls "$ROOT"/data/library/layouts/*.json 2>/dev/null | head -1; }

# The manuscript tree of the project file on disk, one line per node: depth, title, id.
tree_of() {
  /usr/bin/python3 - "$(project_file)" <<'PY'
import json, sys
project = json.load(open(sys.argv[1]))
project = project.get("project", project)
def walk(node, depth):
    for child in node.get("children", []):
        print(f"{depth} {child.get('title', '')} {child.get('id', '')}")
        walk(child, depth + 1)
walk(project["tree"], 0)
PY
}

# Waits for the store's save after a change, then records the tree as NAME.tree.
record_tree() {
  quiet
  tree_of >"$OUT/$1.tree" 2>>"$OUT/python.err" || problem "$1: no readable project file"
}

# Records the tree after Ctrl+Z as NAME-undone.tree, then goes forward again with Ctrl+Y.
record_undo() {
  xdotool key ctrl+z
  record_tree "$1-undone"
  xdotool key ctrl+y
  record_tree "$1-redone"
}

record_view() {
  quiet
  cp "$(view_file)" "$OUT/$1.view.json" 2>/dev/null || problem "$1: no view-state file"
}

"$DEV" gen-project --words 800 --seed 3 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

BINDER_X=235
start binder "$ROOT/data" '{"theme": "light", "uiLayout": "classical"}'
shot_showing start Import
click_item start Import
shot_showing imported "Add inside"
record_tree imported

# A folder from the "Folder" button, its rename field left with Escape so it keeps the title it was
# given: committing the field renames the folder even to the same title, and that rename is an undo
# step of its own, so Ctrl+Z would then take back the rename rather than the folder.
click_item imported Folder --in 0 600 "$BINDER_X" 100000
hold Escape
record_tree folder
record_undo folder

# A document at the end of the root from the root row's menu.
shot_showing folder-added "New folder"
menu_entry folder-added Manuscript 1 ROOT_MENU "New document"
record_tree document
record_undo document

# Rename it from its own menu.
shot_showing document-added Untitled
menu_entry document-added Untitled 1 ITEM_MENU Rename
# The field takes the keys once it is drawn focused.
await_field
xdotool key ctrl+a
xdotool type --delay 80 'Marsh Notes'
settle
hold Return
record_tree rename
record_undo rename

# Drag it into the new folder.
shot_showing renamed Marsh
from=$(row_at renamed Marsh)
to=$(row_at renamed New)
if [ -n "$from" ] && [ -n "$to" ]; then drag_between "$from" "$to"; else problem "renamed: no rows to drag"; fi
record_tree drop
record_undo drop

# Duplicate it: the copy lands after it and is selected; then move the copy up.
shot_showing dropped Marsh
menu_entry dropped Marsh 1 ITEM_MENU Duplicate
record_tree duplicate
record_undo duplicate
shot_showing duplicated Marsh
menu_entry duplicated Marsh 2 ITEM_MENU "Move up"
record_tree moveup
record_undo moveup

# Delete the first of the two through the confirmation.
shot_showing moved Marsh
menu_entry moved Marsh 1 ITEM_MENU Delete
shot_showing delete-dialog "contents"
click_item delete-dialog contents --word --prefix --in 0 150 100000 100000
record_tree delete
record_undo delete

# Marsh Notes in the editor (its tab went with the delete), then split the editor area side by side:
# the button right of "Outliner" in the command bar.
shot_showing deleted Marsh
click_row deleted Marsh

# The document title takes a CJK character typed and an emoji past U+FFFF pasted, and the project
# file holds them as given; the field draws them.
EMOJI=$'\U0001F600'
CJK=$'\u5869'
shot_showing opened Marsh
at=$(find_text opened "Marsh Notes" --text --in $((BINDER_X + 40)) 140 4000 500)
if [ -n "$at" ]; then
  read -r tx ty <<<"$at"
  xdotool mousemove --window "$wid" "$tx" "$ty" click 1
  settle
  hold End
  # Pasted, not typed: a character outside the keymap is typed through a key the tool remaps for
  # it, which a busy window may not have learnt of in time.
  hold_clipboard " $CJK$EMOJI"
  hold ctrl+v
  release_clipboard
  hold Return
  quiet
  grep -q -F "Marsh Notes $CJK$EMOJI" "$ROOT"/data/library/projects/*.json \
    || problem "title: the project file has no title Marsh Notes $CJK$EMOJI"
  shot_showing titled "Marsh Notes $CJK$EMOJI"
else
  problem "opened: no document title to click"
fi
# The save status beside the undo buttons changes width as the save ends and moves the command bar
# with it, so the bar is read once it tells the project is saved. An idle window draws no frame, so
# the pointer is moved a little over the editor before each look, once the save has run.
quiet
for i in $(seq 15); do
  xdotool mousemove --window "$wid" $((700 + i % 2 * 20)) 600
  settle
  shot before-split
  find_text before-split Saved --word --prefix --in 0 0 100000 100 >/dev/null && break
  quiet
done
# The split button right of "Outliner" in the command bar.
click_item before-split split --icon --in 0 48 100000 100
record_view split

# Focus the right pane by clicking into its body, then open CHAPTER VI there from the binder.
width=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1] }')
xdotool mousemove --window "$wid" $((width - 120)) 600 click 1
settle
shot_showing split CHAPTER
click_row split CHAPTER
record_view two-documents

# Drag the left pane's "Marsh" tab into the right pane's strip, to the right of its last tab. Both
# strips show a Marsh Notes tab, so the leftmost Marsh and rightmost CHAPTER are taken.
shot_showing two-panes Marsh
person_reads two-panes
strip_word() { find_text two-panes "$1" --word --case --prefix --in "$BINDER_X" 90 100000 140 --nth "$2"; }
from=$(strip_word Marsh 1)
tab=$(strip_word CHAPTER -1)
if [ -n "$from" ] && [ -n "$tab" ]; then
  read -r tx ty <<<"$tab"
  drag_between "$from" "$((tx + 80)) $ty"
else
  problem "two-panes: no tabs to drag"
fi
record_view tab-drag
shot tab-dragged

# Close the right pane with its "Close this pane" button at the strip's right end.
click_item tab-dragged close --icon --in "$BINDER_X" 90 100000 140 --nth -1
record_view close-pane
shot closed

# Titles in the scripts a writer may use, pasted (a character outside the keymap is typed through
# a key the tool remaps, which a busy window may not have learnt of in time): the folder becomes
# Japanese, a new folder Korean with Arabic, the document Hebrew. Each shot where a title shows
# notes, for every text holding it, how many of its characters were drawn as the missing glyph
# (SHOT, TITLE and the most of any such text, or "absent" when none held it) in missing-glyphs.txt; a box after the
# title keeps to the texts inside it.
HAN='第一部 始まり'
HANGUL_ARABIC='서장 مقدمة'
HEBREW='שלום עולם'
rm -f "$OUT/missing-glyphs.txt"
menu_entry closed New 1 ITEM_MENU Rename
paste_title "$HAN"
quiet
shot_showing han-folder 第一部
click_item han-folder Folder --in 0 600 "$BINDER_X" 100000
paste_title "$HANGUL_ARABIC"
quiet
shot_showing hangul-folder 서장
menu_entry hangul-folder Marsh 1 ITEM_MENU Rename
paste_title "$HEBREW"
record_tree scripts
shot_showing scripts 서장 第一部 שלום
drawn_whole scripts "$HAN"
drawn_whole scripts "$HANGUL_ARABIC"
drawn_whole scripts "$HEBREW"

# "Move to folder…" of a chapter lists both folders.
at=$(row_at scripts CHAPTER 1)
if [ -n "$at" ]; then
  read -r x y <<<"$at"
  xdotool mousemove --window "$wid" "$x" "$y" click 3
  settle
  shot_showing chapter-menu "Move to folder"
  at=$(find_text chapter-menu "Move to folder" --text --in "$((x - 2))" "$((y - 2))" 100000 100000)
  # shellcheck disable=SC2086
  [ -n "$at" ] && xdotool mousemove --window "$wid" $at
  settle
  shot_showing move-menu 第一部 서장
  drawn_whole move-menu "$HAN" "$BINDER_X" 0 100000 100000
  drawn_whole move-menu "$HANGUL_ARABIC" "$BINDER_X" 0 100000 100000
  # A click beside the page, in the editor's empty margin, closes the menus.
  width=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1] }')
  xdotool mousemove --window "$wid" $((width - 40)) 700 click 1
  settle
else
  problem "scripts: no CHAPTER row to open the menu of"
fi

# The Hebrew document's tab, opened from its row: its close cross tells "Close" and the title when
# hovered.
click_row scripts שלום
xdotool mousemove --window "$wid" 700 600
settle
shot_showing tab-title שלום
tab=$(find_text tab-title "$HEBREW" --text --in "$BINDER_X" 90 100000 140 --rect)
if [ -n "$tab" ]; then
  read -r _ t0 t1 t3 <<<"$tab"
  cross=$(find_text tab-title "×" --text --in "${t1%.*}" "${t0%.*}" "$((${t1%.*} + 40))" "$((${t3%.*} + 1))")
  # shellcheck disable=SC2086
  [ -n "$cross" ] && xdotool mousemove --window "$wid" $cross
  settle
  nudge
  shot_showing tab-hover Close
  drawn_whole tab-hover "Close $HEBREW"
else
  problem "tab-title: no tab of the Hebrew document"
fi

# The search tool's "Replace in" list names every manuscript document.
xdotool mousemove --window "$wid" 700 600
settle
shot tools-closed
click_text tools-closed Search --in 0 20 100000 100000
scroll_panel 5
shot_showing replace "Replace in"
click_text replace "All manuscript documents" --text --in "$(panel_left)" 0 100000 100000
shot_showing replace-list CHAPTER
drawn_whole replace-list "$HEBREW" "$(panel_left)" 0 100000 100000
hold Escape

kill -TERM "$app"
wait "$app"
echo $? >"$OUT/binder.rc"

# Every text the run drew, in the fields, menus and hover texts too, was drawn in an interface
# face: none in the GUI library's built-in pixel font, which has no dashes, curly quotes or arrows.
/usr/bin/python3 "$FRAME_LOG_PY" faces "$(frame_log)" >"$OUT/faces.txt"
grep -q $'^ui\t' "$OUT/faces.txt" || problem "no text in the interface face"
