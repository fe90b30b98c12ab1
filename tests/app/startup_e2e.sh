#!/usr/bin/env bash
# Starts the real executable under a virtual display with a generated 200,000-word project active
# and leaves it alone: records when the first frame was shown, what the window reads, how often
# the window thread ran and how many frames were drawn during ten idle seconds, and whether a
# termination request still ends the sleeping process. A click into the chapter's first paragraph
# before that close is where a letter typed after a second start lands. Run on a virtual display;
# writes into $OUT.
set -u
APP=$1
DEV=$2
DATA=$3
OUT=$4
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

"$DEV" gen-project --words 200000 --seed 7 "$OUT/generated.json" >"$OUT/gen.out" || problem "gen-project failed"
id=$(sed -n 's/^ok //p' "$OUT/gen.out")
mkdir -p "$DATA/library/projects"
{ printf '{"id":"%s","revision":1,"project":' "$id"; cat "$OUT/generated.json"; printf '}'; } >"$DATA/library/projects/$id.json"
printf '{\n  "active": "%s",\n  "progress": {}\n}' "$id" >"$DATA/library/settings.json"

launch app MIREFOLD_DATA_DIR="$DATA"
# The frames that follow the first one settle within a moment; then nothing is due.
await_window
sed -n 's/^first frame shown at \([0-9.]*\)s.*/\1/p' "$OUT/app.err" >"$OUT/first-frame"
[ -s "$OUT/first-frame" ] || problem "no first frame"
shot shown
person_reads shown
runs() { awk '{print $3}' "/proc/$app/task/$app/schedstat"; }
# On a loaded machine what is left of the start-up can still wake the window after the screenshot:
# idle begins at the first second in which the window thread did not run (looked for up to 30 s).
for _ in $(seq 30); do
  settled=$(runs)
  sleep 1
  [ "$(runs)" = "$settled" ] && break
done
runs_before=$(runs)
frames_before=$(frames)
sleep 10
echo "$(($(runs) - runs_before)) $(($(frames) - frames_before))" >"$OUT/idle"

# A click before a word in the middle of the chapter's first paragraph (below its heading, where
# the caret starts): the word goes to caret-word, the point clicked is printed.
caret_target() {
  /usr/bin/python3 - "$OUT/shown.json" "$OUT/caret-word" <<'PY'
import json, sys
frame = json.load(open(sys.argv[1], encoding="utf-8"))
prose = [t for t in frame["texts"] if t["faces"] == ["serif"] and "\n" in t["text"]]
words = [w for w in prose[0]["words"] if w["line"] == 2 and w["word"].isalpha()] if prose else []
if len(words) < 3:
    sys.exit(1)
word = words[2]
open(sys.argv[2], "w", encoding="utf-8").write(word["word"])
x0, y0, x1, y1 = word["rect"]
print(int(x0) + 1, int((y0 + y1) / 2))
PY
}
at=$(caret_target) || problem "no paragraph below the heading to click into"
# shellcheck disable=SC2086
[ -n "$at" ] && click_at "$at"

kill -TERM $app
if ! await_exit 10; then
  problem "still running 10 s after the termination request"
  kill -KILL $app
fi
wait $app
echo $? >"$OUT/rc"

# Started again on the same library, the chapter takes a typed letter where the caret was left.
launch again MIREFOLD_DATA_DIR="$DATA"
await_window
xdotool type --delay 80 'Z'
quiet
stop_app
# The paragraph that holds the letter, and the chapter's first block, as stored.
/usr/bin/python3 - "$DATA/library/projects/$id.json" "$(cat "$OUT/caret-word" 2>/dev/null)" "$OUT" <<'PY'
import json, sys
project = json.load(open(sys.argv[1], encoding="utf-8"))
marked, out = "Z" + sys.argv[2], sys.argv[3]
def files(node):
    if isinstance(node, dict):
        if isinstance(node.get("blocks"), list):
            yield node
        for value in node.values():
            yield from files(value)
    elif isinstance(node, list):
        for value in node:
            yield from files(value)
for file in files(project):
    for i, block in enumerate(file["blocks"]):
        if marked in block.get("html", ""):
            open(out + "/caret-block", "w", encoding="utf-8").write(f"{i} {block.get('tag', '')} {block['html']}\n")
            open(out + "/caret-heading", "w", encoding="utf-8").write(file["blocks"][0].get("html", "") + "\n")
PY
