#!/usr/bin/env python3
"""The frames of the first second after start-up, on books of several sizes, under a bare virtual display.

    bench/startup_frames.py MIREFOLD_DEV APP [--words N [N...]] [--rounds N] [--cpu N] [--bare BARE_WINDOW]
        [--frame-log] [--seconds S]

For each size N (50,000, 200,000, 800,000 and 1,600,000 words by default) a project is generated
and made the active project of a data folder, and APP is started ROUNDS times (3 by default) on
one processor (taskset) with software GL and MIREFOLD_DEBUG set; with --frame-log the frame log is
on as well, as in the window checks. Every round starts on the same data folder, so the first
start of each size rasterises the interface fonts and the later ones take them from there.

Each round reads the program's "ui took" debug lines (the time each frame's interface code ran)
from the start until S seconds (1 by default) after its "first frame shown" line, and reports them
all, in order, the largest of them, the seconds to the first frame on screen and the processor
time used by then. With --bare, the reference program bench/bare_window (a bare SDL2 window that
clears and swaps once) takes its turn in every round, and its seconds and processor time to its
first frame are given beside the program's in the same run. The load average is printed before
and after.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from typing_frames import Failed, start_display  # noqa: E402
from window_figures import make_library, median  # noqa: E402

FIRST_FRAME_LINE = re.compile(r"first frame shown at ([0-9.]+)s, ([0-9.]+)s of processor time")
UI_TOOK_LINE = re.compile(r"ui took ([0-9.]+) ms")
# How long a start may take to show its first frame before the round fails.
FIRST_FRAME_DEADLINE = 120.0


def one_start(app, data, display, cpu, seconds, frame_log_path=None):
    env = dict(os.environ, DISPLAY=display, MIREFOLD_DATA_DIR=data, MIREFOLD_DEBUG="1", LIBGL_ALWAYS_SOFTWARE="1",
        BARE_WINDOW_HOLD_SECONDS="30", ASAN_OPTIONS="detect_leaks=0")
    env.pop("MIREFOLD_FRAME_LOG", None)
    if frame_log_path:
        env["MIREFOLD_FRAME_LOG"] = frame_log_path
    proc = subprocess.Popen(["taskset", "-c", str(cpu), app], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    frames = []
    shown = {}
    done = threading.Event()

    def read():
        for line in proc.stderr:
            took = UI_TOOK_LINE.search(line)
            if took and not done.is_set():
                frames.append(float(took.group(1)))
            m = FIRST_FRAME_LINE.search(line)
            if m and "at" not in shown:
                shown.update(at=time.monotonic(), seconds=float(m.group(1)), cpu=float(m.group(2)))
        done.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    deadline = time.monotonic() + FIRST_FRAME_DEADLINE
    try:
        while "at" not in shown:
            if done.is_set() or proc.poll() is not None:
                raise Failed(f"{app} ended (status {proc.poll()}) before its first frame")
            if time.monotonic() > deadline:
                raise Failed(f"{app} showed no first frame within {FIRST_FRAME_DEADLINE:.0f} s")
            time.sleep(0.01)
        # The window of frames counted ends S seconds after the first frame was seen on screen.
        time.sleep(max(0.0, shown["at"] + seconds - time.monotonic()))
        done.set()
        return {"shown_s": shown["seconds"], "first_cpu_s": shown["cpu"], "ui_ms": list(frames),
            "largest_ui_ms": max(frames) if frames else None}
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("app")
    parser.add_argument("--words", type=int, nargs="+", default=[50000, 200000, 800000, 1600000])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--bare", help="the reference program bench/bare_window, started in every round")
    parser.add_argument("--frame-log", action="store_true", help="run the program with the frame log on")
    parser.add_argument("--seconds", type=float, default=1.0, help="seconds after the first frame whose frames are counted")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="mirefold-startup-")
    xvfb, display = start_display()
    summary = []
    try:
        print("load average before:", open("/proc/loadavg").read().strip(), flush=True)
        for words in args.words:
            folder = os.path.join(root, f"w{words}")
            os.makedirs(folder)
            data = make_library(args.dev, words, folder)
            rounds, bare = [], []
            for n in range(args.rounds):
                log = os.path.join(folder, f"frames-{n + 1}.jsonl") if args.frame_log else None
                r = one_start(args.app, data, display, args.cpu, args.seconds, log)
                rounds.append(r)
                line = {"words": words, "round": n + 1, **r}
                if args.bare:
                    b = one_start(args.bare, data, display, args.cpu, 0.0)
                    bare.append(b)
                    line["bare_shown_s"], line["bare_first_cpu_s"] = b["shown_s"], b["first_cpu_s"]
                print(json.dumps(line), flush=True)
            later = rounds[1:] or rounds
            summary.append((words, rounds[0], median(r["largest_ui_ms"] for r in later), median(r["first_cpu_s"] for r in later),
                median(b["first_cpu_s"] for b in bare) if bare else None, median(len(r["ui_ms"]) for r in later)))
    except Failed as failure:
        print("startup_frames: " + str(failure), file=sys.stderr)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)
    fmt = lambda v, spec="%.3f": "-" if v is None else spec % v
    print("words      largest ui ms (first start / later, median)  frames  cpu to first frame s (first / later)  bare cpu s")
    for words, first, largest, cpu, bare_cpu, count in summary:
        print("%9d  %14s / %-28s  %6s  %16s / %-18s  %s" % (words, fmt(first["largest_ui_ms"], "%.1f"), fmt(largest, "%.1f"),
            fmt(count, "%.0f"), fmt(first["first_cpu_s"]), fmt(cpu), fmt(bare_cpu)))
    print("load average after:", open("/proc/loadavg").read().strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
