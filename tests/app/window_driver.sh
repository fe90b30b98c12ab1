# Shared by the window scripts that drive the real executable under a virtual display: sourced,
# never run. The sourcing script sets APP, ROOT and OUT; `start` sets $run, $app and $wid.
export ASAN_OPTIONS=detect_leaks=0
# One reading thread: the machine is shared, and many threads only slow tesseract down there.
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

# Waits for the first frame of the program started as $app writing to $OUT/$run.err, then finds
# its window and rests the pointer inside it.
await_window() {
  for _ in $(seq 300); do grep -q "ui took" "$OUT/$run.err" 2>/dev/null && break; sleep 0.1; done
  wid=$(xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -1)
  [ -n "$wid" ] || problem "$run: no window"
  xdotool mousemove --window "$wid" 600 500
  settle
}

# Starts the program in the default window on a data folder with the given settings file text; the
# file dialog answers DIALOG_ANSWER when it is set, else the backup the script wrote.
start() {
  run=$1
  local data=$2 settings=$3
  rm -f "$data/window.ron"
  mkdir -p "$data"
  printf '%s' "$settings" >"$data/app-settings.json"
  MIREFOLD_DATA_DIR="$data" MIREFOLD_DEBUG=1 MIREFOLD_FILE_DIALOG_ANSWER="${DIALOG_ANSWER:-$ROOT/backup.json}" "$APP" 2>"$OUT/$run.err" & app=$!
  await_window
}

# Screenshot of the window and the words tesseract reads off it (at twice the size; dark
# screenshots are inverted first), as NAME.png, NAME.txt and NAME.tsv.
shot() {
  local name=$1 negate=()
  [ "${dark:-0}" = 1 ] && negate=(-negate)
  xwd -id "$wid" -silent | convert xwd:- "$OUT/$name.png"
  convert "$OUT/$name.png" -resize 200% -colorspace Gray "${negate[@]}" "$OUT/$name-large.png"
  tesseract "$OUT/$name-large.png" "$OUT/$name" txt tsv >/dev/null 2>&1 || problem "could not read $name"
}

# A screenshot that must show every TEXT (any case): on a loaded machine the window can still be
# drawing the frame when the first one is taken, so it is taken again, up to three more times.
shot_showing() {
  local name=$1 text missing
  shift
  shot "$name"
  for _ in 1 2 3; do
    missing=0
    for text in "$@"; do
      grep -q -i -F -- "$text" "$OUT/$name.txt" || missing=1
    done
    [ "$missing" = 0 ] && return 0
    sleep 1
    settle
    shot "$name"
  done
}
