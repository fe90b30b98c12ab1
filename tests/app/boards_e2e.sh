#!/usr/bin/env bash
# Drives the planning space of the real executable under a virtual display with synthetic input:
# a board folder and a board inside it are made and renamed in the library, three cards are added
# and titled, two are connected, one is dragged, one resized, one copied and pasted, the view is
# zoomed, fitted and panned in pan mode, the board is deleted and the deletion undone, and the board
# and a new card are titled in Arabic and Japanese and the new card sought in the chooser. After
# each step the project file on disk is summarised into $OUT/disk-STEP.txt; screenshots and the
# words they show go to $OUT. Run on a virtual display.
set -u
APP=$1
ROOT=$2
OUT=$3
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
# Every frame the runs draw is compared with the same frame drawn whole.
export MIREFOLD_CHECK_KEPT_FRAME=1

# A press, a movement in steps and a release, as a hand drags; each step waits for a frame that
# saw it.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4
  press_at "$x" "$y" down
  for i in 1 2 3 4 5 6 7 8; do
    drag_to $((x + dx * i / 8)) $((y + dy * i / 8)) down
  done
  press_at $((x + dx)) $((y + dy)) up
  settle
}

project_file() { ls "$DATA"/library/projects/*.json 2>/dev/null | head -1; }

# One line per board (its title, folder path) and per card (board, title, x, y, w, h) and the
# number of connections, from the project file as saved.
disk() {
  quiet
  /usr/bin/python3 - "$(project_file)" >"$OUT/disk-$1.txt" <<'PY'
import json, sys
project = json.load(open(sys.argv[1]))["project"]
def walk(node, path):
    for child in node.get("children", []):
        if child.get("type") == "board":
            print("ref", "/".join(path), child["wbId"])
        else:
            print("folder", "/".join(path + [child["title"]]))
            walk(child, path + [child["title"]])
walk(project["wbFolderTree"], [])
for board in project["whiteboards"]:
    print("board", board["id"], board["title"], "edges", len(board["edges"]))
    for card in board["nodes"]:
        print("card", board["title"], card["title"], card["x"], card["y"], card["w"], card["h"])
PY
}

DATA="$ROOT/data"
mkdir -p "$DATA"
printf '%s' '{"theme": "light", "uiLayout": "classical"}' >"$DATA/app-settings.json"
launch boards MIREFOLD_DATA_DIR="$DATA"
await_window
[ -n "$wid" ] || exit 0
xdotool windowsize "$wid" 1400 900
settle

shot projects
click_text projects "Give" || xdotool mousemove --window "$wid" 500 300 click 1
xdotool type --delay 20 "Marsh Plans"
hold Return
shot writing
click_text writing "Boards" --in 0 0 100000 48
xdotool mousemove --window "$wid" 700 600
settle
shot empty

# The library's header: "Boards" with its count, then the buttons from the panel's right edge
# (collapse, new folder, new board); the new folder button shows a folder.
header=$(find_text empty "Boards" --in 0 60 100000 300 --rect) || problem "no library header"
read -r _ header_top _ header_bottom <<<"$header"
click_item empty folder --icon --in 0 "${header_top:-60}" 200 "${header_bottom:-300}"
await_field
xdotool type --delay 20 "Act One"
hold Return
disk folder
shot folder

# The folder's row: "New board inside" from its menu, then the new board's title typed over.
CLICK_BUTTON=3 click_text folder "Act" --in 0 100 100000 400 --leftmost
shot folder-menu
click_text folder-menu "inside" --in 0 100 100000 600 --leftmost
await_field
xdotool type --delay 20 "Cast"
hold Return
disk board
xdotool mousemove --window "$wid" 900 500
settle
shot board

# The card's x, y, w and h as the last summary of the disk holds them.
card_box() { awk -v t="$2" '$1 == "card" && $3 == t { print $4, $5, $6, $7; exit }' "$OUT/disk-$1.txt"; }
# The canvas starts below the 38-point header, right of the 200-point library; a fresh view has its
# board origin 30 points in, at zoom 1.
CANVAS_X=230
CANVAS_Y=$((100 + 38 + 30))

# Three cards from the background menu, each titled as soon as it shows.
n=0
for title in Hero Villain Harbour; do
  n=$((n + 1))
  xdotool mousemove --window "$wid" $((380 + 300 * (n - 1))) $((260 + 40 * (n - 1))) click 3
  settle
  shot "menu-$n"
  click_text "menu-$n" "here" --in 300 100 100000 900 --leftmost
  await_field
  xdotool type --delay 30 "$title"
  settle
done
xdotool mousemove --window "$wid" 700 820 click 1
settle
disk cards
shot cards

# Hero's editor: connect it to Villain.
read -r x y w h <<<"$(card_box cards Hero)"
x=${x%.*} y=${y%.*} w=${w%.*}
xdotool mousemove --window "$wid" $((CANVAS_X + x + w / 2)) $((CANVAS_Y + y + 12)) click 3
settle
shot editor
click_text editor "Choose" --in 0 100 100000 900 --leftmost
shot chooser
# The list and the button lie right of where the editor showed its chooser.
choose_x=$(find_text editor Choose --in 0 100 100000 900 --leftmost | cut -d' ' -f1)
click_text chooser "Villain" --in "${choose_x:-0}" 100 100000 900 --leftmost
shot chosen
click_text chosen "Connect" --in "${choose_x:-0}" 100 100000 900 --leftmost
hold Escape
disk connected
shot connected

# Harbour dragged by its kind band, then resized by its handle.
read -r x y w h <<<"$(card_box connected Harbour)"
[ -n "${h:-}" ] || problem "no Harbour card on disk"
x=${x%.*} y=${y%.*} w=${w%.*} h=${h%.*}
drag $((CANVAS_X + x + w / 2)) $((CANVAS_Y + y + 12)) 120 -60
disk dragged
shot dragged
read -r x y w h <<<"$(card_box dragged Harbour)"
x=${x%.*} y=${y%.*} w=${w%.*} h=${h%.*}
drag $((CANVAS_X + x + w - 16)) $((CANVAS_Y + y + h - 16)) 60 40
disk resized
shot resized

# Hero dragged by its band to 60 points left of Villain, level with it: still selected, it shows
# its title field, which would lie over Villain's title. Cards stack in board order, each card's
# fields right above that card, so Villain, the later card, covers Hero's field, and a person
# still reads Villain's title where it stands.
read -r x y w h <<<"$(card_box resized Hero)"
read -r vx vy vw vh <<<"$(card_box resized Villain)"
x=${x%.*} y=${y%.*} w=${w%.*} vx=${vx%.*} vy=${vy%.*}
drag $((CANVAS_X + x + w / 2)) $((CANVAS_Y + y + 12)) $((vx - 60 - x)) $((vy - y))
disk stacked
shot stacked
title_left=$((CANVAS_X + vx + 4)) title_top=$((CANVAS_Y + vy + 40))
convert "$OUT/stacked.png" -crop "120x32+$title_left+$title_top" +repage -resize 300% -colorspace Gray "$OUT/stacked-title.png"
tesseract "$OUT/stacked-title.png" "$OUT/stacked-title" --psm 7 >/dev/null 2>&1 || problem "could not read the stacked cards"
grep -qi "villain" "$OUT/stacked-title.txt" ||
  problem "stacked: Villain's title is hidden under the moved card ($(tr '\n' ' ' <"$OUT/stacked-title.txt"))"

# Villain selected with a click on its band, copied and pasted.
read -r x y w h <<<"$(card_box stacked Villain)"
x=${x%.*} y=${y%.*} w=${w%.*}
xdotool mousemove --window "$wid" $((CANVAS_X + x + w / 2)) $((CANVAS_Y + y + 12)) click 1
settle
hold ctrl+c
hold ctrl+v
disk pasted
shot pasted

# The board's toolbar, along the top of the canvas: zoom in (a plus), then fit.
click_item pasted plus --icon --in 200 105 100000 133
xdotool mousemove --window "$wid" 700 840
settle
shot zoomed
person_reads zoomed
# The zoom label: what the window drew in the 36 points left of the zoom-in button.
read -r zoom_in _ <<<"$(find_item zoomed plus --icon --in 200 105 100000 133 --rect)"
zoom_left=$((${zoom_in:-0} - 1 - 36))
/usr/bin/python3 "$FRAME_LOG_PY" within "$OUT/zoomed.json" "$zoom_left" 105 $((zoom_left + 36)) 133 >"$OUT/zoom-label.txt"
click_item zoomed fit --icon --in 200 105 100000 133
xdotool mousemove --window "$wid" 700 840
settle
shot fitted

# Pan mode: with the hand tool on, the pointer over the surface is the open hand, and the closed
# hand while the surface is dragged; both are pictures the window makes itself, which the frame log
# names with whether they could be made. The hand tool is turned off again after.
cursor_in() {
  /usr/bin/python3 -c 'import json, sys; c = json.load(open(sys.argv[1])).get("cursor") or {}; sys.exit(0 if c.get("name") == sys.argv[2] and c.get("made") else 1)' \
    "$OUT/$1.json" "$2"
}
click_item fitted hand --icon --in 200 105 100000 133
xdotool mousemove --window "$wid" 700 600
settle
shot pan-mode
cursor_in pan-mode open-hand || problem "pan mode: the pointer over the surface is not the open hand"
press_at 700 600 down
drag_to 740 630 down
/usr/bin/python3 "$FRAME_LOG_PY" write "$(frame_log)" "$OUT/panning"
cursor_in panning closed-hand || problem "pan mode: the pointer is not the closed hand while the surface is dragged"
press_at 740 630 up
settle
click_item pan-mode hand --icon --in 200 105 100000 133
xdotool mousemove --window "$wid" 700 840
settle

# The board deleted from its row's menu, and the deletion undone.
CLICK_BUTTON=3 click_text fitted "Cast" --in 0 100 100000 400 --leftmost
shot board-menu
click_text board-menu "Delete" --in 60 100 100000 600 --leftmost
disk deleted
shot deleted
xdotool mousemove --window "$wid" 700 600
hold ctrl+z
disk undone
shot undone

# A board and a card titled in Arabic and in Japanese, pasted into their fields: the board renamed
# from its row's menu, the card added from the background menu below the others. Hero's chooser of
# cards to connect to then lists the new card. Each shot where a title shows notes, for every
# text holding it, how many of its characters were drawn as the missing glyph (SHOT, TITLE and the
# most of any such text, or "absent" when none held it) in missing-glyphs.txt; a box after the
# title keeps to the texts inside it.
ARABIC='خريطة الرحلة'
HAN='塩の道 第一章'
rm -f "$OUT/missing-glyphs.txt"
CLICK_BUTTON=3 click_text undone "Cast" --in 0 100 100000 400 --leftmost
shot rename-menu
click_text rename-menu "Rename" --in 60 100 100000 600 --leftmost
paste_title "$ARABIC"
disk board-script
xdotool mousemove --window "$wid" 300 860 click 3
settle
shot card-menu
click_text card-menu "here" --in 200 100 100000 900 --leftmost
paste_title "$HAN"
xdotool mousemove --window "$wid" 700 870 click 1
disk card-script
# Fitted again, the view shows the new card too.
shot card-added
click_item card-added fit --icon --in 200 105 100000 133
xdotool mousemove --window "$wid" 700 870
settle
shot_showing scripts 塩の道
drawn_whole scripts "$ARABIC"
# A card's title wraps on its card, a word to a row.
drawn_whole scripts 塩の道
CLICK_BUTTON=3 click_text scripts Hero --in 230 100 100000 900 --leftmost
shot hero-editor
click_text hero-editor "Choose" --in 0 100 100000 900 --leftmost
shot_showing card-chooser 塩の道
drawn_whole card-chooser "$HAN"
hold Escape

kill -TERM "$app"
wait "$app"
exit 0
