#!/usr/bin/env bash
# Drives the real executable under a virtual display: first start, a second instance on the same
# data folder, an idle stretch, and a close. Run on a virtual display; writes its findings into $OUT.
set -u
APP=$1
DATA=$2
OUT=$3
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
library_listing() { (cd "$DATA/library" && find . -printf '%p %s %T@\n' | sort); }

launch first MIREFOLD_DATA_DIR="$DATA"
first=$app
await_window
shot first
# What the waits on this window need when the script comes back to it: the markers it has
# counted so far (those sent to the second went to the second).
first_wid=$wid first_marks=$marks

library_listing >"$OUT/library-before"
launch second MIREFOLD_DATA_DIR="$DATA"
second=$app
await_window
shot second
person_reads second
kill -TERM $second
wait $second
echo $? >"$OUT/second.rc"
library_listing >"$OUT/library-after"

# Idle: nothing happens for five seconds, so no frame may be drawn. The second window's going
# uncovered the first, which draws that part again: the idle stretch starts once it has, which
# the first window, given the keyboard again, shows by counting the marker sent after that.
run=first app=$first wid=$first_wid marks=$first_marks
xdotool windowfocus --sync "$wid"
settle
before=$(frames)
sleep 5
after=$(frames)
echo "$before $after" >"$OUT/idle-frames"

kill -TERM $first
wait $first
echo $? >"$OUT/first.rc"
