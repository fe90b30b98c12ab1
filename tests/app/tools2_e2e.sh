#!/usr/bin/env bash
# Uses the Tools panel's details, connections, progress and recovery tabs of the real executable
# under a virtual display with synthetic input: imports a small generated project, sets a daily
# goal, types words into the open chapter and reads the day's figure after the save, links two
# documents, attaches a note to a passage, keeps a recovery copy, restores it as a new project and
# finds both projects on the library page.
# The project, settings and library files are copied after each step; screenshots and the words they
# show go to $OUT. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
WORDS=$5
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
source "$(dirname "${BASH_SOURCE[0]}")/tools_driver.sh"

LIBRARY="$ROOT/data/library"

# The height (window points) of the first text or word TEXT of the screenshot NAME at or right of
# MIN_X (and below MIN_Y when given).
y_of() { find_text "$1" "$2" --in "${3:-0}" "${4:-0}" 100000 100000 | cut -d' ' -f2; }

# The command bar's tab buttons lie between the title bar and this height; the Tools panel's own
# headings below it repeat some of their words.
BAR=100

# The autosave runs a moment after the last change; then the project file (the newest one when the
# library holds two), settings.json, the list of project files and the recovery folder are kept
# as NAME.*, once the window is quiet.
keep_files() {
  quiet
  cp "$(ls -t "$LIBRARY"/projects/*.json | head -1)" "$OUT/$1.project.json"
  cp "$LIBRARY/settings.json" "$OUT/$1.settings.json" 2>/dev/null || problem "$1: no settings.json"
  ls "$LIBRARY"/projects/ >"$OUT/$1.projects"
  rm -rf "$OUT/$1.recovery"
  cp -r "$LIBRARY/recovery" "$OUT/$1.recovery" 2>/dev/null || mkdir -p "$OUT/$1.recovery"
}

"$DEV" gen-project --words "$WORDS" --seed 5 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
# The generated project comes with links of its own; the one made here is to be the only one.
/usr/bin/python3 -c 'import json, sys
project = json.load(open(sys.argv[1]))
project["links"] = []
json.dump(project, open(sys.argv[1], "w"))' "$ROOT/generated.json" || problem "could not empty the generated links"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

progress_steps() {
  local left
  left=$(panel_left)
  click_text imported Progress --in 0 20 100000 $BAR || return
  shot_showing goal "Daily word goal"
  person_reads goal
  # "word" stands alone only in the field's label.
  click_item goal word --below --in "$left" 0 100000 100000 || return
  # The field's own text is taken away key by key.
  press End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  type_text "40"
  click_text goal Save --in "$left" "$(y_of goal word "$left")" 100000 100000 || return
  shot_showing saved "Daily goal saved"
  keep_files goal

  # The panel closes and the words go into the open chapter's text: a word of its body, below the
  # folder's name, the title field and the heading above the first paragraph.
  click_text saved Progress --in 0 20 100000 $BAR
  shot chapter
  local text
  text=$(/usr/bin/python3 "$FRAME_LOG_PY" within "$OUT/chapter.json" 400 470 100000 100000 | tr ' ' '\n' | awk 'length($0) > 3 { print; exit }')
  [ -n "$text" ] || { problem "chapter: no text to click"; return; }
  click_text chapter "$text" --word --case --in 400 470 100000 100000 || return
  press ctrl+End
  type_text " heron heron heron heron heron heron heron heron heron heron heron heron"
  keep_files typed
  shot typed
  click_text typed Progress --in 0 20 100000 $BAR || return
  shot_showing figures "+12" "28 net words"
}

links_steps() {
  local left label
  left=$(panel_left)
  click_text figures Links --in 0 20 100000 $BAR || return
  shot_showing links "Relationship source"
  click_item links source --below --in "$left" 0 100000 100000 || return
  shot_showing sources "Choose writing or an idea"
  click_text sources Document --in "$left" "$(($(y_of sources source "$left") + 40))" 100000 100000 || return
  shot_showing source "Relationship target"
  click_item source target --below --in "$left" 0 100000 100000 || return
  shot_showing targets "Choose related material"
  # The first document below the target's own label is the second one of the manuscript, past
  # the passages of the first: the list is turned until it shows.
  local below at
  below=$(($(y_of targets target "$left") + 40))
  for turn in 1 2 3 4 5; do
    xdotool mousemove --window "$wid" $((left + 180)) $((below + 120))
    xdotool click 5 click 5
    settle
    shot "targets-$turn"
    at=$(find_text "targets-$turn" Document --in "$left" "$below" 100000 100000)
    [ -n "$at" ] && break
  done
  [ -n "$at" ] || { problem "targets: no second document in the list"; return; }
  click_at "$at"
  shot_showing target "Relationship label"
  click_item target label --below --in "$left" 0 100000 100000 || return
  type_text "echoes"
  click_text target Add --in "$left" 0 100000 100000 || return
  shot_showing linked "Remove"
  keep_files linked
}

notes_steps() {
  local left
  left=$(panel_left)
  click_text linked Notes --in 0 20 100000 $BAR || return
  scroll_panel 5 10
  shot_showing notes "New note body"
  click_item notes body --below --in "$left" 0 100000 100000 || return
  type_text "Tide tables, 1888"
  shot_showing body "Attach note"
  click_text body Attach --in "$left" 0 100000 100000 || return
  shot_showing attached "footnote 1"
  keep_files attached
}

recovery_steps() {
  local left
  left=$(panel_left)
  click_text attached Export --in 0 20 100000 $BAR || return
  scroll_panel 5 40
  shot_showing recovery "Keep recovery copy"
  # "copy" alone is only the button's last word while no copy is listed.
  click_item recovery copy --in "$left" 0 100000 100000 || return
  scroll_panel 5 40
  shot_showing kept "Kept before a revision"
  keep_files kept
  click_text kept Restore --in "$left" "$(y_of kept Kept "$left")" 100000 100000 || return
  shot_showing restored "Imported as a separate project"
  keep_files restored

  # The library page lists the open copy and the project it came from.
  click_text restored Settings || return
  shot_showing settings "Open projects"
  # The button's "projects", beside the line "Project library" and below the section heading.
  click_text settings projects --in 0 "$(($(y_of settings library) - 10))" 100000 100000 || return
  shot_showing library "Currently open" "Saved locally"
}

stop() {
  kill -TERM "$app"
  wait "$app"
  echo $? >"$OUT/$1.rc"
}

start tools2 "$ROOT/data" '{"theme": "light", "uiLayout": "classical"}'
shot start
click_item start Import
shot imported
progress_steps
links_steps
notes_steps
recovery_steps
stop tools2
