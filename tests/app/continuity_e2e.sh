#!/usr/bin/env bash
# Drives the research window's quiet continuity checks in the real executable under a virtual
# display, in both palettes, on a small project that holds one finding ("Death dated before birth
# for Anna"): the checks are turned on in the window, the finding's card appears after the pause,
# the Research button counts it, dismissing it writes the decision, and after a restart the card
# shows the decision again with the memory file unchanged byte for byte. An evidence button opens
# its chapter. Last, the same dates told in two chapters beside a board whose one card is a note
# titled "Anna" still give the finding. Screenshots and the words they show go to $OUT. Run on a
# virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

ID=proj-anna
FINGERPRINT=74db842dce658570578436bb0df35142c2b1460a654e40b65315dbcbe1cca462

# Rests the pointer on the first word WORD of the screenshot NAME; a second small move draws the
# frame in which the hover text, placed in the frame before, shows.
hover_word() {
  local at
  at=$(find_text "$1" "$2" --word --case) || { problem "$1: no word $2 to hover"; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at
  settle
  xdotool mousemove_relative 1 0
  settle
}

# Scrolls the research window's column by N notches of the wheel, down or up.
scroll_down() { wheel_at 660 520 "${2:-5}" "$1"; }
scroll_up() { scroll_down "$1" 4; }

memory_file() { find "$DATA" -path "*research*" -name "$ID.json" 2>/dev/null | head -1; }

# The pause before a check, the check itself and the frame that shows it: waits for the window to
# rest on a frame that shows the result (a minute at most), then screenshots it as NAME.
await_check() {
  /usr/bin/python3 "$FRAME_LOG_PY" showing "$(frame_log)" 60 "Review available" || problem "$1: no result shown"
  shot "$1"
}

for palette in light dark; do
  dark=0
  [ "$palette" = dark ] && dark=1
  DATA=$ROOT/$palette
  library_with_project "$DATA" "$ID" "$FIXTURE"
  settings="{\"theme\": \"$palette\", \"uiLayout\": \"classical\", \"researchHelper\": true}"

  start "first-$palette" "$DATA" "$settings"
  nudge
  shot_showing "workspace-$palette" "Research"
  click_text "workspace-$palette" Research
  shot_showing "research-$palette" "Quiet continuity checks"
  # Only the words either side of the title's middle dot are compared.
  grep -q -i "Quiet continuity checks.\{1,4\}Off" "$OUT/research-$palette.txt" \
    || problem "$palette: the card title does not read Quiet continuity checks · Off"
  click_text "research-$palette" Quiet
  shot_showing "checks-off-$palette" "Enable quiet checks for this project"
  click_text "checks-off-$palette" Enable
  file=$(memory_file)
  [ -n "$file" ] && grep -q '"enabled":true' "$file" || problem "$palette: the memory file does not have enabled true"
  await_check "card-$palette"
  scroll_down 3
  shot_showing "card-$palette" "Review available" "Death dated before birth for Anna" "Anna died in 1849"
  [ "$palette" = light ] && person_reads "card-$palette"
  # With the window open on a current result, the window rests until input comes.
  rests_for_5s "$palette"
  hold Escape
  # The Research button stays where the first screenshot showed it.
  shot "closed-$palette"
  hover_word "workspace-$palette" Research
  shot_showing "pending-$palette" "1 possible continuity item to review"
  click_text "workspace-$palette" Research
  scroll_down 8
  shot_showing "reopened-$palette" "Dismiss continuity item"
  click_text "reopened-$palette" Dismiss
  grep -q "\"fingerprint\":\"$FINGERPRINT\"" "$file" && grep -q '"decision":"dismissed"' "$file" \
    || problem "$palette: the dismissal is not in the memory file"
  [ "$(grep -o '"fingerprint"' "$file" | wc -l)" = 1 ] || problem "$palette: the memory file holds other than one decision"
  # The column's end, where the buttons stood, lies below the card's top, which says it is dismissed.
  scroll_up 2
  shot_showing "dismissed-$palette" "Dismissed by you" "Dismiss continuity item"
  hold Escape
  hover_word "workspace-$palette" Research
  shot_showing "none-pending-$palette" "Read-only continuity research"
  cp "$file" "$OUT/memory-$palette.json"
  stop_app

  start "second-$palette" "$DATA" "$settings"
  nudge
  shot_showing "restarted-$palette" "Research"
  click_text "restarted-$palette" Research
  shot_showing "research-again-$palette" "Quiet continuity checks"
  click_text "research-again-$palette" Quiet
  await_check "dismissed-again-$palette"
  scroll_down 3
  shot_showing "dismissed-again-$palette" "Dismissed by you" "Death dated before birth for Anna" "Anna died in 1849"
  cmp -s "$file" "$OUT/memory-$palette.json" || problem "$palette: the memory file changed across the restart"
  # The evidence's location button names the chapter; it opens it in the writing space.
  y=$(find_text "dismissed-again-$palette" Dismissed --word --case | cut -d' ' -f2)
  click_item "dismissed-again-$palette" One --in 0 "${y:-0}" 100000 100000
  # The view state is written once the window has nothing more to do.
  quiet
  shot "opened-$palette"
  grep -rl --include=*.json '"ch1"' "$DATA/library" | grep -v -e /projects/ -e /research/ | grep -q . \
    || problem "$palette: no view state lists the chapter's tab"
  # After the restart, too, the Research button counts nothing to review.
  hover_word "restarted-$palette" Research
  shot_showing "none-pending-again-$palette" "Read-only continuity research"
  stop_app
done

# A note card named like the person is no character card, yet her dates are still compared.
DATA=$ROOT/note-card
/usr/bin/python3 -c 'import json, sys
project = json.load(open(sys.argv[1]))
chapter = project["tree"]["children"][0]
chapter["blocks"][0]["html"] = "Anna was born on 1850-03-02."
second = json.loads(json.dumps(chapter))
second.update(id="ch2", title="Chapter Two", blocks=[chapter["blocks"].pop()])
project["tree"]["children"].append(second)
project["whiteboards"][0]["nodes"][0]["type"] = "note"
json.dump(project, open(sys.argv[2], "w"))' "$FIXTURE" "$ROOT/note-card.json" || problem "could not write the note card project"
library_with_project "$DATA" "$ID" "$ROOT/note-card.json"
start note-card "$DATA" '{"theme": "light", "uiLayout": "classical", "researchHelper": true}'
nudge
shot_showing note-workspace "Research"
click_text note-workspace Research
shot_showing note-research "Quiet continuity checks"
click_text note-research Quiet
shot_showing note-checks-off "Enable quiet checks for this project"
click_text note-checks-off Enable
await_check note-card
scroll_down 3
shot_showing note-card "Review available" "Death dated before birth for Anna" "Anna died in 1849"
stop_app
