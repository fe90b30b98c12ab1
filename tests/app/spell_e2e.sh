#!/usr/bin/env bash
# Spelling in the real executable under a virtual display with synthetic input: imports a generated
# project, opens a chapter from the outline and types a paragraph with a misspelt word, which must
# be underlined in the danger colour once the checker answers; a right-click opens its menu, whose
# first spelling replaces it, and the project file on disk then holds the corrected word. A second
# misspelt word goes into the personal dictionary through the menu: dictionary.txt holds it and its
# underline goes. Screenshots, the words they show and the red-pixel counts go to $OUT. Run on a
# virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
MISSPELT=$5
CORRECTED=$6
ADDED=$7
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

# How many pixels of the danger colour (or its blend with the paper) the screenshot NAME has
# in the box LEFT TOP RIGHT BOTTOM.
red_pixels() {
  local name=$1 left=$2 top=$3 right=$4 bottom=$5
  convert "$OUT/$name.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0; if (r - g > 40 && r - b > 40) n++ } END { print n + 0 }'
}

# The red pixels under a word's box: from its middle to a little below its bottom, where the zigzag
# runs along the row's bottom.
red_under() {
  local name=$1 box=$2 left top right bottom
  read -r left top right bottom <<<"$box"
  red_pixels "$name" "$left" $(((top + bottom) / 2)) "$right" $((bottom + 8))
}

# Takes screenshot NAME until the word's underline shows (the checker is built on a worker after
# start-up, and its answer wakes the window for a frame): after each screenshot without it, waits
# for the window's next frame and rest, at most five times; prints the word's box.
shot_underlined() {
  local name=$1 word=$2 box=""
  for _ in 1 2 3 4 5; do
    shot "$name"
    box=$(find_text "$name" "$word" --word --rect)
    if [ -n "$box" ] && [ "$(red_under "$name" "$box")" -gt 3 ]; then
      break
    fi
    /usr/bin/python3 "$FRAME_LOG_PY" settle "$(frame_log)" "$(log_size)" 0 || true
  done
  echo "$box"
}

# Right-clicks the word in the box, then clicks the menu row whose first word is ROW.
choose_in_menu() {
  local box=$1 row=$2 name=$3 left top right bottom at x y
  read -r left top right bottom <<<"$box"
  x=$(((left + right) / 2)) y=$(((top + bottom) / 2))
  xdotool mousemove --window "$wid" $x $y click 3
  settle
  shot_showing "$name" "$row"
  # The menu opens at the pointer.
  click_item "$name" "$row" --word --in $((x - 2)) $((y - 2)) $((x + 220)) $((y + 260)) || return 1
}

project_file() { ls "$1"/library/projects/*.json 2>/dev/null | head -1; }

"$DEV" gen-project --words 9000 --seed 11 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

data=$ROOT/data
start spelling "$data" '{"theme": "light", "uiLayout": "classical", "spellcheck": true, "spellingLanguage": "en-GB"}'
shot start
click_item start Import
shot imported
click_item imported Outliner --word --in 0 48 100000 100000
shot outline
# The second chapter row of the outline, right of the binder.
click_text outline CHAPTER --word --in 240 200 560 100000 --nth 2
shot chapter
person_reads chapter

# A new paragraph after the chapter's first: the misspelt words stand at its start, clear of the
# caret, which ends the paragraph.
# The first word drawn below the chapter's heading, right of the binder.
read -r _ _ _ heading <<<"$(find_text chapter CHAPTER --word --in 300 200 100000 100000 --rect)"
first=$(/usr/bin/python3 "$FRAME_LOG_PY" within "$OUT/chapter.json" 300 $((${heading:-0} + 10)) 100000 100000 | head -1)
click_text chapter "${first%% *}" --word --in 300 $((${heading:-0} + 10)) 100000 100000 || problem "chapter: no paragraph to click"
xdotool key --delay 120 End ctrl+End Return
settle
xdotool type --delay 80 "$MISSPELT we leave at dawn, said $ADDED to the others."
settle
xdotool mousemove --window "$wid" 1200 150
settle

box=$(shot_underlined typed "$MISSPELT")
if [ -z "$box" ]; then
  problem "typed: the word $MISSPELT was not read"
else
  red_under typed "$box" >"$OUT/typed.red"
  choose_in_menu "$box" "$CORRECTED" menu-spellings
fi
quiet
shot corrected
cp "$(project_file "$data")" "$OUT/saved.json"

box=$(shot_underlined before-add "$ADDED")
if [ -z "$box" ]; then
  problem "before-add: the word $ADDED was not read"
else
  red_under before-add "$box" >"$OUT/before-add.red"
  choose_in_menu "$box" Add menu-add
  xdotool mousemove --window "$wid" 1200 150
  settle
  shot added
  box=$(find_text added "$ADDED" --word --rect)
  [ -n "$box" ] && red_under added "$box" >"$OUT/added.red"
fi
cp "$data/dictionary.txt" "$OUT/dictionary.txt" 2>/dev/null
kill -TERM "$app"
wait "$app"
echo $? >"$OUT/spelling.rc"
