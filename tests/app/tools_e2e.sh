#!/usr/bin/env bash
# Uses the Tools panel of the real executable under a virtual display with synthetic input: imports
# a generated project, keeps a snapshot of its first document, searches for a word and opens a
# result, replaces the word in the whole project after reviewing it, restores the snapshot, then
# exports the project to DOCX and Markdown through the save dialog, saves a complete backup, reads
# it back with the developer command and imports it on the library page as a separate copy. The
# project file is copied after the replacement and after the restore; screenshots and the words
# they show go to $OUT. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
WORD=$5
REPLACEMENT=$6
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
source "$(dirname "${BASH_SOURCE[0]}")/tools_driver.sh"

project_file() { ls "$ROOT"/data/library/projects/*.json 2>/dev/null | head -1; }

# The autosave runs a moment after the last change, and the window is quiet once it has.
keep_project_file() {
  quiet
  cp "$(project_file)" "$OUT/$1.json"
}

"$DEV" gen-project --words 9000 --seed 11 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

search_group() {
  start tools "$ROOT/data" '{"theme": "light", "uiLayout": "classical"}'
  shot start
  click_item start Import
  shot imported
  local left
  left=$(panel_left)

  # A snapshot of the first document before anything changes.
  click_text imported Search --in 0 20 100000 100000
  shot_showing panel "Find & review" "Document snapshots"
  click_text panel snapshots --in "$left" 200 100000 100000
  scroll_panel 5
  shot_showing snapshots "Snapshot name"
  click_item snapshots name --below --in "$left" 0 100000 100000
  type_text "Before"
  shot named
  # The button below the name field, not the hint that also starts with "Keep".
  local name_y
  name_y=$(find_text snapshots name --in "$left" 200 100000 100000 | cut -d' ' -f2)
  click_text named Keep --in "$left" "$((name_y + 20))" 100000 100000 || return
  shot_showing kept "Snapshot saved"

  # The search field takes the keys once the tab opens.
  click_text kept Search --in 0 20 100000 100000
  click_text kept Search --in 0 20 100000 100000
  type_text "$WORD"
  shot_showing found "Go to source" "CHAPTER IX"
  person_reads found
  # The result in the second chapter, which is not the one on screen.
  local second
  second=$(find_text found IX --in "$left" 200 100000 100000 | cut -d' ' -f2)
  [ -n "$second" ] || { problem "found: no result in CHAPTER IX"; return; }
  click_item found Go --in "$left" "$second" 100000 100000 || return
  shot opened

  # The query stays in the panel; the replacement is reviewed, then applied.
  click_text opened Search --in 0 20 100000 100000
  scroll_panel 5
  shot_showing replace "Replacement text"
  click_item replace Replacement --below --in "$left" 0 100000 100000
  type_text "$REPLACEMENT"
  shot typed
  click_text typed Review --in "$left" 0 100000 100000 || return
  scroll_panel 5 40
  shot_showing review "Apply reviewed replacement"
  click_text review Apply --in "$left" 0 100000 100000 || return
  # The screenshots are named apart from the project files kept as replaced.json and restored.json.
  shot replace-applied
  keep_project_file replaced

  # Back to the snapshot at the foot of the panel.
  scroll_panel 5 60
  shot_showing bottom "Saved snapshot"
  click_item bottom Saved --below --in "$left" 200 100000 100000
  shot_showing versions "Before"
  click_text versions Before --in "$left" "$(($(find_text bottom Saved --in "$left" 200 100000 100000 | cut -d' ' -f2) + 40))" 100000 100000 || return
  scroll_panel 5 60
  shot_showing chosen "Review snapshot restore"
  click_text chosen Review --in "$left" "$(($(find_text chosen Saved --in "$left" 200 100000 100000 | cut -d' ' -f2) + 20))" 100000 100000 || return
  scroll_panel 5 60
  shot_showing confirm "Restore reviewed snapshot"
  click_text confirm reviewed --in "$left" "$(($(find_text confirm Saved --in "$left" 200 100000 100000 | cut -d' ' -f2) + 20))" 100000 100000 || return
  shot restore-applied
  keep_project_file restored
}

# Chooses FORMAT's row in the format list, previews and saves; the saved file is moved to NAME.
export_as() {
  local format=$1 name=$2 left
  left=$(panel_left)
  scroll_panel 4 40
  shot "before-$name"
  click_item "before-$name" format --below --in "$left" 0 100000 100000
  shot_showing "formats-$name" "$format"
  click_text "formats-$name" "$format" --in "$left" 0 100000 100000 || return
  shot "format-$name"
  click_text "format-$name" Preview --in "$left" 0 100000 100000 || return
  # The save button lies below the preview, past the foot of the panel.
  scroll_panel 5
  shot_showing "preview-$name" "Save previewed manuscript"
  click_text "preview-$name" previewed --in "$left" 0 100000 100000 || return
  scroll_panel 5
  shot_showing "saved-$name" "Saved the previewed draft"
  mv "$ROOT/exported" "$OUT/$name" || problem "$name: nothing was saved"
}

# The backup is saved where the dialog answers, which is also what the library page's import reads.
backup_steps() {
  local left
  left=$(panel_left)
  scroll_panel 4 60
  shot_showing backup-tab "Save complete project backup"
  click_item backup-tab "Save complete project backup" --text --in "$left" 0 100000 100000 || return
  shot_showing backup-saved "Complete backup saved to $ROOT/exported"
  cp "$ROOT/exported" "$OUT/complete-backup.json" || { problem "backup: nothing was saved"; return; }
  "$DEV" backup-read "$ROOT/exported" >"$OUT/backup-read.txt" 2>&1 || problem "backup-read refused the saved backup"
  click_text backup-saved Settings || return
  shot_showing backup-settings "Open projects"
  click_text backup-settings projects --in 0 "$(($(find_text backup-settings library | cut -d' ' -f2) - 10))" 100000 100000 || return
  shot_showing backup-library "Import project as a separate copy"
  # The whole button text: the notice about the saved backup names the import too.
  click_item backup-library "Import project as a separate copy" --text || return
  quiet
  shot backup-imported
  rm -rf "$OUT/backup-imported.projects"
  cp -r "$ROOT/data/library/projects" "$OUT/backup-imported.projects"
}

export_group() {
  DIALOG_ANSWER="$ROOT/exported" start export "$ROOT/data" '{"theme": "light", "uiLayout": "classical"}'
  shot reopened
  click_text reopened Export --in 0 20 100000 100000
  export_as Word export.docx
  export_as Markdown export.md
  backup_steps
}

# A group can stop early with its problem written down; the window is closed in any case.
stop() {
  kill -TERM "$app"
  wait "$app"
  echo $? >"$OUT/$1.rc"
}

search_group
stop tools
export_group
stop export
