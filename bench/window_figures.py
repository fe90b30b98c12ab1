#!/usr/bin/env python3
"""Start-up, memory and idle figures of the real window under a bare virtual display.

    bench/window_figures.py MIREFOLD_DEV APP [APP...] [--words N] [--rounds N] [--cpu N] [--empty]

Generates a project of N words (200,000 by default), makes it the active project of a fresh data
folder (or leaves the library empty with --empty), and starts each APP that many times, the APPs
alternating, on one processor with software GL and MIREFOLD_DEBUG set. Each round reports: the
seconds from launching the process to the first frame on screen (the program's own "first frame
shown" debug line counts from the process start; the time to its first "ui took" line as seen
from here is printed beside it), the processor time the process had used 10 s after the start,
its private memory (Pss_Anon) then, and how often the window thread ran and how many frames it
drew during the following 10 idle seconds.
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


def one_round(app, data, display, cpu):
    env = dict(os.environ, DISPLAY=display, MIREFOLD_DATA_DIR=data, MIREFOLD_DEBUG="1", LIBGL_ALWAYS_SOFTWARE="1")
    started = time.monotonic()
    proc = subprocess.Popen(["taskset", "-c", str(cpu), app], env=env, stderr=subprocess.PIPE, text=True)
    seen = {}
    lines = []

    def read():
        for line in proc.stderr:
            lines.append(line)
            if "ui took" in line and "ui" not in seen:
                seen["ui"] = time.monotonic() - started
            m = re.search(r"first frame shown at ([0-9.]+)s", line)
            if m and "shown" not in seen:
                seen["shown"] = float(m.group(1))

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
    return seen.get("shown"), seen.get("ui"), cpu, pss, after - before, frames_after - frames_before


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("apps", nargs="+")
    parser.add_argument("--words", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--empty", action="store_true")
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
        print("round  app  shown_s  ui_line_s  cpu_s_at_10s  pss_anon_mib  window_thread_runs_10s  frames_10s")
        fmt = lambda v: "-" if v is None else "%.3f" % v
        for n in range(args.rounds):
            for i, app in enumerate(args.apps):
                shown, ui, cpu, pss, runs, frames = one_round(app, data, display, args.cpu)
                print("%5d  %3d  %7s  %9s  %12.2f  %12.1f  %22d  %10d" % (n + 1, i + 1, fmt(shown), fmt(ui), cpu, pss / 1024.0, runs, frames),
                    flush=True)
        print("load average:", open("/proc/loadavg").read().strip())
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
