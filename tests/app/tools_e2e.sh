#!/usr/bin/env bash
# Uses the Tools panel of the real executable under a virtual display with synthetic input: imports
# a generated project, keeps a snapshot of its first document, searches for a word and opens a
# result, replaces the word in the whole project after reviewing it, restores the snapshot, then
# exports the project to DOCX and Markdown through the save dialog, saves a complete backup, reads
# it back with the developer command and imports it on the library page as a separate copy. The
# project file is copied after the replacement and after the restore; screenshots and the words
# they show go to $OUT. Run inside xvfb-run.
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
  click_word start Import
  shot imported
  local left
  left=$(panel_left)

  # A snapshot of the first document before anything changes.
  click_word imported Search 0 20
  shot_showing panel "Find & review" "Document snapshots"
  click_word panel snapshots "$left" 200
  scroll_panel 5
  shot_showing snapshots "Snapshot name"
  click_below snapshots name 26 "$left"
  type_text "Before"
  shot named
  # The button below the name field, not the hint that also starts with "Keep".
  local name_at
  name_at=$(word_at snapshots name "$left" 200)
  click_word named Keep "$left" "$((${name_at#* } + 20))" || return
  shot_showing kept "Snapshot saved"

  # The search field takes the keys once the tab opens.
  click_word kept Search 0 20
  click_word kept Search 0 20
  type_text "$WORD"
  shot_showing found "Go to source" "CHAPTER IX"
  person_reads found
  # The result in the second chapter, which is not the one on screen.
  local second
  second=$(word_at found IX "$left" 200)
  [ -n "$second" ] || { problem "found: no result in CHAPTER IX"; return; }
  click_word found Go "$left" "${second#* }" || return
  shot opened

  # The query stays in the panel; the replacement is reviewed, then applied.
  click_word opened Search 0 20
  scroll_panel 5
  shot_showing replace "Replacement text"
  click_below replace Replacement 26 "$left"
  type_text "$REPLACEMENT"
  shot typed
  click_word typed Review "$left" || return
  scroll_panel 5 40
  shot_showing review "Apply reviewed replacement"
  click_word review Apply "$left" || return
  # The screenshots are named apart from the project files kept as replaced.json and restored.json.
  shot replace-applied
  keep_project_file replaced

  # Back to the snapshot at the foot of the panel.
  scroll_panel 5 60
  shot_showing bottom "Saved snapshot"
  click_below bottom Saved 26 "$left" 200
  shot_showing versions "Before"
  click_word versions Before "$left" "$(($(word_at bottom Saved "$left" 200 | cut -d' ' -f2) + 40))" || return
  scroll_panel 5 60
  shot_showing chosen "Review snapshot restore"
  click_word chosen Review "$left" "$(($(word_at chosen Saved "$left" 200 | cut -d' ' -f2) + 20))" || return
  scroll_panel 5 60
  shot_showing confirm "Restore reviewed snapshot"
  click_word confirm reviewed "$left" "$(($(word_at confirm Saved "$left" 200 | cut -d' ' -f2) + 20))" || return
  shot restore-applied
  keep_project_file restored
}

# Chooses FORMAT's row in the format list, previews and saves; the saved file is moved to NAME.
export_as() {
  local format=$1 name=$2 left
  left=$(panel_left)
  scroll_panel 4 40
  shot "before-$name"
  click_below "before-$name" format 26 "$left"
  shot_showing "formats-$name" "$format"
  click_word "formats-$name" "$format" "$left" || return
  shot "format-$name"
  click_word "format-$name" Preview "$left" || return
  # The save button lies below the preview, past the foot of the panel.
  scroll_panel 5
  shot_showing "preview-$name" "Save previewed manuscript"
  click_word "preview-$name" previewed "$left" || return
  scroll_panel 5
  shot_showing "saved-$name" "Saved the previewed draft"
  mv "$ROOT/exported" "$OUT/$name" || problem "$name: nothing was saved"
}

# The backup is saved where the dialog answers, which is also what the library page's import reads.
backup_steps() {
  local left at
  left=$(panel_left)
  scroll_panel 4 60
  shot_showing backup-tab "Save complete project backup"
  at=$(text_at backup-tab "Save complete project backup" "$left" 0 100000 100000)
  [ -n "$at" ] || { problem "backup-tab: no backup button"; return; }
  click_at "$at"
  shot_showing backup-saved "Complete backup saved to $ROOT/exported"
  cp "$ROOT/exported" "$OUT/complete-backup.json" || { problem "backup: nothing was saved"; return; }
  "$DEV" backup-read "$ROOT/exported" >"$OUT/backup-read.txt" 2>&1 || problem "backup-read refused the saved backup"
  click_word backup-saved Settings 0 0 || return
  shot_showing backup-settings "Open projects"
  click_word backup-settings projects 0 "$(($(word_at backup-settings library | cut -d' ' -f2) - 10))" || return
  shot_showing backup-library "Import project as a separate copy"
  # The whole button text: the notice about the saved backup names the import too.
  at=$(text_at backup-library "Import project as a separate copy")
  [ -n "$at" ] || { problem "backup-library: no import button"; return; }
  click_at "$at"
  quiet
  shot backup-imported
  rm -rf "$OUT/backup-imported.projects"
  cp -r "$ROOT/data/library/projects" "$OUT/backup-imported.projects"
}

export_group() {
  DIALOG_ANSWER="$ROOT/exported" start export "$ROOT/data" '{"theme": "light", "uiLayout": "classical"}'
  shot reopened
  click_word reopened Export 0 20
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
