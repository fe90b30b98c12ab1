#!/usr/bin/env python3
"""What one keystroke costs in the real window on a long book, under a bare virtual display.

    bench/keystroke_pixels.py MIREFOLD_DEV APP [APP...] [--words N [N...]] [--rounds N] [--keys N]
        [--cpu N] [--pause S] [--keep DIR] [--paced S] [--before-click S] [--roomy-line PX] [--cut-line] [--band ROWS]
        [--size WxH]

For each size N (200,000 words by default; several may be given) a project is generated and, for
every launch, made the active project of a fresh data folder. Each round starts every APP once,
the APPs alternating, on one processor (taskset) with software GL, MIREFOLD_DEBUG and the frame log
on (an optimised build with the frame log, such as RelWithDebInfo). Once the first frame is at rest
it clicks a word of the document and waits until the window is quiet; then it types KEYS letters
and spaces (30 by default), one at a time:

  - the whole window is grabbed, the key goes down, and the window is grabbed again and again
    until the picture differs from the one before the key: the time from the key going down to
    the end of that grab is the key's time to changed pixels;
  - the key goes up, and the script waits until the window rests after it (a marker key after
    the release, counted by the window's next rest line, as the window checks wait);
  - then a writer's pause of PAUSE seconds (0.7 by default), in which the editor's pause and the
    autosave may run, and a wait for the window's next rest before the next key.

With --paced S it types as a person does after a click instead: each round waits until the window
rests, lets BEFORE_CLICK seconds pass (1.5 by default: the window lets its kept frame go a second
into a rest, as a writer reading before the click would see), clicks a word (xdotool, as above) and
without waiting for the window, S seconds after the click and S seconds apart (0.2 s), types KEYS
keys. Each key's time to changed pixels is taken as above, but against a grab just before the key,
and its processor time is the run time of the program's threads from the key going down to the
next key (the last one: S seconds). The first key's figures and the later keys' are given apart,
with the damage the frame log gives for the first frame holding each key (the area it redrew, in
framebuffer pixels, "full" as the whole window), and the click's processor time, from the click to
the first key (a click may do work that spares the first key). One launch makes PACED_ROUNDS rounds. A key that
makes a line's last word wrap moves the rest of its paragraph, which the damage rightly redraws:
So does a first key that scrolls a line the view cuts into view, for the whole page. --roomy-line
PX clicks into a line PX pixels or more shorter than the longest and well inside the view instead,
so the first key's figures are the key's own; --cut-line clicks into the last line on screen, the
one the view cuts at its bottom, where the caret's row must be brought into view.

With --band ROWS the grabs take only ROWS rows of the window, its whole width, centred on the
clicked line: a whole window's grab takes milliseconds of its own, which hide a frame's worth of
difference between two programs; a band around the caret holds every key's changed pixels unless
the key scrolls.

A key whose first frame after it did not hold the key down (a frame of a timer came first, so the
changed pixels may be that frame's) is left out of the times and counted as "disturbed".

Over the keys of a round it also takes the processor time of all the program's threads (the run
time in /proc/PID/task/*/schedstat; a thread that ended during the round is not counted), the
frames the window ran (the frame log's frame lines) and, of those, the frames it drew (a frame whose
draw data equals what is on screen presents nothing, and its line says so), each divided by the
number of keys: a
keystroke's cost with its pause, drawing, saving and whatever else it set off, the frame log's
own writing included (the same for every APP).

The grabs and keys go over one connection to the display that the script keeps open: XGetImage
(what xwd takes) and the XTEST extension (what xdotool key sends). Starting xwd or xdotool for
each grab or key opens a new connection each time, which took from 10 to 140 ms on a loaded
machine, longer than what is measured. The clicks before the keys go through xdotool as in
bench/typing_frames.py.

It prints one JSON line per APP and size, then a readable summary with the medians over all keys
and rounds, and with two APPs the second's medians as a multiple of the first's; `uptime`'s load
average before and after. Every wait fails with a message past its deadline; the only fixed
pause is the writer's.
"""

import argparse
import ctypes
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))

import frame_log  # noqa: E402  (tests/app/frame_log.py)
from typing_frames import Failed, Window, document_word, start_display, typed_text  # noqa: E402
from window_figures import make_library, median  # noqa: E402

# The editor brings the caret's row into view with this much of the text around it.
REVEAL = 16

# Past this a key's pixels or the rest after it count as never coming.
KEY_DEADLINE_S = 60.0


class Display:
    """One kept connection to the display: whole-window grabs and keys sent through XTEST."""

    class Image(ctypes.Structure):
        # The head of Xlib's XImage, as far as the pixels.
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
            ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
            ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
            ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, display):
        x = self.x = ctypes.CDLL("libX11.so.6")
        t = self.t = ctypes.CDLL("libXtst.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
            ctypes.c_ulong, ctypes.c_int]
        t.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        # Xlib's own handler ends the process on an X error; a failed grab is told as a failure.
        self.errors = []
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._handler = handler_type(lambda _display, _event: self.errors.append(1) or 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self._handler)
        self.handle = x.XOpenDisplay(display.encode())
        if not self.handle:
            raise Failed(f"could not open the display {display}")
        ints = [ctypes.c_int() for _ in range(4)]
        if not t.XTestQueryExtension(self.handle, *(ctypes.byref(i) for i in ints)):
            raise Failed("the display has no XTEST extension to send keys through")

    def size(self, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XGetGeometry(self.handle, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            raise Failed(f"could not read the size of the window {window}")
        return w.value, h.value

    def grab(self, window, width, height, top=0):
        """The window's pixels as bytes, HEIGHT rows from row TOP."""
        ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2
        image = self.x.XGetImage(self.handle, window, 0, top, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            raise Failed(f"could not grab the window {window} ({width}x{height})")
        head = self.Image.from_address(image)
        pixels = ctypes.string_at(head.data, head.bytes_per_line * head.height)
        # What XDestroyImage does for an image XGetImage made.
        self.x.XFree(head.data)
        self.x.XFree(image)
        return pixels

    def keycode(self, name):
        code = self.x.XKeysymToKeycode(self.handle, self.x.XStringToKeysym(name.encode()))
        if not code:
            raise Failed(f"the display's keyboard has no key for {name}")
        return code

    def key(self, code, down):
        self.t.XTestFakeKeyEvent(self.handle, code, 1 if down else 0, 0)
        self.x.XFlush(self.handle)

    def close(self):
        self.x.XCloseDisplay(self.handle)


def run_time_ns(pid):
    """The run time of every thread the process has now, from the scheduler's statistics."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            total += int(open(path).read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended between the listing and the read
    return total


def frame_lines(log, start, end):
    """Frame lines (not rest lines) the log has between the byte offsets START and END."""
    with open(log, "rb") as f:
        f.seek(start)
        data = f.read(end - start)
    return [line for line in data.split(b"\n") if line and not frame_log.is_rest(line.decode("utf-8", "replace"))]


def keysym_of(char):
    return "space" if char == " " else char


class Keys:
    """The window under measurement and the keys sent to it over the kept connection."""

    def __init__(self, window, display, pause, band=None):
        self.window, self.display, self.pause = window, display, pause
        self.wid = int(window.wid)
        self.width, self.height = display.size(self.wid)
        self.marker = display.keycode("Pause")
        # (top row, rows) of the band the key's pixels are looked for in; the whole window without.
        self.band = band
        # Per paced round, the processor milliseconds from the click to the first key.
        self.click_cpu_ms = []

    def grab(self):
        if self.band:
            return self.display.grab(self.wid, self.width, self.band[1], self.band[0])
        return self.display.grab(self.wid, self.width, self.height)

    def picture_at_rest(self, what):
        """The window's pixels grabbed while its log ends with a rest line, and the log's size.
        A frame logs its line before its pixels reach the screen: one logged before the grab may
        still change them after it, so the log must not have grown across the grab."""
        resting = frame_log.at_rest(self.window.log)
        while True:
            self.window.wait(resting, KEY_DEADLINE_S, f"rest {what}")
            mark = frame_log.size_of(self.window.log)
            still = resting()
            picture = self.grab()
            if still and frame_log.size_of(self.window.log) == mark:
                return picture, mark

    def press(self, name):
        """Seconds from the key going down to the end of the first grab that differs from the one
        before, the seconds a grab took, and whether the first frame after the key held it down."""
        code = self.display.keycode(name)
        window, display = self.window, self.display
        before, mark = self.picture_at_rest(f"before the key {name}")
        grabs = 0
        sent = time.monotonic()
        display.key(code, True)
        while True:
            after = self.grab()
            seen = time.monotonic()
            grabs += 1
            if after != before:
                break
            if seen - sent > KEY_DEADLINE_S:
                raise Failed(f"the window's pixels had not changed {KEY_DEADLINE_S:.0f} s after the key {name}")
            if window.proc.poll() is not None:
                raise Failed(f"the program ended (status {window.proc.returncode}) after the key {name}; see {window.err_path}")
        display.key(code, False)
        # The marker after the release: the next rest line that counts it comes after the window
        # has taken the release too.
        display.key(self.marker, True)
        display.key(self.marker, False)
        window.marks += 1
        window.wait(frame_log.settled_after(window.log, mark, window.marks), KEY_DEADLINE_S, f"rest after the key {name}")
        after_key = frame_log.After(window.log, mark)
        after_key.read()
        first = next(after_key.frames(), None)
        held = first is not None and any(n in frame_log.frame_keys(first) for n in frame_log.key_names(name))
        return seen - sent, (seen - sent) / grabs, held

    def paced_key(self, name, next_at):
        """One key without waiting for the window: seconds to changed pixels against a grab just
        before it, the processor nanoseconds until NEXT_AT (monotonic), and the log offset before it."""
        code = self.display.keycode(name)
        before = self.grab()
        mark = frame_log.size_of(self.window.log)
        start_ns = run_time_ns(self.window.proc.pid)
        sent = time.monotonic()
        self.display.key(code, True)
        while True:
            after = self.grab()
            seen = time.monotonic()
            if after != before:
                break
            if seen - sent > KEY_DEADLINE_S:
                raise Failed(f"the window's pixels had not changed {KEY_DEADLINE_S:.0f} s after the key {name}")
        self.display.key(code, False)
        time.sleep(max(0.0, next_at - time.monotonic()))
        return seen - sent, run_time_ns(self.window.proc.pid) - start_ns, mark, sent

    def key_frame(self, name, mark):
        """The frame log's line of the first frame after MARK, whether it held key NAME, and the
        area its kept frame drew again (the whole window's when it drew it whole)."""
        after = frame_log.After(self.window.log, mark)
        after.read()
        first = next(after.frames(), None)
        if first is None:
            return False, None
        held = any(n in frame_log.frame_keys(first) for n in frame_log.key_names(name))
        damage = first.get("damage")
        if damage is None:
            return held, 0
        if damage == "full":
            return held, "full"
        return held, sum((b[2] - b[0]) * (b[3] - b[1]) for b in damage)

    def paced_round(self, chars, interval, before_click, word):
        """A click after a rest, then CHARS at a person's pace; the first key apart from the rest."""
        window = self.window
        window.wait(frame_log.at_rest(window.log), KEY_DEADLINE_S, "rest before the click")
        time.sleep(before_click)
        env = dict(os.environ, DISPLAY=window.display)
        click_ns = run_time_ns(window.proc.pid)
        subprocess.run(["xdotool", "mousemove", "--window", window.wid, str(int(word[0])), str(int(word[1])), "click", "1"], env=env,
            check=True, timeout=60)
        next_at = time.monotonic() + interval
        time.sleep(interval)
        # What the click cost the program: its processor time from the click to the first key.
        self.click_cpu_ms.append(round((run_time_ns(window.proc.pid) - click_ns) / 1e6, 2))
        keys = []
        for char in chars:
            name = keysym_of(char)
            next_at += interval
            took, cpu_ns, mark, sent = self.paced_key(name, next_at)
            held, damage = self.key_frame(name, mark)
            # When the key went down (monotonic seconds), to find its stretch in a profile taken
            # with the same clock (perf record -k CLOCK_MONOTONIC).
            keys.append({"key_to_pixels_ms": round(1000 * took, 1), "cpu_ms": round(cpu_ns / 1e6, 2), "held": held, "damage": damage,
                "sent": round(sent, 6)})
        # The typed keys go again, so the next round clicks into the same text.
        for _ in chars:
            self.press("BackSpace")
        return keys

    def round(self, chars):
        """One round of keys with their pauses, from a quiet window after the click."""
        pid = self.window.proc.pid
        start_log = frame_log.size_of(self.window.log)
        start_ns = run_time_ns(pid)
        threads = len(os.listdir(f"/proc/{pid}/task"))
        times, grab_times, disturbed = [], [], 0
        for char in chars:
            name = keysym_of(char)
            took, grab, held = self.press(name)
            grab_times.append(grab)
            if held:
                times.append(took)
            else:
                disturbed += 1
            time.sleep(self.pause)
        self.window.wait(frame_log.at_rest(self.window.log), KEY_DEADLINE_S, "rest after the last pause")
        end_ns = run_time_ns(pid)
        lines = frame_lines(self.window.log, start_log, frame_log.size_of(self.window.log))
        frames = len(lines)
        # A frame whose draw data equals the one on screen presents nothing; its line says so.
        drawn = sum(1 for line in lines if b'"drawn":false' not in line)
        keys = len(chars)
        return {"keys": keys, "key_to_pixels_ms": [round(1000 * t, 1) for t in times], "disturbed": disturbed,
            "median_key_to_pixels_ms": in_ms(median(times)), "grab_ms": in_ms(median(grab_times)),
            "cpu_ms_per_key": round((end_ns - start_ns) / 1e6 / keys, 2), "frames_per_key": round(frames / keys, 2),
            "drawn_frames_per_key": round(drawn / keys, 2), "threads": [threads, len(os.listdir(f"/proc/{pid}/task"))]}


def in_ms(seconds):
    """Seconds as milliseconds, rounded for the report."""
    return None if seconds is None else round(1000 * seconds, 1)


def one_launch(app, template, root, display, args, offset):
    data = os.path.join(root, "data")
    shutil.copytree(template, data)
    window = Window(app, data, display, args.cpu, root)
    connection = None
    try:
        window.await_first_frame()
        x, y = document_word(window.log)
        if args.paced:
            if args.roomy_line:
                x, y = roomy_word(window.log, args.roomy_line)
            elif args.cut_line:
                x, y = cut_word(window.log)
            connection = Display(display)
            keys = Keys(window, connection, args.pause, caret_band(connection, window, y, args.band))
            text = typed_text(offset + args.keys)[offset:]
            rounds = [keys.paced_round(text, args.paced, args.before_click, (x, y)) for _ in range(args.paced_rounds)]
            for keys_of_round, click_ms in zip(rounds, keys.click_cpu_ms):
                keys_of_round[0]["click_cpu_ms"] = click_ms
            return rounds
        window.click(x, y)
        window.quiet("the click into the document", 300)
        connection = Display(display)
        keys = Keys(window, connection, args.pause, caret_band(connection, window, y, args.band))
        # Each launch types the next stretch of the same text, so the rounds' words differ.
        text = typed_text(offset + args.keys)[offset:]
        return keys.round(text)
    finally:
        if connection:
            connection.close()
        window.stop()
        if args.keep:
            kept = os.path.join(args.keep, os.path.basename(root))
            os.makedirs(kept, exist_ok=True)
            for name in ("frames.jsonl", "app.err"):
                if os.path.exists(os.path.join(root, name)):
                    shutil.copy(os.path.join(root, name), kept)


def window_size(data, size):
    """Opens the window at SIZE ("WIDTHxHEIGHT") in the top left corner: the window state the
    program keeps in its data folder."""
    width, height = (int(v) for v in size.lower().split("x"))
    with open(os.path.join(data, "window.ron"), "w", encoding="utf-8") as out:
        out.write(f'(\n    x: 0,\n    y: 0,\n    width: {width},\n    height: {height},\n    maximized: false,\n    interface: "",\n)\n')


def caret_band(connection, window, y, rows):
    """The band of ROWS window rows centred on row Y, inside the window; None for no band."""
    if not rows:
        return None
    height = connection.size(int(window.wid))[1]
    rows = min(int(rows), height)
    top = max(0, min(int(y) - rows // 2, height - rows))
    return top, rows


def roomy_word(log, room):
    """The centre of a word in the middle of a line of the document's prose that ends ROOM pixels
    or more short of the longest line and stands well inside the view: keys typed into it cannot
    wrap a word onto the next line, which would move the rest of the paragraph, nor scroll the line
    into view, which would move the page, and measure that instead of the key."""
    frame = frame_log.tail(log)[0]
    prose = max(frame.get("texts", []), key=lambda t: len(t["words"]))
    lines = {}
    for word in prose["words"]:
        lines.setdefault(word["line"], []).append(word)
    right = max(w["rect"][2] for w in prose["words"])
    # A line the view cuts (or all but cuts) is scrolled into view by the first key, which moves the
    # whole page.
    top, bottom = prose["rect"][1] + REVEAL, prose["rect"][3] - REVEAL
    roomy = [words for words in lines.values() if len(words) >= 5 and right - max(w["rect"][2] for w in words) >= room
        and min(w["rect"][1] for w in words) >= top and max(w["rect"][3] for w in words) <= bottom]
    if not roomy:
        raise Failed(f"no line of the document on screen ends {room} pixels short of the others")
    words = roomy[len(roomy) // 2]
    x0, y0, x1, y1 = words[len(words) // 2]["rect"]
    return (x0 + x1) / 2, (y0 + y1) / 2


def cut_word(log):
    """The centre of the shown part of a word in the prose's last line on screen, one the view cuts
    at its bottom: the logged word boxes stop at the view's edge, so that line is lower than the
    others."""
    frame = frame_log.tail(log)[0]
    prose = max(frame.get("texts", []), key=lambda t: len(t["words"]))
    lines = {}
    for word in prose["words"]:
        lines.setdefault(word["line"], []).append(word)
    height = lambda words: max(w["rect"][3] for w in words) - min(w["rect"][1] for w in words)
    typical = median([height(words) for words in lines.values()])
    last = max(lines.values(), key=lambda words: max(w["rect"][3] for w in words))
    if height(last) >= typical - 1:
        raise Failed("the view cuts no line of the document's prose")
    x0, y0, x1, y1 = last[len(last) // 2]["rect"]
    return (x0 + x1) / 2, (y0 + y1) / 2


def paced_figures(name, app, words, rounds, launches=0):
    """The first key after each click apart from the later keys, as medians over the rounds."""
    first = [r[0] for r in rounds]
    later = [k for r in rounds for k in r[1:]]
    pick = lambda keys, key: rounded(median([k[key] for k in keys if k["held"]]))
    return {"name": name, "app": app, "words": words, "rounds": len(rounds),
        "first_key_cpu_ms": pick(first, "cpu_ms"), "later_keys_cpu_ms": pick(later, "cpu_ms"),
        "first_key_to_pixels_ms": pick(first, "key_to_pixels_ms"), "later_keys_to_pixels_ms": pick(later, "key_to_pixels_ms"),
        "click_cpu_ms": rounded(median([k["click_cpu_ms"] for k in first if "click_cpu_ms" in k])),
        # The launch's first key: whatever the program does once per run at the first edit.
        "first_rounds_first_keys": [{"cpu_ms": k["cpu_ms"], "key_to_pixels_ms": k["key_to_pixels_ms"], "damage": k["damage"]}
            for k in first[::max(1, len(first) // max(1, launches))]] if launches else [],
        "first_key_damage": [k["damage"] for k in first], "later_keys_damage": sorted({str(k["damage"]) for k in later}),
        "disturbed": sum(1 for k in first + later if not k["held"]), "per_round": rounds}


def paced_summary(results, interval):
    out = [f"medians over the rounds (a click, then keys {interval} s apart without waiting for the window)"]
    out.append("%-8s %9s %14s %16s %16s %18s %18s %10s" % ("app", "words", "click cpu ms", "first cpu ms", "later cpu ms",
        "first ->pixels ms", "later ->pixels ms", "disturbed"))
    fmt = lambda v: "-" if v is None else "%.2f" % v
    for r in results:
        out.append("%-8s %9d %14s %16s %16s %18s %18s %10d" % (r["name"], r["words"], fmt(r["click_cpu_ms"]), fmt(r["first_key_cpu_ms"]),
            fmt(r["later_keys_cpu_ms"]), fmt(r["first_key_to_pixels_ms"]), fmt(r["later_keys_to_pixels_ms"]), r["disturbed"]))
        out.append(f"  first keys' damage (pixels): {r['first_key_damage']}; later keys': {r['later_keys_damage']}")
        out.append(f"  each launch's first key: {r['first_rounds_first_keys']}")
    return "\n".join(out)


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def collected(name, app, words, rounds):
    times = [t for r in rounds for t in r["key_to_pixels_ms"]]
    return {"name": name, "app": app, "words": words, "rounds": len(rounds), "keys_per_round": rounds[0]["keys"],
        "median_key_to_pixels_ms": rounded(median(times)), "disturbed": sum(r["disturbed"] for r in rounds),
        "median_cpu_ms_per_key": rounded(median([r["cpu_ms_per_key"] for r in rounds])),
        "median_frames_per_key": rounded(median([r["frames_per_key"] for r in rounds])),
        "median_drawn_frames_per_key": rounded(median([r["drawn_frames_per_key"] for r in rounds])),
        "median_grab_ms": rounded(median([r["grab_ms"] for r in rounds])), "per_round": rounds}


def rounded(value):
    return None if value is None else round(value, 2)


def summary(results, programs, pause):
    out = [f"medians (key to changed pixels over all keys; processor time and frames per key over the rounds; a {pause} s pause after each key)"]
    out.append("%-8s %9s %22s %20s %15s %12s %10s %9s" % ("app", "words", "key->pixels ms", "cpu ms/key+pause", "frames/key",
        "drawn/key", "disturbed", "grab ms"))
    fmt = lambda v: "-" if v is None else "%.2f" % v
    for r in results:
        out.append("%-8s %9d %22s %20s %15s %12s %10d %9s" % (r["name"], r["words"], fmt(r["median_key_to_pixels_ms"]),
            fmt(r["median_cpu_ms_per_key"]), fmt(r["median_frames_per_key"]), fmt(r["median_drawn_frames_per_key"]),
            r["disturbed"], fmt(r["median_grab_ms"])))
    if len(programs) == 2:
        first, second = (name for name, _ in programs)
        for words in sorted({r["words"] for r in results}):
            a, b = (next(r for r in results if r["words"] == words and r["name"] == name) for name in (first, second))
            ratio = lambda key: "-" if not a[key] or b[key] is None else "%.2f" % (b[key] / a[key])
            out.append(f"{second} / {first} at {words} words: key->pixels {ratio('median_key_to_pixels_ms')},"
                f" cpu per key {ratio('median_cpu_ms_per_key')}, frames per key {ratio('median_frames_per_key')}")
    for name, app in programs:
        out.append(f"{name}: {app}")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("apps", nargs="+")
    parser.add_argument("--words", type=int, nargs="+", default=[200000])
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--keys", type=int, default=30, help="keys a round")
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--pause", type=float, default=0.7, help="seconds of a writer's pause after each key")
    parser.add_argument("--keep", help="a folder to keep each launch's frame log and error output in")
    parser.add_argument("--paced", type=float, help="seconds between the click and the keys and between keys: a person's pace")
    parser.add_argument("--before-click", type=float, default=1.5, help="seconds of rest before each click (with --paced)")
    parser.add_argument("--roomy-line", type=float, default=0,
        help="with --paced, click into a line this many pixels shorter than the longest, so the keys wrap no word")
    parser.add_argument("--cut-line", action="store_true",
        help="with --paced, click into the line the view cuts at its bottom instead, as a writer clicking there would")
    parser.add_argument("--size", help="the window's size, WIDTHxHEIGHT (the program's default without)")
    parser.add_argument("--band", type=int, default=0,
        help="grab only this many rows of the window around the clicked line, whole width, to find a key's pixels sooner")
    parser.add_argument("--paced-rounds", type=int, default=5, help="clicks and their keys a launch (with --paced)")
    args = parser.parse_args()
    # The same program may be given twice, to see how far two runs of one build differ.
    programs = [("app%d" % (i + 1), app) for i, app in enumerate(args.apps)]
    root = tempfile.mkdtemp(prefix="mirefold-keys-")
    xvfb, display = start_display()
    results = []
    try:
        print("before:", uptime(), flush=True)
        for words in args.words:
            os.makedirs(os.path.join(root, f"w{words}"))
            template = make_library(args.dev, words, os.path.join(root, f"w{words}"))
            if args.size:
                window_size(template, args.size)
            rounds = {name: [] for name, _ in programs}
            for n in range(args.rounds):
                for name, app in programs:
                    launch = os.path.join(root, f"w{words}-r{n + 1}-{name}")
                    os.makedirs(launch)
                    r = one_launch(app, template, launch, display, args, n * args.keys)
                    if args.paced:
                        rounds[name].extend(r)
                        print(f"# {words} words, launch {n + 1}, {name}: first keys {[k[0] for k in r]}", file=sys.stderr, flush=True)
                        continue
                    rounds[name].append(r)
                    print(f"# {words} words, round {n + 1}, {name}: key->pixels median {r['median_key_to_pixels_ms']} ms,"
                        f" cpu {r['cpu_ms_per_key']} ms/key, {r['frames_per_key']} frames/key, disturbed {r['disturbed']};"
                        f" {uptime()}", file=sys.stderr, flush=True)
            for name, app in programs:
                result = (paced_figures(name, app, words, rounds[name], args.rounds) if args.paced
                    else collected(name, app, words, rounds[name]))
                results.append(result)
                print(json.dumps(result), flush=True)
    except Failed as failure:
        print("keystroke_pixels: " + str(failure), file=sys.stderr)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)
    print(paced_summary(results, args.paced) if args.paced else summary(results, programs, args.pause))
    print("after:", uptime())
    return 0


if __name__ == "__main__":
    sys.exit(main())
