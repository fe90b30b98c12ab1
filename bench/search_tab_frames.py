#!/usr/bin/env python3
"""The Search tab's frame in the real window on a long book, against ripgrep on the same text.

    bench/search_tab_frames.py MIREFOLD_DEV APP [--words N [N...]] [--rounds N] [--cpu N] [--keep DIR]

For each size N (200,000, 800,000 and 1,600,000 words by default) a project is generated as the
active project of a fresh data folder, its plain text exported (MIREFOLD_DEV export txt), and APP
started on one processor (taskset) with software GL, MIREFOLD_DEBUG and the frame log on, under a
bare virtual display (an optimised build with the frame log, such as RelWithDebInfo). Once the
first frame is at rest it clicks the rail's Search tab, which opens the Tools panel's Search tab
with the query field focused. Each round then types "th" and waits until the window rests, types
"e" and waits again, presses End three times (the caret is at the end already, so the key changes
nothing; each press and release is a frame of its own), and empties the field (Ctrl+A, BackSpace).

The figures are the program's own "ui took" debug lines (the time the frame's interface code ran,
without the GL drawing), each paired with the "frame ... events [...]" line before it:
  new_ms     the frame whose events hold the "e": the one that shows the hits of the new query "the";
  same_ms    the frames of the End keys after it: the panel with the same query and its hits kept;
  beyond_ms  new_ms less same_ms, what the new query's hits cost beyond the panel's other frames;
and, in the same run on the same processor, `rg -F -c -i the` over the exported text, as a process
(user plus system time, rg_ms). `ratio` is beyond_ms over rg_ms, `whole_ratio` new_ms over rg_ms;
all are medians over the rounds. They are printed as one JSON line per size, then as a summary.
The waits follow the window through the frame log, as the window checks do (tests/app/frame_log.py);
every wait fails with a message past its deadline.
"""

import argparse
import glob
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))

import frame_log  # noqa: E402  (tests/app/frame_log.py)
from typing_frames import Failed, Window, frames_of, start_display  # noqa: E402
from window_figures import make_library  # noqa: E402

QUERY_HEAD = "th"
QUERY_LAST = "e"
SAME_FRAMES = 3


def median(values):
    ordered = sorted(values)
    mid = len(ordered) // 2
    return ordered[mid] if len(ordered) % 2 else (ordered[mid - 1] + ordered[mid]) / 2


def rg_seconds(cpu, plain):
    """User plus system time of one `rg -F -c -i the` over PLAIN, run on processor CPU."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["taskset", "-c", str(cpu), "rg", "-F", "-c", "-i", QUERY_HEAD + QUERY_LAST, plain], check=True,
        stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    # taskset execs rg in the same process, so the child's times are rg's own.
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def search_tab_icon(log):
    """The centre of the rail's Search tab in the last frame drawn."""
    frame = frame_log.tail(log)[0]
    icons = [icon for icon in (frame or {}).get("icons", []) if icon.get("icon") == "search"]
    if not icons:
        raise Failed("no Search tab on the rail in the first frame")
    x0, y0, x1, y1 = icons[-1]["rect"]
    return (x0 + x1) / 2, (y0 + y1) / 2


def has_text(events, text):
    return "Text(" + json.dumps(text) + ")" in events


def has_end_key(events):
    return "key: End," in events


def one_round(window):
    window.xdotool("type", "--delay", "120", QUERY_HEAD)
    window.settle("typing " + QUERY_HEAD)
    start = os.path.getsize(window.err_path)
    window.xdotool("type", QUERY_LAST)
    window.settle("typing " + QUERY_LAST)
    for _ in range(SAME_FRAMES):
        window.key("End")
    frames = frames_of(window.err_path, start)
    new = [ms for events, ms, _ in frames if has_text(events, QUERY_LAST)]
    same = [ms for events, ms, _ in frames if has_end_key(events) and not has_text(events, QUERY_LAST)]
    if not new:
        raise Failed("no frame took the last letter of the query")
    if not same:
        raise Failed("no frame took the End key after the query")
    window.key("ctrl+a")
    window.key("BackSpace")
    return new[0], median(same)


def measure(args, words, root, display):
    data = make_library(args.dev, words, root)
    plain = os.path.join(root, "plain.txt")
    subprocess.run([args.dev, "export", "txt", os.path.join(root, "generated.json"), plain], check=True,
        stdout=subprocess.DEVNULL)
    load_before = open("/proc/loadavg").read().split()[:3]
    window = Window(args.app, data, display, args.cpu, root)
    rounds = []
    try:
        window.await_first_frame()
        x, y = search_tab_icon(window.log)
        window.click(x, y)
        for _ in range(args.rounds):
            new_ms, same_ms = one_round(window)
            rg_ms = 1000 * rg_seconds(args.cpu, plain)
            rounds.append({"new_ms": new_ms, "same_ms": same_ms, "rg_ms": round(rg_ms, 2)})
    finally:
        window.stop()
    load_after = open("/proc/loadavg").read().split()[:3]
    new_ms = median([r["new_ms"] for r in rounds])
    beyond_ms = median([r["new_ms"] - r["same_ms"] for r in rounds])
    rg_ms = median([r["rg_ms"] for r in rounds])
    return {
        "words": words, "rounds": rounds, "new_ms": new_ms, "same_ms": median([r["same_ms"] for r in rounds]),
        "beyond_ms": round(beyond_ms, 2), "rg_ms": round(rg_ms, 2), "ratio": round(beyond_ms / rg_ms, 2),
        "whole_ratio": round(new_ms / rg_ms, 2), "plain_bytes": os.path.getsize(plain),
        "loadavg_before": load_before, "loadavg_after": load_after,
    }


def summary(r):
    return (f"{r['words']:>9} words: new query's frame {r['new_ms']:.1f} ms, other frames {r['same_ms']:.1f} ms, "
        f"beyond {r['beyond_ms']:.1f} ms; rg {r['rg_ms']:.1f} ms; ratio {r['ratio']:.2f} (whole frame {r['whole_ratio']:.2f}); "
        f"load {' '.join(r['loadavg_before'])} -> {' '.join(r['loadavg_after'])}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("app")
    parser.add_argument("--words", type=int, nargs="+", default=[200000, 800000, 1600000])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--keep", help="a folder to keep each size's frame log and the program's error output in")
    args = parser.parse_args()
    results = []
    for words in args.words:
        root = tempfile.mkdtemp(prefix="mirefold-search-tab-")
        xvfb, display = start_display()
        try:
            results.append(measure(args, words, root, display))
        except Failed as failure:
            print("search_tab_frames: " + str(failure), file=sys.stderr)
            return 1
        finally:
            xvfb.terminate()
            xvfb.wait()
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                for name in ("frames.jsonl", "app.err"):
                    if os.path.exists(os.path.join(root, name)):
                        shutil.copy(os.path.join(root, name), os.path.join(args.keep, f"{words}-{name}"))
            shutil.rmtree(root, ignore_errors=True)
        print(json.dumps(results[-1]), flush=True)
    for r in results:
        print(summary(r))
    return 0


if __name__ == "__main__":
    sys.exit(main())
