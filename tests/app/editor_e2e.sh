#!/usr/bin/env bash
# Writes in the real executable under a virtual display with synthetic input: imports a generated
# project, opens a chapter from the outline, clicks at the end of its first paragraph and types,
# makes a bold word, cuts and pastes a word, waits for the autosave and reads the project file on
# disk; then undoes the last edit. Screenshots and what tesseract reads go to $OUT. Run inside
# xvfb-run.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
export ASAN_OPTIONS=detect_leaks=0
export OMP_THREAD_LIMIT=1
problem() { echo "$1" >>"$OUT/problems"; }
frames() { grep -c "ui took" "$OUT/$run.err" 2>/dev/null; }

# Waits until the window has drawn no frame for half a second (at most six seconds).
settle() {
  local last now
  last=$(frames)
  for _ in $(seq 12); do
    sleep 0.5
    now=$(frames)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}

start() {
  run=$1
  local data=$2 settings=$3
  mkdir -p "$data"
  printf '%s' "$settings" >"$data/app-settings.json"
  MIREFOLD_DATA_DIR="$data" MIREFOLD_DEBUG=1 MIREFOLD_FILE_DIALOG_ANSWER="$ROOT/backup.json" "$APP" 2>"$OUT/$run.err" & app=$!
  for _ in $(seq 300); do grep -q "ui took" "$OUT/$run.err" 2>/dev/null && break; sleep 0.1; done
  wid=$(xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -1)
  [ -n "$wid" ] || problem "$run: no window"
  xdotool mousemove --window "$wid" 600 500
  settle
}

shot() {
  local name=$1 negate=()
  [ "${dark:-0}" = 1 ] && negate=(-negate)
  xwd -id "$wid" -silent | convert xwd:- "$OUT/$name.png"
  convert "$OUT/$name.png" -resize 200% -colorspace Gray "${negate[@]}" "$OUT/$name-large.png"
  tesseract "$OUT/$name-large.png" "$OUT/$name" txt tsv >/dev/null 2>&1 || problem "could not read $name"
}

# The centre (window points) of the first word WORD read in the screenshot NAME below MIN_Y, or of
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

hold() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  settle
}

project_file() { ls "$1"/library/projects/*.json 2>/dev/null | head -1; }

"$DEV" gen-project --words 3000 --seed 11 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"
