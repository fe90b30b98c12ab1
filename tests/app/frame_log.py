#!/usr/bin/env python3
"""Reads the frame log a debug run of the program writes (one JSON line per drawn frame, one
{"rest": true} line each time the window goes to rest) for the window scripts.

  frame_log.py lines LOG                     lines written so far
  frame_log.py frames LOG                    frames drawn so far
  frame_log.py pointer LOG                   the pointer the last frame saw, as X Y
  frame_log.py settle LOG MARK [SECONDS]     waits until a frame after line MARK and then a rest
  frame_log.py quiet LOG MARK [SECONDS]      as settle, at a rest with no repaint asked for at all
                                             (a pending save or timer has run)
  frame_log.py key LOG MARK KEY down|up [SECONDS]
                                             waits for a frame after line MARK that shows KEY
                                             (an xdotool name or chord) held down, or up
  frame_log.py showing LOG [SECONDS] TEXT... waits until the window rests on a frame showing
                                             every TEXT (any case), as the words of write
  frame_log.py drawn LOG [SECONDS] TEXT...   as showing, on any frame, at rest or not (a moving
                                             progress bar never rests)
  frame_log.py write LOG NAME                NAME.json, NAME.txt and NAME.tsv of the frame on screen
  frame_log.py find NAME.json TEXT [X0 Y0 X1 Y1]
                                             the centre of the first drawn text TEXT (any case)
                                             whose centre lies in the box, in reading order
  frame_log.py within NAME.json X0 Y0 X1 Y1  the drawn texts whose centre lies in the box
  frame_log.py crop NAME X0 Y0 X1 Y1 OUT     OUT.txt and OUT.tsv of the words of NAME.json whose
                                             centre lies in the box (the TSV's boxes from its corner)
  frame_log.py compare TXT OCR               whether OCR holds half the long words of TXT

The waits read the file again only when it has grown; they fail (exit 1) past their deadline.
"""
import json
import os
import re
import sys
import time

DEADLINE = 60.0


def read_lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    # A line still being written has no line feed yet.
    return [json.loads(line) for line in data.split("\n")[:-1] if line]


def wait_until(path, test, seconds=DEADLINE):
    """Calls test(lines) each time the log changes until it gives a value other than None."""
    end = time.monotonic() + seconds
    size = -1
    while True:
        try:
            now = os.stat(path).st_size
        except FileNotFoundError:
            now = -1
        if now != size:
            size = now
            result = test(read_lines(path))
            if result is not None:
                return result
        if time.monotonic() > end:
            return None
        time.sleep(0.02)


def is_frame(line):
    return "frame" in line


def last_frame(lines):
    for line in reversed(lines):
        if is_frame(line):
            return line
    return None


def at_rest(lines):
    return bool(lines) and lines[-1].get("rest") is True


def settled_after(mark, quiet=False):
    def test(lines):
        if quiet and lines and lines[-1].get("next") is not None:
            return None
        if at_rest(lines) and any(is_frame(line) for line in lines[mark:]):
            return True
        return None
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


def key_seen(mark, chord, down):
    parts = [key_names(part) for part in chord.split("+")]

    def test(lines):
        for line in lines[mark:]:
            if not is_frame(line):
                continue
            keys = frame_keys(line)
            held = [any(n in keys for n in names) for names in parts]
            if (down and all(held)) or (not down and not any(held)):
                return True
        return None
    return test


def visual_lines(frame):
    """The frame's words as a person reads them: lines on screen top to bottom, each holding the
    words of every item drawn on it left to right, with the block (item, in reading order) and line
    (within the item) each came from. Words that touch or overlap, such as a name drawn in two
    colours, are one word, as a reader sees them."""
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
            if merged and word["rect"][0] - merged[-1][0]["rect"][2] <= 0.1 * height:
                last = merged[-1][0]
                rect = [last["rect"][0], min(last["rect"][1], word["rect"][1]),
                        max(last["rect"][2], word["rect"][2]), max(last["rect"][3], word["rect"][3])]
                merged[-1] = ({"word": last["word"] + word["word"], "rect": rect}, merged[-1][1], merged[-1][2])
            else:
                merged.append((word, block, number))
        out.append(merged)
    return out


def text_lines(frame):
    return [" ".join(w["word"] for w, _, _ in line) for line in visual_lines(frame)]


def tsv(frame):
    """The words in tesseract's TSV layout at twice the window's size."""
    out = ["level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext"]
    for line in visual_lines(frame):
        for number, (w, block, line_num) in enumerate(line, start=1):
            x0, y0, x1, y1 = (round(2 * v) for v in w["rect"])
            out.append(f"5\t1\t{block}\t1\t{line_num}\t{number}\t{x0}\t{y0}\t{x1 - x0}\t{y1 - y0}\t96\t{w['word']}")
    return "\n".join(out) + "\n"


def write_words(frame, name):
    with open(name + ".txt", "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in text_lines(frame)))
    with open(name + ".tsv", "w", encoding="utf-8") as f:
        f.write(tsv(frame))


def write(log, name):
    frame = last_frame(read_lines(log)) or {"frame": None, "texts": []}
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


def showing(texts, rest=True):
    wanted = [t.lower() for t in texts]

    def test(lines):
        frame = last_frame(lines)
        if (rest and not at_rest(lines)) or frame is None:
            return None
        text = "\n".join(text_lines(frame)).lower()
        return True if all(t in text for t in wanted) else None
    return test


def find(name, text, box):
    with open(name, encoding="utf-8") as f:
        frame = json.load(f)
    lo_x, lo_y, hi_x, hi_y = box
    items = sorted(frame.get("texts", []), key=lambda t: (round(t["rect"][1]), t["rect"][0]))
    for item in items:
        x0, y0, x1, y1 = item["rect"]
        x, y = (x0 + x1) / 2, (y0 + y1) / 2
        if item["text"].lower() == text.lower() and lo_x <= x <= hi_x and lo_y <= y <= hi_y:
            print(int(x), int(y))
            return True
    return False


def within(name, box):
    with open(name, encoding="utf-8") as f:
        frame = json.load(f)
    lo_x, lo_y, hi_x, hi_y = box
    for item in sorted(frame.get("texts", []), key=lambda t: (round(t["rect"][1]), t["rect"][0])):
        x0, y0, x1, y1 = item["rect"]
        if lo_x <= (x0 + x1) / 2 <= hi_x and lo_y <= (y0 + y1) / 2 <= hi_y:
            print(item["text"])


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


def main(argv):
    command, log = argv[1], argv[2]
    if command == "lines":
        print(len(read_lines(log)))
    elif command == "frames":
        print(sum(1 for line in read_lines(log) if is_frame(line)))
    elif command == "pointer":
        frame = last_frame(read_lines(log))
        pointer = frame and frame["input"]["pointer"]
        if pointer:
            print(int(pointer[0]), int(pointer[1]))
    elif command == "settle":
        seconds = float(argv[4]) if len(argv) > 4 else DEADLINE
        return 0 if wait_until(log, settled_after(int(argv[3])), seconds) else 1
    elif command == "quiet":
        seconds = float(argv[4]) if len(argv) > 4 else DEADLINE
        return 0 if wait_until(log, settled_after(int(argv[3]), quiet=True), seconds) else 1
    elif command == "key":
        seconds = float(argv[6]) if len(argv) > 6 else DEADLINE
        return 0 if wait_until(log, key_seen(int(argv[3]), argv[4], argv[5] == "down"), seconds) else 1
    elif command == "showing":
        return 0 if wait_until(log, showing(argv[4:]), float(argv[3])) else 1
    elif command == "drawn":
        return 0 if wait_until(log, showing(argv[4:], rest=False), float(argv[3])) else 1
    elif command == "write":
        write(log, argv[3])
    elif command == "find":
        box = [float(v) for v in argv[4:8]] + [0, 0, 1e9, 1e9][len(argv[4:8]):]
        return 0 if find(log, argv[3], box) else 1
    elif command == "within":
        within(log, [float(v) for v in argv[3:7]])
    elif command == "crop":
        crop(log, [float(v) for v in argv[3:7]], argv[7])
    elif command == "compare":
        return 0 if compare(log, argv[3]) else 1
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
