#!/usr/bin/env bash
# Drives the research window with meaning search on in the real executable under a virtual display,
# in both palettes, on the four-passage meaning project with the tiny embedder as the development
# copy of the passage finder, run by the real ONNX Runtime library: once the worker has read the
# project and the window has come to rest, a question about where something is mentioned is ranked
# by meaning, its first source chips in the order `mirefold-dev research` prints for it; the same
# question with a quoted phrase goes to the word search; a rewrite request is refused; and one
# question for each other answer the project can give. Each newest answer's words are also taken
# alone, as NAME-newest.txt. Screenshots and the words they show go to $OUT. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
MODELS=$6
ORT=$7
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

ID=proj-meaning
MEANING_QUESTION="Where are blue eyes mentioned?"
QUOTED_QUESTION='Where are "blue eyes" mentioned?'
# One question for each other kind of answer, by the name of its screenshot.
OTHER_MODES=(help lexical graph context thesaurus)
declare -A QUESTIONS=(
  [help]='What about "Anna"?'
  [lexical]='How many times is "blue" used?'
  [graph]='Which characters are on page 1?'
  [context]='Show the context on page 1'
  [thesaurus]='Synonyms for "quiet"'
)
# The start of each one's explanation, which shows that its answer is on screen.
declare -A EXPLANATIONS=(
  [help]='Try: where is'
  [lexical]='Counts use literal whole words'
  [graph]='These are recorded links'
  [context]='These are exact source excerpts'
  [thesaurus]='Bundled English alternatives'
)

# The development copy of the passage finder: the tiny embedder with its tokenizer and settings,
# and a manifest of the three files for the development command.
FINDER=$ROOT/finder
mkdir -p "$FINDER"
cp "$MODELS/embedder.onnx" "$FINDER/model.fp16-weights.onnx"
cp "$MODELS/pack_tokenizer.json" "$FINDER/tokenizer.json"
cp "$MODELS/../meaning/passage.json" "$FINDER/passage.json"
/usr/bin/python3 - "$FINDER" >"$ROOT/manifest.json" <<'EOF'
import hashlib, json, os, sys
folder = sys.argv[1]
files = []
for name in ("tokenizer.json", "model.fp16-weights.onnx", "passage.json"):
    data = open(os.path.join(folder, name), "rb").read()
    files.append({"name": name, "digest": hashlib.sha256(data).hexdigest(), "size": len(data)})
print(json.dumps(files))
EOF
export MRF_PASSAGE_DIR=$FINDER ORT_DYLIB_PATH=$ORT

# The source labels of the meaning answer the development command gives, best first, one a line.
ORT_DYLIB_PATH=$ORT "$DEV" research "$FIXTURE" "$MEANING_QUESTION" --finder "$FINDER" --manifest "$ROOT/manifest.json" \
  >"$OUT/expected-answer.jsonl" 2>"$OUT/expected-answer.err" || problem "mirefold-dev research failed"
/usr/bin/python3 -c '
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1])]
if lines[0]["mode"] != "meaning" or lines[1]["tool"] != "find_passages":
    sys.exit("not a meaning answer")
for passage in lines[1]["result"]["passages"]:
    print(passage["location"]["label"])
' "$OUT/expected-answer.jsonl" >"$OUT/expected-labels.txt" || problem "mirefold-dev research printed no meaning answer"
[ "$(wc -l <"$OUT/expected-labels.txt")" = 4 ] || problem "mirefold-dev research ranked other than four passages"

# The project's meaning cache once the worker has read all four passages: the header, then per
# passage its key, its piece count and one piece's offsets and 384 floats.
CACHE_SIZE=$((118 + 4 * (64 + 4 + 8 + 384 * 4)))
cache_file() { find "$DATA/library" -name "$ID.bin" 2>/dev/null | head -1; }
await_reading() {
  local file
  # The file's size on disk is the state waited for.
  for _ in $(seq 300); do
    file=$(cache_file)
    [ -n "$file" ] && [ "$(stat -c %s "$file")" = "$CACHE_SIZE" ] && return 0
    sleep 0.2
  done
  problem "$palette: meaning search wrote no cache of the four passages"
}

# Cuts the newest answer out of the screenshot NAME: from its question, whose first word WORD is
# looked for below the question field's hint, down to where the answer's frame ends (or the
# visible column does); its picture is NAME-newest.png and its words NAME-newest.txt.
NEWEST_FRAME='
import sys
w, h, x, y = (int(a) for a in sys.argv[1:5])
data = sys.stdin.buffer.read()
def px(x, y):
    i = (y * w + x) * 3
    return data[i:i + 3]
fill = px(x, y)
def same(p):
    return all(abs(a - b) <= 6 for a, b in zip(p, fill))
# Across along the top margin above the question, down along the left margin.
right = x
while right < w - 1 and same(px(right + 1, y - 5)):
    right += 1
bottom = y
while bottom < h - 1 and same(px(x, bottom + 1)):
    bottom += 1
print(right + 1, bottom + 1)
'
read_newest() {
  local name=$1 word=$2 hint_y at left top ends
  read -r _ _ _ hint_y <<<"$(find_text "$name" Explore --word --case --rect)"
  at=$(find_text "$name" "$word" --word --case --rect --in 0 "${hint_y:-0}" 100000 100000)
  if [ -z "$at" ]; then
    problem "$name: no question beginning $word below the question field"
    return 1
  fi
  # shellcheck disable=SC2086
  set -- $at
  left=$(($1 - 8)) top=$(($2 - 6))
  # shellcheck disable=SC2046
  ends=$(convert "$OUT/$name.png" -depth 8 rgb:- | /usr/bin/python3 -c "$NEWEST_FRAME" $(identify -format '%w %h' "$OUT/$name.png") "$left" "$2")
  # shellcheck disable=SC2086
  set -- $ends
  convert "$OUT/$name.png" -crop "$(($1 - left))x$(($2 - top))+$left+$top" +repage "$OUT/$name-newest.png"
  /usr/bin/python3 "$FRAME_LOG_PY" crop "$OUT/$name" "$left" "$top" "$1" "$2" "$OUT/$name-newest"
}

# The first three different "… · Passage N" chips in the file, in reading order, one a line as
# PassageN.
passage_numbers() { grep -o 'Passage *[0-9]\+' "$1" | tr -d ' ' | awk '!seen[$0]++' | head -3; }

for palette in light dark; do
  dark=0
  [ "$palette" = dark ] && dark=1
  DATA=$ROOT/$palette
  library_with_project "$DATA" "$ID" "$FIXTURE"
  settings="{\"theme\": \"$palette\", \"uiLayout\": \"classical\", \"researchHelper\": true, \"meaningSearch\": true}"

  start "run-$palette" "$DATA" "$settings"
  nudge
  shot_showing "workspace-$palette" "Research"
  click_text "workspace-$palette" Research
  await_reading
  grep -q "libonnxruntime" "/proc/$app/maps" || problem "$palette: the program has not loaded ONNX Runtime"
  settle
  shot_showing "read-$palette" "Explore your project"
  shows_all "read-$palette" "Meaning search is reading" && problem "$palette: the reading progress is still shown"
  # Meaning search has read the project: the window rests until input comes.
  rests_for_5s "$palette, the project read"

  click_text "read-$palette" Explore
  # The pointer leaves the field, whose hover text would stand over the hint; the GUI library
  # follows a pointer put in place only once it moves a little (nudge).
  xdotool mousemove --window "$wid" 1200 820
  nudge
  ask "$MEANING_QUESTION"
  shot_showing "meaning-$palette" "Ranked 4 passages in" "MANUSCRIPT PASSAGE"
  [ "$palette" = light ] && person_reads "meaning-$palette"
  read_newest "meaning-$palette" Where
  passage_numbers "$OUT/meaning-$palette-newest.txt" >"$OUT/meaning-$palette-order.txt"
  passage_numbers "$OUT/expected-labels.txt" >"$OUT/expected-order.txt"
  cmp -s "$OUT/meaning-$palette-order.txt" "$OUT/expected-order.txt" \
    || problem "$palette: the first chips read $(paste -sd, "$OUT/meaning-$palette-order.txt"), not $(paste -sd, "$OUT/expected-order.txt")"
  rests_for_5s "$palette, the meaning answer shown"

  ask "$QUOTED_QUESTION"
  shot_showing "search-$palette" "matched." "MANUSCRIPT PASSAGE" "Blue eyes were the one."
  read_newest "search-$palette" Where

  ask "Rewrite this scene about the storm"
  shot_showing "refusal-$palette" "This sandbox does not write or rewrite prose"
  read_newest "refusal-$palette" Rewrite

  for mode in "${OTHER_MODES[@]}"; do
    question=${QUESTIONS[$mode]}
    ask "$question"
    shot_showing "$mode-$palette" "${EXPLANATIONS[$mode]}"
    read_newest "$mode-$palette" "${question%% *}"
  done
  stop_app
done
