#!/usr/bin/env bash
# Drives the research window's question form in the real executable under a virtual display, in
# both palettes, on the small continuity project (meaning search off): a question with a quoted
# phrase is typed and asked with Enter and answered by the word search with its hit; a request to
# rewrite prose is refused; "Save source for review" beside the hit writes one pending review of
# that passage to the memory file, and the button then reads "Source saved for review". In the light
# palette three more questions follow in a row, each typed right after the answer before it and
# asked with the Ask button; the last, a writing request, is refused. Screenshots and the words they
# show go to $OUT. Run on a virtual display.
set -u
APP=$1
ROOT=$2
OUT=$3
FIXTURE=$4
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

ID=proj-anna

memory_file() { find "$DATA" -path "*/research/$ID.json" 2>/dev/null | head -1; }

# Turns the wheel over the window's column COUNT times, down for button 5, up for 4.
wheel() { wheel_at 660 520 "$1" "$2"; }

# Back at the form, the field is clicked once; then each question is typed and asked with the Ask
# button, whose click takes the keys from the field. The newest exchange, under the form, must be
# headed by the question just asked.
questions_in_a_row() {
  wheel 4 10
  shot_showing rows-form "Explore your project"
  local ask_at n=0 question
  ask_at=$(find_item rows-form Ask) || { problem "rows-form: no Ask button"; return; }
  click_text rows-form Explore
  for question in 'Count "Anna"' "How many words are in Chapter One?" "Write the next paragraph for me"; do
    n=$((n + 1))
    xdotool type --delay 20 "$question"
    settle
    click_at "$ask_at"
    shot "row-$n"
    find_text "row-$n" "$question" >/dev/null || problem "row-$n: no exchange headed $question"
    shows_all "row-$n" "Selected analysis" && problem "row-$n: an empty question was asked"
  done
  shows_all row-3 "This sandbox does not write or rewrite prose" || problem "row-3: the writing request is not refused"
}

for palette in light dark; do
  dark=0
  [ "$palette" = dark ] && dark=1
  DATA=$ROOT/$palette
  library_with_project "$DATA" "$ID" "$FIXTURE"
  settings="{\"theme\": \"$palette\", \"uiLayout\": \"classical\", \"researchHelper\": true}"

  start "run-$palette" "$DATA" "$settings"
  nudge
  shot_showing "workspace-$palette" "Research"
  click_text "workspace-$palette" Research
  shot_showing "form-$palette" "Explore your project" "Scope and analysis"
  click_text "form-$palette" Explore
  ask 'Where is "the inn" mentioned?'
  shot_showing "search-$palette" "matched." "MANUSCRIPT PASSAGE" "The inn was quiet."
  [ "$palette" = light ] && person_reads "search-$palette"
  # The question field keeps the focus after asking.
  ask "Rewrite this scene about the storm"
  shot_showing "refusal-$palette" "This sandbox does not write or rewrite prose"
  # The refusal is on top; the search answer's review button is found further down.
  click_text "refusal-$palette" Save
  file=$(memory_file)
  if [ -z "$file" ]; then
    problem "$palette: no memory file"
  else
    cp "$file" "$OUT/memory-$palette.json"
    [ "$(grep -o '"ref":"block:b2"' "$file" | wc -l)" = 1 ] && grep -q '"decision":"pending"' "$file" \
      || problem "$palette: the memory file does not hold one pending review of block:b2"
    digest=$(printf '%s' "The inn was quiet." | sha256sum | cut -d' ' -f1)
    grep -q "$digest" "$file" || problem "$palette: the review does not hold the passage's digest"
  fi
  nudge
  shot_showing "saved-$palette" "Source saved for review"
  # The memory card lists the saved source to review.
  click_text "saved-$palette" names
  wheel 5 10
  shot_showing "memory-$palette" "SOURCE REVIEWS" "To review"
  [ "$palette" = light ] && questions_in_a_row
  stop_app
done
