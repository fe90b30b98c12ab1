#!/usr/bin/env python3
"""Reads the frame log a debug run of the program writes (one JSON line per frame, whose "drawn"
is false when it changed nothing on screen, one {"rest": true} line each time the window goes to
rest) for the window scripts. A mark is the log's size in bytes when an input was sent; the waits
read only what was written after it, and what is on screen now only from the log's end, so a long
log costs nothing to wait on.

  frame_log.py pointer LOG                   the pointer the last frame saw, as X Y
  frame_log.py active LOG                    whether the last frame has an active item (a field
                                             that takes the keys)
  frame_log.py rest LOG [SECONDS]            waits until the window is at rest after a frame
  frame_log.py settle LOG MARK MARKS [SECONDS]
                                             waits until a rest after MARK that counts MARKS
                                             marker keys: the window has taken and drawn every
                                             input sent before the last marker (MARKS 0:
                                             a frame after MARK, then a rest)
  frame_log.py quiet LOG MARK MARKS [SECONDS]
                                             as settle, at a rest with no repaint asked for at all
                                             (a pending save or timer has run)
  frame_log.py key LOG MARK KEY down|up [SECONDS]
                                             waits for a frame after MARK that shows KEY (an
                                             xdotool name or chord) held down, or up
  frame_log.py seen LOG MARK X Y down|up [SECONDS]
                                             waits for a frame after MARK that saw the pointer at
                                             X Y with the primary button down or up (a drag: the
                                             window does not rest while it lasts)
  frame_log.py showing LOG SECONDS TEXT...   waits until the window rests on a frame showing
                                             every TEXT (any case), as the words of write
  frame_log.py drawn LOG SECONDS TEXT...     as showing, on any frame, at rest or not (a moving
                                             progress bar never rests)
  frame_log.py write LOG NAME                NAME.json and NAME.txt of the frame on screen
  frame_log.py find NAME.json TEXT [--in X0 Y0 X1 Y1] [--near Y | --leftmost] [--nth N] [--rect]
                  [--word | --text | --any] [--last] [--case] [--prefix] [--icon]
                                             the centre (with --rect the rectangle) of the Nth
                                             (first unless given) drawn text or word TEXT (any
                                             case unless --case, a closing ellipsis aside) whose
                                             centre lies in the box, in reading order; --word
                                             takes only words, --text only whole texts, --any
                                             every text (no TEXT given); --last a text's last
                                             word; --prefix any that starts with TEXT; with
                                             --icon, of the icon so named; --near Y
                                             takes the nearest to the height Y first,
                                             --leftmost the leftmost; --nth -1 the last
  frame_log.py item NAME.json TEXT [the options of find] [--below]
                                             the centre (with --rect the rectangle) of the
                                             interactive item whose rectangle holds that text or
                                             word, the smallest of them; with --below, of the
                                             nearest item under it that spans its middle (a field
                                             under its label)
  frame_log.py within NAME.json X0 Y0 X1 Y1  the drawn texts whose centre lies in the box
  frame_log.py crop NAME X0 Y0 X1 Y1 OUT     OUT.txt of the words of NAME.json whose centre lies
                                             in the box
  frame_log.py sized LOG WIDTH HEIGHT [SECONDS]
                                             waits until the window rests on a frame drawn at
                                             WIDTH x HEIGHT points
  frame_log.py overlaps NAME.json X0 Y0 X1 Y1
                                             every pair of interactive items in the box that lie
                                             on each other (one wholly inside the other is a
                                             control inside its area and no pair), and every text
                                             there that runs partly onto an item, one a line
  frame_log.py compare TXT OCR               whether OCR holds half the long words of TXT
  frame_log.py faces LOG                     every face the texts of the log were drawn in, one a
                                             line with the number of texts and one such text;
                                             "(none)" for texts that name no face
  frame_log.py mismatches LOG                every frame whose kept pixels differed from the frame
                                             drawn whole (a run with MIREFOLD_CHECK_KEPT_FRAME),
                                             one a line
  frame_log.py first-moves LOG               every item, text and icon the log's first frame drew
                                             that the frame after it drew otherwise or not at
                                             all, and the other way round, one a line
  frame_log.py next-drawn LOG                how the frame after the log's first was drawn:
                                             "full", its boxes ("[]" for the first frame shown
                                             again), or "none"
  frame_log.py missing NAME.json TEXT [X0 Y0 X1 Y1]
                                             the most characters any drawn text holding TEXT
                                             (letter case kept), its centre in the box when given,
                                             drew as the missing glyph; fails, printing "absent",
                                             when no text holds it

The waits look again only when the log has grown; they fail (exit 1) past their deadline.
"""
import json
import os
import re
import sys
import time

DEADLINE = 60.0


def is_rest(raw):
    # A rest line is short; a frame line holds a text's quotes only escaped.
    return len(raw) < 200 and '"rest":true' in raw


def is_mismatch(raw):
    # A debug run that checks its kept frames logs a short line where one differed from the frame
    # drawn whole.
    return len(raw) < 200 and '"kept_frame_mismatch":' in raw


def is_frame(raw):
    return not is_rest(raw) and not is_mismatch(raw)


def size_of(path):
    try:
        return os.stat(path).st_size
    except FileNotFoundError:
        return -1


class After:
    """The complete lines written after a byte offset, read as the log grows."""

    def __init__(self, path, offset):
        self.path, self.offset, self.raw, self._parsed = path, offset, [], {}
        self.partial = offset > 0

    def read(self):
        try:
            with open(self.path, "rb") as f:
                # A mark taken while a long line was being written falls inside it: what follows
                # the mark starts with the line's rest, which is no line of its own.
                if self.partial:
                    f.seek(self.offset - 1)
                    if f.read(1) == b"\n":
                        self.partial = False
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        if self.partial:
            start = data.find(b"\n")
            if start < 0:
                return
            self.offset += start + 1
            data = data[start + 1:]
            self.partial = False
        # A line still being written has no line feed yet.
        end = data.rfind(b"\n")
        if end < 0:
            return
        self.offset += end + 1
        self.raw.extend(line.decode("utf-8", "replace") for line in data[:end].split(b"\n") if line)

    def line(self, i):
        if i not in self._parsed:
            self._parsed[i] = json.loads(self.raw[i])
        return self._parsed[i]

    def frames(self):
        return (self.line(i) for i, raw in enumerate(self.raw) if is_frame(raw))


def tail(path):
    """The last frame line of the log and whether a rest line follows it."""
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell()
            chunk = 1 << 16
            while True:
                start = max(0, size - chunk)
                f.seek(start)
                data = f.read(size - start)
                lines = [l for l in data[:data.rfind(b"\n") + 1].split(b"\n") if l]
                if start > 0:
                    lines = lines[1:]
                frame = next((l for l in reversed(lines) if is_frame(l.decode("utf-8", "replace"))), None)
                if frame is not None or start == 0:
                    break
                chunk *= 4
    except FileNotFoundError:
        return None, False, None
    if frame is None:
        return None, False, None
    last = lines[-1].decode("utf-8", "replace")
    rest = json.loads(last) if is_rest(last) else None
    return json.loads(frame), rest is not None, rest


def wait_until(path, test, seconds=DEADLINE):
    """Calls test() each time the log changes until it gives a value other than None."""
    end = time.monotonic() + seconds
    size = -2
    while True:
        now = size_of(path)
        if now != size:
            size = now
            result = test()
            if result is not None:
                return result
        if time.monotonic() > end:
            return None
        time.sleep(0.02)


def settled_after(path, mark, marks, quiet=False):
    after = After(path, mark)

    def test():
        after.read()
        if not after.raw or not is_rest(after.raw[-1]):
            return None
        last = after.line(len(after.raw) - 1)
        if quiet and last.get("next") is not None:
            return None
        if marks:
            return True if last.get("marks", 0) >= marks else None
        # Without a marker: the next frame the window draws of itself, and the rest after it.
        return True if any(is_frame(raw) for raw in after.raw) else None
    return test


def at_rest(path):
    def test():
        frame, rest, _ = tail(path)
        return True if frame is not None and rest else None
    return test


def sized(path, width, height):
    def test():
        frame, rest, _ = tail(path)
        if frame is None or not rest:
            return None
        w, h = frame.get("size", [0, 0])
        return True if abs(w - width) < 0.5 and abs(h - height) < 0.5 else None
    return test


# xdotool key names whose SDL scancode name differs after dropping case, spaces and underscores.
KEY_ALIASES = {
    "ctrl": ("leftctrl", "rightctrl"), "control": ("leftctrl", "rightctrl"),
    "shift": ("leftshift", "rightshift"), "alt": ("leftalt", "rightalt"),
    "super": ("leftgui", "rightgui"), "escape": ("escape",), "esc": ("escape",),
    "comma": (",",), "period": (".",), "slash": ("/",), "minus": ("-",), "equal": ("=",),
    "bracketleft": ("[",), "bracketright": ("]",), "semicolon": (";",), "apostrophe": ("'",),
    "kpenter": ("keypadenter",), "prior": ("pageup",), "next": ("pagedown",),
}


def key_names(key):
    name = re.sub(r"[ _]", "", key.lower())
    return KEY_ALIASES.get(name, (name,))


def frame_keys(line):
    return {re.sub(r"[ _]", "", k.lower()) for k in line["input"]["keys"]}


def key_seen(path, mark, chord, down):
    parts = [key_names(part) for part in chord.split("+")]
    after = After(path, mark)

    def test():
        after.read()
        for line in after.frames():
            keys = frame_keys(line)
            held = [any(n in keys for n in names) for names in parts]
            if (down and all(held)) or (not down and not any(held)):
                return True
        return None
    return test


def pointer_seen(path, mark, x, y, down):
    after = After(path, mark)

    def test():
        after.read()
        for line in after.frames():
            pointer = line["input"]["pointer"]
            if pointer and int(pointer[0]) == x and int(pointer[1]) == y and (0 in line["input"]["buttons"]) == down:
                return True
        return None
    return test


def visual_lines(frame):
    """The frame's words as a person reads them: lines on screen top to bottom, each holding the
    words of every item drawn on it left to right, with the block (item, in reading order) and line
    (within the item) each came from. Words that touch or overlap, such as a name drawn in two
    colours, are one word, as a reader sees them; a word starting well inside another is not."""
    items = sorted(frame["texts"], key=lambda t: (round(t["rect"][1]), t["rect"][0]))
    pieces = []
    for block, item in enumerate(items, start=1):
        lines = {}
        for word in item["words"]:
            lines.setdefault(word["line"], []).append(word)
        for number, (_, words) in enumerate(sorted(lines.items()), start=1):
            top = min(w["rect"][1] for w in words)
            bottom = max(w["rect"][3] for w in words)
            pieces.append(((top + bottom) / 2, bottom - top, [(w, block, number) for w in words]))
    pieces.sort(key=lambda p: p[0])
    lines = []
    for centre, height, words in pieces:
        if lines and abs(centre - lines[-1][0]) <= max(2.0, min(height, lines[-1][1]) / 2):
            lines[-1][2].extend(words)
        else:
            lines.append([centre, height, list(words)])
    out = []
    for _, height, words in lines:
        words.sort(key=lambda entry: entry[0]["rect"][0])
        merged = []
        for word, block, number in words:
            last = merged[-1][0] if merged else None
            # Touching words join; a word that starts well inside the last one is another text
            # lying under or over it (a long title under a button), not part of it.
            height = min(word["rect"][3] - word["rect"][1], last["rect"][3] - last["rect"][1]) if last else 0
            if last and -0.25 * height <= word["rect"][0] - last["rect"][2] <= 0.05 * height:
                rect = [last["rect"][0], min(last["rect"][1], word["rect"][1]),
                        max(last["rect"][2], word["rect"][2]), max(last["rect"][3], word["rect"][3])]
                merged[-1] = ({"word": last["word"] + word["word"], "rect": rect}, merged[-1][1], merged[-1][2])
            else:
                merged.append((word, block, number))
        out.append(merged)
    return out


def text_lines(frame):
    return [" ".join(w["word"] for w, _, _ in line) for line in visual_lines(frame)]


def write_words(frame, name):
    with open(name + ".txt", "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in text_lines(frame)))


def write(log, name):
    frame = tail(log)[0] or {"frame": None, "texts": []}
    with open(name + ".json", "w", encoding="utf-8") as f:
        json.dump(frame, f)
        f.write("\n")
    write_words(frame, name)


def crop(name, box, out):
    with open(name + ".json", encoding="utf-8") as f:
        frame = json.load(f)
    lo_x, lo_y, hi_x, hi_y = box
    texts = []
    for item in frame.get("texts", []):
        words = []
        for w in item["words"]:
            x0, y0, x1, y1 = w["rect"]
            if lo_x <= (x0 + x1) / 2 <= hi_x and lo_y <= (y0 + y1) / 2 <= hi_y:
                words.append(dict(w, rect=[x0 - lo_x, y0 - lo_y, x1 - lo_x, y1 - lo_y]))
        if words:
            rect = [min(w["rect"][0] for w in words), min(w["rect"][1] for w in words),
                    max(w["rect"][2] for w in words), max(w["rect"][3] for w in words)]
            texts.append(dict(item, words=words, rect=rect))
    write_words({"texts": texts}, out)


def showing(path, texts, rest=True):
    wanted = [t.lower() for t in texts]

    def test():
        frame, resting, _ = tail(path)
        if frame is None or (rest and not resting):
            return None
        text = "\n".join(text_lines(frame)).lower()
        return True if all(t in text for t in wanted) else None
    return test


def load_frame(name):
    with open(name, encoding="utf-8") as f:
        return json.load(f)


def centre(rect):
    return (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2


def matches(frame, text, box, o):
    """The rectangles of every drawn text and word TEXT (any case unless o["case"], a closing
    ellipsis aside; with o["prefix"] any that starts so) whose centre lies in the box, in reading
    order: lines on screen top to bottom, each left to right. A text of one word is one match, not
    two. o["word"] takes words only,
    o["text"] whole texts only, o["any"] every whole text whatever it says; o["last"] gives a text's
    last word in its place (where a click puts the caret at its end). With o["icon"], of every icon
    named TEXT instead, top to bottom and left to right."""
    lo_x, lo_y, hi_x, hi_y = box
    if o["icon"]:
        icons = sorted((i["rect"] for i in frame.get("icons", []) if i["icon"] == text), key=lambda r: (round(r[1]), r[0]))
        return [r for r in icons if lo_x <= centre(r)[0] <= hi_x and lo_y <= centre(r)[1] <= hi_y]
    fold = (lambda t: t) if o["case"] else str.lower
    wanted = fold(text)

    def same(drawn):
        drawn = fold(drawn)
        return drawn.startswith(wanted) if o["prefix"] else drawn.rstrip("…") == wanted
    items = sorted(frame.get("texts", []), key=lambda t: (round(t["rect"][1]), t["rect"][0]))
    found = []
    first_line = {}
    for number, line in enumerate(visual_lines(frame)):
        for w, block, _ in line:
            first_line.setdefault(block, (number, w["rect"][0]))
            if not (o["text"] or o["any"]) and same(w["word"]):
                found.append(((number, w["rect"][0]), w["rect"]))
    if not o["word"]:
        for block, item in enumerate(items, start=1):
            if (o["any"] or same(item["text"])) and block in first_line:
                rect = item["rect"]
                if o["last"] and item.get("words"):
                    rect = max(item["words"], key=lambda w: (w["line"], w["rect"][0]))["rect"]
                found.append((first_line[block], rect))
    out = []
    for _, rect in sorted(found, key=lambda f: f[0]):
        x, y = centre(rect)
        if lo_x <= x <= hi_x and lo_y <= y <= hi_y and all(max(abs(a - b) for a, b in zip(rect, r)) > 0.5 for r in out):
            out.append(rect)
    return out


def holding(frame, rect, below=False):
    """The smallest interactive item whose rectangle holds the middle of RECT; with BELOW, the
    nearest one under RECT whose width spans its middle."""
    x, y = centre(rect)
    best = None
    for item in frame.get("items", []):
        r = item["rect"]
        if below:
            if not (r[0] <= x <= r[2] and r[1] >= rect[3] - 0.5):
                continue
            key = r[1]
        else:
            if not (r[0] <= x <= r[2] and r[1] <= y <= r[3]):
                continue
            key = (r[2] - r[0]) * (r[3] - r[1])
        if best is None or key < best[0]:
            best = (key, r)
    return best and best[1]


def show_point_or_rect(rect, as_rect):
    if as_rect:
        print(" ".join(str(int(v)) for v in rect))
    else:
        x, y = centre(rect)
        print(int(x), int(y))


def parse_find(args):
    """TEXT (none with --any), then --in X0 Y0 X1 Y1, --near Y, --nth N and the flags, in any order."""
    flags = ("rect", "word", "text", "any", "last", "case", "prefix", "icon", "leftmost", "below")
    options = {"box": [0, 0, 1e9, 1e9], "near": None, "nth": 1}
    options.update((f, False) for f in flags)
    text = None
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--in":
            options["box"] = [float(v) for v in args[i + 1:i + 5]]
            i += 5
            continue
        if a == "--near":
            options["near"] = float(args[i + 1])
            i += 2
            continue
        if a == "--nth":
            options["nth"] = int(args[i + 1])
            i += 2
            continue
        if a.startswith("--") and a[2:] in flags:
            options[a[2:]] = True
        elif text is None:
            text = a
        i += 1
    return text, options


def find(name, args, item=False):
    text, o = parse_find(args)
    frame = load_frame(name)
    found = matches(frame, text or "", o["box"], o)
    if o["near"] is not None:
        found.sort(key=lambda r: abs(centre(r)[1] - o["near"]))
    if o["leftmost"]:
        found.sort(key=lambda r: centre(r)[0])
    # A negative N counts from the last: -1 is the last match.
    if len(found) < abs(o["nth"]) or o["nth"] == 0:
        return False
    rect = found[o["nth"] - 1 if o["nth"] > 0 else o["nth"]]
    if item:
        rect = holding(frame, rect, o["below"])
        if rect is None:
            return False
    show_point_or_rect(rect, o["rect"])
    return True


def within(name, box):
    with open(name, encoding="utf-8") as f:
        frame = json.load(f)
    lo_x, lo_y, hi_x, hi_y = box
    for item in sorted(frame.get("texts", []), key=lambda t: (round(t["rect"][1]), t["rect"][0])):
        x0, y0, x1, y1 = item["rect"]
        if lo_x <= (x0 + x1) / 2 <= hi_x and lo_y <= (y0 + y1) / 2 <= hi_y:
            print(item["text"])


def overlaps(name, box):
    with open(name) as f:
        frame = json.load(f)
    x0, y0, x1, y1 = box

    def in_box(r):
        cx, cy = (r[0] + r[2]) / 2, (r[1] + r[3]) / 2
        return x0 <= cx <= x1 and y0 <= cy <= y1

    def inside(a, b):
        return a[0] >= b[0] - 0.5 and a[1] >= b[1] - 0.5 and a[2] <= b[2] + 0.5 and a[3] <= b[3] + 0.5

    def cross(a, b):
        return min(a[2], b[2]) - max(a[0], b[0]) > 0.5 and min(a[3], b[3]) - max(a[1], b[1]) > 0.5

    def show(r):
        return "[" + " ".join(str(round(v)) for v in r) + "]"

    items = [i for i in frame.get("items", []) if in_box(i["rect"])]
    found = []
    for n, a in enumerate(items):
        for b in items[n + 1:]:
            ra, rb = a["rect"], b["rect"]
            if cross(ra, rb) and not inside(ra, rb) and not inside(rb, ra):
                found.append("items %s %s and %s %s" % (a["id"], show(ra), b["id"], show(rb)))
    for text in frame.get("texts", []):
        rt = text["rect"]
        if not in_box(rt):
            continue
        for item in items:
            if cross(rt, item["rect"]) and not inside(rt, item["rect"]):
                found.append("text %r %s on item %s %s" % (text.get("text", ""), show(rt), item["id"], show(item["rect"])))
    return found


def long_words(text):
    return {w for w in re.findall(r"[a-z]+", text.lower()) if len(w) >= 4}


def compare(txt, ocr):
    with open(txt, encoding="utf-8") as f:
        drawn = long_words(f.read())
    try:
        with open(ocr, encoding="utf-8", errors="replace") as f:
            read = long_words(f.read())
    except FileNotFoundError:
        read = set()
    seen = drawn & read
    print(f"{len(seen)} of {len(drawn)} drawn words read")
    return 2 * len(seen) >= len(drawn)


def faces(path):
    seen = {}
    with open(path, encoding="utf-8") as f:
        for raw in f:
            if not is_frame(raw):
                continue
            for item in json.loads(raw).get("texts", []):
                for face in item.get("faces") or ["(none)"]:
                    count, text = seen.get(face, (0, item["text"]))
                    seen[face] = (count + 1, text)
    for face, (count, text) in sorted(seen.items()):
        print(f"{face}\t{count}\t{text[:40]!r}")


def mismatches(path):
    with open(path, encoding="utf-8") as f:
        for raw in f:
            if is_mismatch(raw):
                line = json.loads(raw)
                print(f"frame {line['kept_frame_mismatch']}: {line['pixels']} pixels within {line['box']}")


def frames_in(path):
    log = After(path, 0)
    log.read()
    return list(log.frames())


def first_moves(path):
    # An icon's tint follows the pointer's hover, which the frame after the first may be the first
    # to see: where the icons lie is what is compared.
    def drawn(frame):
        shown = set()
        for kind in ("items", "texts", "icons"):
            for entry in frame.get(kind, []):
                shown.add((kind, json.dumps({k: v for k, v in entry.items() if k != "tint"}, sort_keys=True)))
        return shown
    frames = frames_in(path)
    if len(frames) < 2:
        print("the log holds fewer than two frames")
        return
    first, second = drawn(frames[0]), drawn(frames[1])
    for kind, entry in sorted(first - second):
        print(f"first frame only: {kind} {entry[:200]}")
    for kind, entry in sorted(second - first):
        print(f"next frame only: {kind} {entry[:200]}")


def next_drawn(path):
    frames = frames_in(path)
    if len(frames) < 2 or not frames[1].get("drawn"):
        print("none")
        return
    damage = frames[1].get("damage")
    print(damage if damage == "full" else json.dumps(damage))


def missing(name, text, box=None):
    def inside(item):
        if box is None:
            return True
        x, y = centre(item["rect"])
        return box[0] <= x <= box[2] and box[1] <= y <= box[3]
    counts = [item.get("missing", 0) for item in load_frame(name).get("texts", []) if text in item["text"] and inside(item)]
    print(max(counts) if counts else "absent")
    return bool(counts)


def main(argv):
    command, log = argv[1], argv[2]

    def seconds(i):
        return float(argv[i]) if len(argv) > i else DEADLINE

    def waited(test, limit):
        return 0 if wait_until(log, test, limit) else 1

    if command == "pointer":
        frame = tail(log)[0]
        pointer = frame and frame["input"]["pointer"]
        if pointer:
            print(int(pointer[0]), int(pointer[1]))
    elif command == "active":
        frame = tail(log)[0]
        return 0 if frame and frame.get("active") else 1
    elif command == "rest":
        return waited(at_rest(log), seconds(3))
    elif command == "settle":
        return waited(settled_after(log, int(argv[3]), int(argv[4])), seconds(5))
    elif command == "quiet":
        return waited(settled_after(log, int(argv[3]), int(argv[4]), quiet=True), seconds(5))
    elif command == "key":
        return waited(key_seen(log, int(argv[3]), argv[4], argv[5] == "down"), seconds(6))
    elif command == "seen":
        return waited(pointer_seen(log, int(argv[3]), int(argv[4]), int(argv[5]), argv[6] == "down"), seconds(7))
    elif command == "showing":
        return waited(showing(log, argv[4:]), float(argv[3]))
    elif command == "drawn":
        return waited(showing(log, argv[4:], rest=False), float(argv[3]))
    elif command == "write":
        write(log, argv[3])
    elif command == "find":
        return 0 if find(log, argv[3:]) else 1
    elif command == "item":
        return 0 if find(log, argv[3:], item=True) else 1
    elif command == "within":
        within(log, [float(v) for v in argv[3:7]])
    elif command == "sized":
        return waited(sized(log, float(argv[3]), float(argv[4])), seconds(5))
    elif command == "overlaps":
        for line in overlaps(log, [float(v) for v in argv[3:7]]):
            print(line)
    elif command == "crop":
        crop(log, [float(v) for v in argv[3:7]], argv[7])
    elif command == "compare":
        return 0 if compare(log, argv[3]) else 1
    elif command == "faces":
        faces(log)
    elif command == "mismatches":
        mismatches(log)
    elif command == "first-moves":
        first_moves(log)
    elif command == "next-drawn":
        next_drawn(log)
    elif command == "missing":
        return 0 if missing(log, argv[3], [float(v) for v in argv[4:8]] if len(argv) >= 8 else None) else 1
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
