#!/usr/bin/env bash
# Drives the real executable under a virtual display: first start, a second instance on the same
# data folder, an idle stretch, and a close. Run inside xvfb-run; writes its findings into $OUT.
set -u
APP=$1
DATA=$2
OUT=$3
export ASAN_OPTIONS=detect_leaks=0
wait_for_frame() {
  for _ in $(seq 300); do grep -q "ui took" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
library_listing() { (cd "$DATA/library" && find . -printf '%p %s %T@\n' | sort); }

MIREFOLD_DATA_DIR="$DATA" MIREFOLD_DEBUG=1 "$APP" 2>"$OUT/first.err" & first=$!
wait_for_frame "$OUT/first.err" || echo "first never drew" >>"$OUT/problems"
sleep 1
xwd -root -silent | convert xwd:- "$OUT/first.png"

library_listing >"$OUT/library-before"
MIREFOLD_DATA_DIR="$DATA" MIREFOLD_DEBUG=1 "$APP" 2>"$OUT/second.err" & second=$!
wait_for_frame "$OUT/second.err" || echo "second never drew" >>"$OUT/problems"
sleep 1
xwd -root -silent | convert xwd:- "$OUT/second.png"
# Read what both windows say; doubling the size makes the 12-point text reliable to read.
for shot in first second; do
  convert "$OUT/$shot.png" -resize 200% -colorspace Gray "$OUT/$shot-large.png"
  tesseract "$OUT/$shot-large.png" "$OUT/$shot-text" >/dev/null 2>&1 || echo "could not read $shot" >>"$OUT/problems"
done
kill -TERM $second
wait $second
echo $? >"$OUT/second.rc"
library_listing >"$OUT/library-after"

# Idle: nothing happens for five seconds, so no frame may be drawn.
before=$(grep -c "ui took" "$OUT/first.err")
sleep 5
after=$(grep -c "ui took" "$OUT/first.err")
echo "$before $after" >"$OUT/idle-frames"

kill -TERM $first
wait $first
echo $? >"$OUT/first.rc"
