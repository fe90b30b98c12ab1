#!/usr/bin/env python3
"""What the frame log itself costs the window while typing at a line's end on a long book.

    bench/frame_log_cost.py MIREFOLD_DEV APP [--words N] [--cpu N] [--chars N] [--delay MS] [--rounds N]

Generates a project of N words (200,000 by default) and starts APP (an optimised build with the
frame log) on one processor with software GL and MIREFOLD_DEBUG, in turns with the frame log on
and off, ROUNDS times each (2 by default), on a fresh copy of the data folder each time. A first
run with the log finds where to type: the end of the longest line of the document's prose on
screen, so that every few keys a word wraps onto the next line and moves the rest of the
paragraph. Each run clicks there, types CHARS characters (60 by default) a key every DELAY ms
(120 by default, slower than the window draws, so each key has a frame of its own), and waits
until the window has taken every key (its debug lines show a frame for each). The figures are the
window thread's run time (/proc schedstat) from the first key to the last key's frame, per key,
and the interface time ("ui took") of the key frames: median and largest. The difference between
the runs with and without the log is what the log costs: its recording in the frame and its line
written after it.
"""

import argparse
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
from typing_frames import Failed, Window, frames_of, has_key_input, start_display, typed_text  # noqa: E402
from window_figures import make_library  # noqa: E402

FIRST_FRAME_LINE = re.compile(r"first frame shown at")


def line_end(log):
    """Just right of the last word of the longest line of the prose on screen."""
    frame = frame_log.tail(log)[0]
    prose = max(frame.get("texts", []), key=lambda t: len(t["words"]))
    lines = {}
    for word in prose["words"]:
        lines.setdefault(word["line"], []).append(word)
    top, bottom = prose["rect"][1] + 40, prose["rect"][3] - 80
    inside = [w for w in lines.values() if min(x["rect"][1] for x in w) >= top and max(x["rect"][3] for x in w) <= bottom]
    if not inside:
        raise Failed("no line of the document inside the view")
    words = max(inside, key=lambda w: max(x["rect"][2] for x in w))
    last = max(words, key=lambda x: x["rect"][2])
    return last["rect"][2] - 1, (last["rect"][1] + last["rect"][3]) / 2


def window_run_ns(pid):
    return int(open(f"/proc/{pid}/task/{pid}/schedstat").read().split()[0])


class Plain:
    """The program without the frame log: waits read its debug lines."""

    def __init__(self, app, data, display, cpu, root):
        self.display = display
        self.err_path = os.path.join(root, "app.err")
        self.err = open(self.err_path, "w")
        env = dict(os.environ, DISPLAY=display, MIREFOLD_DATA_DIR=data, MIREFOLD_DEBUG="1", LIBGL_ALWAYS_SOFTWARE="1")
        env.pop("MIREFOLD_FRAME_LOG", None)
        self.proc = subprocess.Popen(["taskset", "-c", str(cpu), app], env=env, stderr=self.err, stdout=subprocess.DEVNULL)

    def wait_for(self, test, seconds, what):
        deadline = time.monotonic() + seconds
        while not test():
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise Failed(f"no {what} within {seconds} s")
            time.sleep(0.02)

    def text(self):
        return open(self.err_path, encoding="utf-8", errors="replace").read()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        self.err.close()


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=True, timeout=600)


def one_run(args, template, root, display, logged, at):
    data = os.path.join(root, "data")
    shutil.copytree(template, data)
    window = Window(args.app, data, display, args.cpu, root) if logged else Plain(args.app, data, display, args.cpu, root)
    try:
        if logged:
            window.await_first_frame()
            wid = window.wid
        else:
            window.wait_for(lambda: FIRST_FRAME_LINE.search(window.text()), 120, "first frame")
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(window.proc.pid)],
                env=dict(os.environ, DISPLAY=display), capture_output=True, text=True, timeout=60).stdout.split()
            wid = found[0]
        if at is None:
            at = line_end(window.log)
        xdotool(display, "mousemove", "--window", wid, str(int(at[0])), str(int(at[1])), "click", "1")
        # The click's frames are over once the editor's caret is placed: a key frame comes next.
        time.sleep(1.5)
        before_bytes = os.path.getsize(window.err_path)
        before = window_run_ns(window.proc.pid)
        xdotool(display, "type", "--delay", str(args.delay), typed_text(args.chars))
        typed = lambda: sum(1 for events, _, _ in frames_of(window.err_path, before_bytes) if has_key_input(events)) >= args.chars
        if logged:
            window.wait(typed, 120, "a frame for every key")
        else:
            window.wait_for(typed, 120, "a frame for every key")
        after = window_run_ns(window.proc.pid)
        keys = sorted(ms for events, ms, _ in frames_of(window.err_path, before_bytes) if has_key_input(events))
        return at, {"log": logged, "window_ms_per_key": round((after - before) / 1e6 / args.chars, 2),
            "ui_median_ms": keys[len(keys) // 2], "ui_max_ms": keys[-1], "key_frames": len(keys)}
    finally:
        window.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("app")
    parser.add_argument("--words", type=int, default=200000)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--chars", type=int, default=60)
    parser.add_argument("--delay", type=int, default=120)
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="mirefold-logcost-")
    xvfb, display = start_display()
    try:
        print("load average before:", open("/proc/loadavg").read().strip(), flush=True)
        template = make_library(args.dev, args.words, os.path.join(root, "template"))
        at, results = None, []
        for n in range(args.rounds):
            for logged in (True, False):
                run_root = os.path.join(root, f"r{n}-{'log' if logged else 'plain'}")
                os.makedirs(run_root)
                at, r = one_run(args, template, run_root, display, logged, at)
                results.append(r)
                print(json.dumps(r), flush=True)
        for logged in (True, False):
            mine = [r for r in results if r["log"] == logged]
            print(f"{'with' if logged else 'without'} the frame log: window thread {sorted(r['window_ms_per_key'] for r in mine)} ms a key,"
                f" ui median {[r['ui_median_ms'] for r in mine]} ms, largest {[r['ui_max_ms'] for r in mine]} ms")
        print("load average after:", open("/proc/loadavg").read().strip())
    except Failed as failure:
        print("frame_log_cost: " + str(failure), file=sys.stderr)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
