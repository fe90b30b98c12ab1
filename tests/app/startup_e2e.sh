#!/usr/bin/env bash
# Starts the real executable under a virtual display with a generated 200,000-word project active
# and leaves it alone: records when the first frame was shown, whether the frame after it moved
# anything or drew it all again, what the window reads, how often the window thread ran and how
# many frames were drawn during ten idle seconds, and whether a termination request still ends the
# sleeping process; then starts it again on the same data folder, which takes what the first start
# kept and shows the same, and keeps what it shows once it changes. Run on a virtual display;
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
# The window is mapped only once its first frame is drawn: by the time it is first seen on the
# display, the first frame's interface has run (its "ui took" line is written before the frame is
# swapped). Looked for as often as xdotool can, for up to a minute.
for _ in $(seq 3000); do
  if [ -n "$(command xdotool search --onlyvisible --pid "$app" 2>/dev/null)" ]; then
    grep -c 'ui took' "$OUT/app.err" >"$OUT/ui-lines-when-mapped"
    break
  fi
  kill -0 "$app" 2>/dev/null || break
done
[ -s "$OUT/ui-lines-when-mapped" ] || problem "the window was never seen mapped"
# The frames that follow the first one settle within a moment; then nothing is due.
await_window
# The first frame shows the window as it stays: the frame after it moves nothing the first drew,
# and shows the first one again where the window system asks for that, without drawing it anew.
moved=$(/usr/bin/python3 "$FRAME_LOG_PY" first-moves "$(frame_log)")
[ -z "$moved" ] || problem "the frame after the first moved what the first drew: $(head -4 <<<"$moved" | tr '\n' ';')"
[ "$(/usr/bin/python3 "$FRAME_LOG_PY" next-drawn "$(frame_log)")" = full ] && problem "the frame after the first was drawn whole"
# The icon is handed to the window system right after the first frame: by the rest it is there.
command xprop -id "$wid" -len 8 -notype _NET_WM_ICON >"$OUT/icon" 2>&1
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

kill -TERM $app
if ! await_exit 10; then
  problem "still running 10 s after the termination request"
  kill -KILL $app
fi
wait $app
echo $? >"$OUT/rc"

# A second start takes back what the first kept: the interface's program is handed to the driver
# as it kept it (the file is not written again) and the window shows the same picture.
program="$DATA/interface-program.cache"
kept=""
if [ "$(head -c 28 "$program" 2>/dev/null)" = "mirefold interface program 1" ]; then
  kept=$(stat -c %i "$program")
else
  problem "the first start kept no interface program"
fi
launch again MIREFOLD_DATA_DIR="$DATA" MIREFOLD_CHECK_KEPT_FRAME=1
await_window
shot again
[ -n "$kept" ] && [ "$(stat -c %i "$program" 2>/dev/null)" != "$kept" ] && problem "the second start wrote the interface program again instead of taking it"
differ=$(command compare -metric AE "$OUT/shown.png" "$OUT/again.png" null: 2>&1)
[ "$differ" = "0" ] || problem "the second start shows another picture than the first: $differ"
# The first frame went straight to the screen; the first change after it (a binder row under the
# pointer) makes the kept frame, which this run's check compares with the frame drawn whole.
xdotool mousemove --window "$wid" 60 173
settle
xdotool mousemove --window "$wid" 60 210
settle
kill -TERM $app
await_exit 10 || kill -KILL $app
wait $app

