#!/usr/bin/env python3
"""Start-up, memory, idle and frame figures of the real window under a bare virtual display.

    bench/window_figures.py MIREFOLD_DEV APP [APP...] [--words N] [--rounds N] [--cpu N] [--empty]
        [--bare BARE_WINDOW] [--typing-app APP] [--first-starts]

Generates a project of N words (200,000 by default), makes it the active project of a fresh data
folder (or leaves the library empty with --empty), and starts each APP that many times, the APPs
alternating, on one processor with software GL and MIREFOLD_DEBUG set, each program on a copy of
that data folder of its own. Each round reports: the seconds from launching the process to the first
frame on screen (the program's own "first frame shown" debug line counts from the process start; the
time to its first "ui took" line as seen from here is printed beside it), the processor time the
process had used when that frame was on screen, the interface time of that first frame (its "ui
took"), the processor time the process had used 10 s after the start, its private memory (Pss_Anon)
then, and how often the window thread ran and how many frames it drew during the following 10 idle
seconds. Every round of a program starts on its same data folder, so the first start of a program
rasterises its interface fonts and keeps them there, and the later rounds, which make the medians,
take them from there as a writer's later starts do; the summary gives the first start apart, with
its own share above the bare window.

With --first-starts, every round starts without the kept interface fonts, font folders and
interface program (their files are removed from the data folder before each start), so every round
is a first start and the medians are those of first starts.

With --bare, the reference program bench/bare_window (a bare SDL2 window with an OpenGL 3.3
context that clears and swaps once) takes its turn in every round, and the summary gives each
APP's own share of the processor time to the first frame and of the private memory: the APP's
median less the reference's, and the APP's median as a multiple of the reference's.

With --typing-app, one run of bench/typing_frames.py on that program (an optimised build with the
frame log, such as RelWithDebInfo) follows the rounds, on the same project size and processor,
and the summary gives its window-frame figures: the longest frame without input (the frame the
autosave lands in) and the 99th percentile of the frames that took key input.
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


def make_library(dev, words, root):
    project_path = os.path.join(root, "generated.json")
    subprocess.run([dev, "gen-project", "--words", str(words), "--seed", "7", project_path], check=True, stdout=subprocess.DEVNULL)
    text = open(project_path, encoding="utf-8").read()
    project_id = json.loads(text)["id"]
    data = os.path.join(root, "data")
    projects = os.path.join(data, "library", "projects")
    os.makedirs(projects)
    with open(os.path.join(projects, project_id + ".json"), "w", encoding="utf-8") as out:
        out.write('{"id":' + json.dumps(project_id) + ',"revision":1,"project":' + text + "}")
    with open(os.path.join(data, "library", "settings.json"), "w", encoding="utf-8") as out:
        out.write(json.dumps({"active": project_id, "progress": {}}, indent=2))
    return data


def pss_anon_kib(pid):
    for line in open(f"/proc/{pid}/smaps_rollup"):
        if line.startswith("Pss_Anon:"):
            return int(line.split()[1])
    return -1


def processor_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def runs_of(pid, tid):
    # The third field counts the times the task was put on a processor.
    return int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[2])


# The program keeps its rasterised interface fonts, the font folders the system's configuration
# names and its linked interface program here, in its data folder; a first start finds none.
KEPT_AT_FIRST_START = ("interface-fonts.cache", "font-folders.cache", "interface-program.cache")

FIRST_FRAME_LINE = re.compile(r"first frame shown at ([0-9.]+)s, ([0-9.]+)s of processor time")
UI_TOOK_LINE = re.compile(r"ui took ([0-9.]+) ms")


def one_round(app, data, display, cpu):
    # The reference program holds its window past the second measure.
    env = dict(os.environ, DISPLAY=display, MIREFOLD_DATA_DIR=data, MIREFOLD_DEBUG="1", LIBGL_ALWAYS_SOFTWARE="1",
        BARE_WINDOW_HOLD_SECONDS="30")
    started = time.monotonic()
    proc = subprocess.Popen(["taskset", "-c", str(cpu), app], env=env, stderr=subprocess.PIPE, text=True)
    seen = {}
    lines = []

    def read():
        for line in proc.stderr:
            lines.append(line)
            took = UI_TOOK_LINE.search(line)
            if took and "ui" not in seen:
                seen["ui"] = time.monotonic() - started
                seen["first_ui_ms"] = float(took.group(1))
            m = FIRST_FRAME_LINE.search(line)
            if m and "shown" not in seen:
                seen["shown"] = float(m.group(1))
                seen["first_cpu"] = float(m.group(2))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    time.sleep(max(0.0, started + 10.0 - time.monotonic()))
    pss = pss_anon_kib(proc.pid)
    cpu = processor_seconds(proc.pid)
    before = runs_of(proc.pid, proc.pid)
    frames_before = sum("ui took" in l for l in lines)
    time.sleep(10.0)
    after = runs_of(proc.pid, proc.pid)
    frames_after = sum("ui took" in l for l in lines)
    proc.terminate()
    proc.wait(timeout=30)
    return {"shown_s": seen.get("shown"), "ui_line_s": seen.get("ui"), "first_cpu_s": seen.get("first_cpu"),
        "first_ui_ms": seen.get("first_ui_ms"), "cpu_s_at_10s": cpu, "pss_anon_mib": pss / 1024.0, "runs_10s": after - before,
        "frames_10s": frames_after - frames_before}


def median(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return None
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


SUMMED = ("shown_s", "first_cpu_s", "first_ui_ms", "cpu_s_at_10s", "pss_anon_mib")


def summary(names, results, bare, first_starts=False):
    """The first start of each program apart (it rasterises the interface fonts), then the medians
    of the later starts per program (of every start, all first ones, with first_starts) and, with a
    reference program, each one's share above it."""
    fmt = lambda v, spec="%.3f": "-" if v is None else spec % v
    out = ["first start  " + "  ".join("%12s" % key for key in SUMMED)]
    for name in names:
        out.append("%-11s  " % name + "  ".join("%12s" % fmt(results[name][0][key]) for key in SUMMED))
    if bare:
        base = results["bare"][0]["first_cpu_s"]
        for name in names:
            own = results[name][0]["first_cpu_s"]
            if name != "bare" and own is not None and base is not None:
                out.append(f"{name}: first start's processor time to the first frame {own:.3f}s, own share {own - base:.3f}s above the bare window's {base:.3f}s")
    later = {name: results[name] if first_starts else results[name][1:] or results[name] for name in names}
    medians = {name: {key: median(r[key] for r in later[name]) for key in SUMMED} for name in names}
    out.append("medians of the first starts" if first_starts else "medians of the later starts")
    out.append("medians   " + "  ".join("%12s" % key for key in SUMMED))
    for name in names:
        out.append("%-8s  " % name + "  ".join("%12s" % fmt(medians[name][key]) for key in SUMMED))
    if bare:
        floor = medians["bare"]
        for name in names:
            if name == "bare":
                continue
            for key, what in (("first_cpu_s", "processor time to the first frame"), ("pss_anon_mib", "private memory at 10 s")):
                own, base = medians[name][key], floor[key]
                if own is None or base is None:
                    continue
                unit = "s" if key == "first_cpu_s" else " MiB"
                ratio = own / base if base else float("inf")
                out.append(f"{name}: {what} {own:.3f}{unit}, own share {own - base:.3f}{unit} above the bare window's {base:.3f}{unit}"
                    f" ({ratio:.2f} times the bare window)")
    return "\n".join(out)


def typing_figures(args, root, display):
    """One typing run of bench/typing_frames.py on its own fresh data folder and display."""
    import typing_frames  # the typing driver imports this file's make_library

    typing_root = os.path.join(root, "typing")
    os.makedirs(typing_root)
    run_args = argparse.Namespace(dev=args.dev, app=args.typing_app, words=args.words, cpu=args.cpu, chars=args.chars, delay=args.delay)
    try:
        result = typing_frames.run(run_args, typing_root, display)
    except typing_frames.Failed as failure:
        return "window frames: the typing run failed: " + str(failure)
    return (f"window frames ({args.words} words, {args.typing_app}): autosave frame (longest without input)"
        f" {result['longest_without_input_ms']} ms, typing p99 {result['key_input']['p99_ms']} ms"
        f" (median {result['key_input']['median_ms']} ms of {result['key_input']['count']} key frames)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("apps", nargs="+")
    parser.add_argument("--words", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--empty", action="store_true")
    parser.add_argument("--bare", help="the reference program bench/bare_window, run in every round")
    parser.add_argument("--first-starts", action="store_true", help="remove the kept interface fonts and font folders before every start")
    parser.add_argument("--typing-app", help="a build with the frame log to run bench/typing_frames.py on after the rounds")
    parser.add_argument("--chars", type=int, default=300, help="characters a typing round (with --typing-app)")
    parser.add_argument("--delay", type=int, default=40, help="milliseconds between keys (with --typing-app)")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="mirefold-figures-")
    display = ":%d" % (90 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        if args.empty:
            data = os.path.join(root, "data")
            os.makedirs(data)
        else:
            data = make_library(args.dev, args.words, root)
        programs = [("app%d" % (i + 1), app) for i, app in enumerate(args.apps)] + ([("bare", args.bare)] if args.bare else [])
        # A data folder for each program, so that each one's first start is a first start.
        folders = {}
        for name, _ in programs:
            folders[name] = data + "-" + name
            shutil.copytree(data, folders[name])
        results = {name: [] for name, _ in programs}
        print("load average before:", open("/proc/loadavg").read().strip())
        print("round  program  shown_s  ui_line_s  first_cpu_s  first_ui_ms  cpu_s_at_10s  pss_anon_mib  window_thread_runs_10s  frames_10s")
        fmt = lambda v, spec="%.3f": "-" if v is None else spec % v
        for n in range(args.rounds):
            for name, app in programs:
                if args.first_starts:
                    for kept in KEPT_AT_FIRST_START:
                        cache = os.path.join(folders[name], kept)
                        if os.path.exists(cache):
                            os.remove(cache)
                r = one_round(app, folders[name], display, args.cpu)
                results[name].append(r)
                print("%5d  %7s  %7s  %9s  %11s  %11s  %12.2f  %12.1f  %22d  %10d" % (n + 1, name, fmt(r["shown_s"]), fmt(r["ui_line_s"]),
                    fmt(r["first_cpu_s"]), fmt(r["first_ui_ms"], "%.1f"), r["cpu_s_at_10s"], r["pss_anon_mib"], r["runs_10s"],
                    r["frames_10s"]), flush=True)
        print(summary([name for name, _ in programs], results, bool(args.bare), args.first_starts))
        print("load average:", open("/proc/loadavg").read().strip())
        if args.typing_app:
            print(typing_figures(args, root, display), flush=True)
            print("load average after typing:", open("/proc/loadavg").read().strip())
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
