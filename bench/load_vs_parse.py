#!/usr/bin/env python3
"""Whole-process load timing: `mirefold-dev load FILE` against a bare nlohmann::json::parse program
on the same bytes, run alternately; prints the medians and their ratio (wall clock and processor
time, user plus system).

usage: load_vs_parse.py [BUILD_DIR] [--file FILE] [--runs N]
Without --file, a project of about 14 MiB is generated into a temporary folder first."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

WORDS_FOR_14_MIB = 1650000


def run_once(argv):
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed: {proc.stderr.read().decode(errors='replace')}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir", nargs="?", default="build/bench")
    parser.add_argument("--file")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    dev = os.path.join(args.build_dir, "tools/mirefold-dev/mirefold-dev")
    bare = os.path.join(args.build_dir, "bench/bare_json_parse")
    with tempfile.TemporaryDirectory() as scratch:
        path = args.file
        if not path:
            path = os.path.join(scratch, "project.json")
            subprocess.run([dev, "gen-project", "--words", str(WORDS_FOR_14_MIB), "--seed", "7", path],
                           check=True, stdout=subprocess.DEVNULL)
        size = os.path.getsize(path)
        # One untimed run of each brings the file and both programs into the page cache.
        run_once([dev, "load", path])
        run_once([bare, path])
        times = {"load": [], "bare": []}
        for _ in range(args.runs):
            times["load"].append(run_once([dev, "load", path]))
            times["bare"].append(run_once([bare, path]))
    print(f"file: {size} bytes ({size / 1048576:.1f} MiB), {args.runs} alternating runs each")
    for column, name in ((0, "wall"), (1, "cpu")):
        load = statistics.median(t[column] for t in times["load"])
        bare = statistics.median(t[column] for t in times["bare"])
        print(f"{name}: mirefold-dev load {load * 1e3:.1f} ms, bare parse {bare * 1e3:.1f} ms, ratio {load / bare:.2f}")


if __name__ == "__main__":
    main()
