#!/usr/bin/env python3
"""Frame times of typing in the real window on a long book, under a bare virtual display.

    bench/typing_frames.py MIREFOLD_DEV APP [--words N] [--cpu N] [--chars N] [--delay MS] [--keep DIR]

Generates a project of N words (200,000 by default) as the active project of a fresh data folder
and starts APP on one processor with software GL, MIREFOLD_DEBUG and the frame log on. Once the
first frame is at rest it clicks a word of the document, types CHARS characters (300 by default)
a key every DELAY ms (40 by default), waits until the window has drawn them, gone quiet and saved
the project (its file's revision moved on), and does that once more. Then, at the end of the
paragraph typed into, it inserts a table from the command palette and presses Tab once.

The frame times are the program's own "ui took" debug lines (the time the frame's interface code
ran, without the GL drawing), each paired with the "frame ... at T events [...]" line before it.
The figures cover the frames from the first click on: all of them, those whose events hold key or
text input, the longest one without any event (the autosave's frame, as a rule), and the frame
that took the Tab. Beside them, the time from the start of one key frame to the start of the next
while typing: the whole frame with the GL drawing, the buffer swap and the frame log, as long as
the window draws slower than the keys come (fewer frames than keys shows that). They are printed
as one JSON line, then as a readable summary. The waits follow the window through the
frame log, as the window checks do (tests/app/frame_log.py): after each input a marker key is
sent that the window counts in its next rest line. Every wait fails with a message past its
deadline.
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))

import frame_log  # noqa: E402  (tests/app/frame_log.py)
from window_figures import make_library  # noqa: E402

WORDS = "the lamp by the harbour wall was lit again and nobody came down to see it "


# How a table block is stored in the project file.
TABLE_BLOCK = '"tag":"table"'


class Failed(Exception):
    pass


def typed_text(count):
    return (WORDS * (count // len(WORDS) + 1))[:count]


def start_display():
    """Starts Xvfb on a free display and waits until it takes clients (it names its display then)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        stderr=subprocess.DEVNULL, pass_fds=(write,))
    os.close(write)
    deadline = time.monotonic() + 30
    number = b""
    with os.fdopen(read, "rb") as pipe:
        # -displayfd writes the number and a line feed once the server is ready.
        os.set_blocking(pipe.fileno(), False)
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                xvfb.kill()
                raise Failed("Xvfb did not start within 30 s")
            chunk = pipe.read()
            if chunk:
                number += chunk
            else:
                time.sleep(0.05)
    return xvfb, ":" + number.decode().strip()


def no_key_repeat(display):
    # A key whose release comes late to a busy window would repeat.
    import ctypes
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    handle = x.XOpenDisplay(display.encode())
    if not handle:
        raise Failed("could not open the display to turn the key repeat off")
    x.XAutoRepeatOff(handle)
    x.XCloseDisplay(handle)


def project_revision(path):
    with open(path, "rb") as f:
        head = f.read(4096)
    m = re.search(rb'"revision":\s*([0-9]+)', head)
    return int(m.group(1)) if m else json.load(open(path, encoding="utf-8"))["revision"]


class Window:
    """The running program, its frame log and the inputs sent to it."""

    def __init__(self, app, data, display, cpu, root):
        self.display = display
        self.log = os.path.join(root, "frames.jsonl")
        self.err_path = os.path.join(root, "app.err")
        self.err = open(self.err_path, "w")
        env = dict(os.environ, DISPLAY=display, MIREFOLD_DATA_DIR=data, MIREFOLD_DEBUG="1", MIREFOLD_FRAME_LOG=self.log,
            LIBGL_ALWAYS_SOFTWARE="1", ASAN_OPTIONS="detect_leaks=0")
        self.proc = subprocess.Popen(["taskset", "-c", str(cpu), app], env=env, stderr=self.err, stdout=subprocess.DEVNULL)
        self.mark = 0
        self.marks = 0
        self.wid = None

    def wait(self, test, seconds, what):
        def alive_test():
            if self.proc.poll() is not None:
                raise Failed(f"the program ended (status {self.proc.returncode}) while waiting for {what}; see {self.err_path}")
            return test()
        # wait_until looks again only when the log grows: a dead program is noticed at the deadline.
        if frame_log.wait_until(self.log, alive_test, seconds) is None:
            if self.proc.poll() is not None:
                raise Failed(f"the program ended (status {self.proc.returncode}) while waiting for {what}; see {self.err_path}")
            raise Failed(f"no {what} within {seconds:.0f} s")

    def xdotool(self, *args):
        self.mark = frame_log.size_of(self.log)
        env = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["xdotool", *args], env=env, check=True, timeout=600)
        subprocess.run(["xdotool", "key", "Pause"], env=env, check=True, timeout=60)
        self.marks += 1

    def settle(self, what, seconds=120):
        self.wait(frame_log.settled_after(self.log, self.mark, self.marks), seconds, f"rest after {what}")

    def quiet(self, what, seconds=120):
        self.wait(frame_log.settled_after(self.log, self.mark, self.marks, quiet=True), seconds, f"quiet rest after {what}")

    def await_first_frame(self):
        self.wait(frame_log.at_rest(self.log), 300, "first frame at rest")
        env = dict(os.environ, DISPLAY=self.display)
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.proc.pid)], env=env,
                capture_output=True, text=True, timeout=60).stdout.split()
        except subprocess.TimeoutExpired:
            found = []
        if not found:
            raise Failed("no visible window of the program within 60 s")
        self.wid = found[0]
        no_key_repeat(self.display)
        # A window that opened under the pointer may not know where it is.
        self.xdotool("mousemove", "--window", self.wid, "601", "501")
        self.xdotool("mousemove", "--window", self.wid, "600", "500")
        self.settle("moving the pointer in")

    def click(self, x, y):
        self.xdotool("mousemove", "--window", self.wid, str(int(x)), str(int(y)), "click", "1")
        self.settle(f"the click at {int(x)} {int(y)}")

    def key(self, *keys):
        self.xdotool("key", "--delay", "120", *keys)
        self.settle("the keys " + " ".join(keys))

    def type(self, text, delay_ms):
        # xdotool's delay came out as about twice the time from one key to the next (300 keys at
        # --delay 40 took 6.5 s); the figures print the interval it came to.
        self.xdotool("type", "--delay", str(2 * delay_ms), text)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.err.close()


def document_word(log):
    """The centre of a word in the middle of the text item with the most words on screen: the
    document's prose."""
    frame = frame_log.tail(log)[0]
    texts = frame.get("texts", []) if frame else []
    if not texts:
        raise Failed("the first frame drew no text")
    prose = max(texts, key=lambda t: len(t["words"]))
    if len(prose["words"]) < 40:
        raise Failed("no document text on screen (the largest text item has %d words)" % len(prose["words"]))
    x0, y0, x1, y1 = prose["words"][len(prose["words"]) // 2]["rect"]
    return (x0 + x1) / 2, (y0 + y1) / 2


def wait_for_save(window, project, before, what, seconds=120):
    """The window is quiet (the editor's pause and the autosave have run) and the project file
    holds a revision after BEFORE."""
    window.quiet(what, seconds)
    deadline = time.monotonic() + seconds
    while project_revision(project) <= before:
        if time.monotonic() > deadline:
            raise Failed(f"the project file's revision stayed {before} for {seconds} s after {what}")
        time.sleep(0.1)
    return project_revision(project)


FRAME_LINE = re.compile(r"^frame (\d+) at ([0-9.]+)s focused \w+ events (.*)$")
TOOK_LINE = re.compile(r"^  ui took ([0-9.]+) ms$")


def frames_of(err_path, start=0):
    """(events text, ms, start s) of each frame whose lines begin at or after byte START of the
    error log."""
    with open(err_path, "rb") as f:
        f.seek(start)
        lines = f.read().decode("utf-8", "replace").split("\n")
    out, events, began = [], None, None
    for line in lines:
        m = FRAME_LINE.match(line)
        if m:
            events, began = m.group(3), float(m.group(2))
            continue
        m = TOOK_LINE.match(line)
        if m and events is not None:
            out.append((events, float(m.group(1)), began))
            events = None
    return out


def typing_intervals(frames):
    """Milliseconds from the start of each key frame to the start of the next one when that is a
    key frame too: while keys keep coming faster than the window draws, the next frame starts as
    soon as this one is on screen, so this is the whole frame (interface, GL drawing, buffer swap
    and the frame log), not only its interface time."""
    return [round(1000 * (b[2] - a[2]), 1) for a, b in zip(frames, frames[1:]) if has_key_input(a[0]) and has_key_input(b[0])]


def has_key_input(events):
    return "Key {" in events or "Text(" in events


def figures(times):
    if not times:
        return {"count": 0, "median_ms": None, "p99_ms": None, "max_ms": None}
    ordered = sorted(times)
    # Nearest rank.
    rank = lambda q: ordered[min(len(ordered) - 1, max(0, -(-len(ordered) * q // 100) - 1))]
    mid = len(ordered) // 2
    median = ordered[mid] if len(ordered) % 2 else (ordered[mid - 1] + ordered[mid]) / 2
    return {"count": len(ordered), "median_ms": round(median, 2), "p99_ms": rank(99), "max_ms": ordered[-1]}


def run(args, root, display):
    data = make_library(args.dev, args.words, root)
    project = glob.glob(os.path.join(data, "library", "projects", "*.json"))[0]
    tables_before = open(project, encoding="utf-8").read().count(TABLE_BLOCK)
    load_before = open("/proc/loadavg").read().split()[:3]
    window = Window(args.app, data, display, args.cpu, root)
    try:
        window.await_first_frame()
        first = frames_of(window.err_path)
        start = os.path.getsize(window.err_path)
        x, y = document_word(window.log)
        window.click(x, y)
        revision = project_revision(project)
        rounds, intervals = [], []
        for n in (1, 2):
            before = os.path.getsize(window.err_path)
            began = time.monotonic()
            window.type(typed_text(args.chars), args.delay)
            typed_s = time.monotonic() - began
            window.settle(f"typing round {n}")
            drawn_s = time.monotonic() - began
            revision = wait_for_save(window, project, revision, f"typing round {n}")
            typed = frames_of(window.err_path, before)
            keys = [ms for events, ms, _ in typed if has_key_input(events)]
            intervals += typing_intervals(typed)
            rounds.append(dict(figures(keys), typed_s=round(typed_s, 2), drawn_s=round(drawn_s, 2),
                ms_per_key=round(1000 * typed_s / args.chars, 1),
                whole_frame=figures(typing_intervals(typed))))
        # A new table after the paragraph typed into (the editor has no key to the document's end),
        # from the command palette, then one Tab in it.
        window.key("End")
        window.key("ctrl+shift+p")
        window.type("table", 80)
        window.settle("the palette query")
        window.key("Return")
        before_tab = os.path.getsize(window.err_path)
        window.key("Tab")
        after_tab = frames_of(window.err_path, before_tab)
        tab = [ms for events, ms, _ in after_tab if "key: Tab, pressed: true" in events]
        if not tab:
            raise Failed("no frame took the Tab key")
        revision = wait_for_save(window, project, revision, "the table and Tab")
        if open(project, encoding="utf-8").read().count(TABLE_BLOCK) <= tables_before:
            raise Failed("the saved project has no new table")
        frames = frames_of(window.err_path, start)
    finally:
        window.stop()
    load_after = open("/proc/loadavg").read().split()[:3]
    idle = [ms for events, ms, _ in frames if events == "[]"]
    result = {
        "words": args.words, "chars_per_round": args.chars, "key_delay_ms": args.delay,
        "first_frame_ms": first[0][1] if first else None,
        "all": figures([ms for _, ms, _ in frames]),
        "key_input": figures([ms for events, ms, _ in frames if has_key_input(events)]),
        "whole_frame_while_typing": figures(intervals),
        "longest_without_input_ms": max(idle) if idle else None, "frames_without_input": len(idle),
        "rounds": rounds,
        "tab_ms": tab[0], "after_tab_max_ms": max(ms for _, ms, _ in after_tab),
        "loadavg_before": load_before, "loadavg_after": load_after,
    }
    return result


def summary(r):
    f = lambda v: "-" if v is None else "%.1f" % v
    line = lambda name, s: f"{name:<22} {s['count']:6d} frames  median {f(s['median_ms'])} ms  p99 {f(s['p99_ms'])} ms  max {f(s['max_ms'])} ms"
    out = [f"{r['words']} words, {r['chars_per_round']} characters a round, a key every {r['key_delay_ms']} ms",
        f"first frame            {f(r['first_frame_ms'])} ms",
        "interface time of each frame (the program's \"ui took\"):",
        line("all frames", r["all"]), line("frames with key input", r["key_input"])]
    for n, s in enumerate(r["rounds"], 1):
        out.append(line(f"  round {n} key input", s) + f"  (typed in {s['typed_s']} s, {s['ms_per_key']} ms a key; drawn by {s['drawn_s']} s)")
    out += ["whole frame while typing (start to start of back-to-back key frames; with GL drawing and the frame log):",
        line("key frames", r["whole_frame_while_typing"])]
    for n, s in enumerate(r["rounds"], 1):
        out.append(line(f"  round {n}", s["whole_frame"]))
    out += [f"longest frame without input {f(r['longest_without_input_ms'])} ms (of {r['frames_without_input']})",
        f"Tab in the new table   {f(r['tab_ms'])} ms (longest frame until rest {f(r['after_tab_max_ms'])} ms)",
        "load average           before " + " ".join(r["loadavg_before"]) + ", after " + " ".join(r["loadavg_after"])]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("app")
    parser.add_argument("--words", type=int, default=200000)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--chars", type=int, default=300)
    parser.add_argument("--delay", type=int, default=40, help="milliseconds between keys")
    parser.add_argument("--keep", help="a folder to keep the frame log, the program's error output and the project file in")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="mirefold-typing-")
    xvfb, display = start_display()
    try:
        result = run(args, root, display)
    except Failed as failure:
        print("typing_frames: " + str(failure), file=sys.stderr)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            kept = [os.path.join(root, name) for name in ("frames.jsonl", "app.err")]
            kept += glob.glob(os.path.join(root, "data", "library", "projects", "*.json"))
            for path in kept:
                if os.path.exists(path):
                    shutil.copy(path, args.keep)
        shutil.rmtree(root, ignore_errors=True)
    print(json.dumps(result))
    print(summary(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
