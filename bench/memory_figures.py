#!/usr/bin/env python3
"""The program's private memory against the bare window's, by manuscript size, and who holds it.

    bench/memory_figures.py MIREFOLD_DEV APP --bare BARE_WINDOW [--words N[,N...]] [--rounds N] [--cpu N]
        [--heaptrack]

For each manuscript size (50,000, 200,000, 800,000 and 1,600,000 words by default) generates a
project as the active project of a fresh data folder and starts APP and the reference program
bench/bare_window that many times each, alternating, on one processor with software GL, as
bench/window_figures.py does; each measure is the process's private memory (Pss_Anon) 10 s after
its start. The summary gives, per size, the medians, APP's own share above the bare window and the
growth of that share per 100,000 words: between each size and the next, and as the least-squares
slope over all the sizes, beside the growth of the project file itself.

With --heaptrack, one further run of APP per size under heaptrack, killed 10 s after its start,
splits the heap it holds then by holder: each allocation still live is put to the first holder
that the innermost function of its backtrace to match a pattern names (HOLDERS below), the rest
to "other".
Under software GL the kept frame's texture is part of the heap too. The heap's own free space,
which Pss_Anon counts and heaptrack does not, is the difference between the two.
"""

import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import window_figures  # noqa: E402

DEFAULT_SIZES = (50000, 200000, 800000, 1600000)

# Each live allocation goes to the holder that its innermost matching frame names: the frames are
# looked at from the allocation outwards, and at each frame the holders in this order.
HOLDERS = (
    ("kept frame", ("KeptFramebuffer",)),
    ("frame drawing", ("KeptFrame::",)),
    ("spelling dictionary", ("nuspell::", "SpellEngine")),
    ("spelling state", ("SpellingState", "check_spelling_words", "spelling_candidates", "read_user_words")),
    ("derived texts", ("DerivedText", "derived_text", "InlinePlainText", "html_to_plain_text")),
    ("document copies", ("DocumentsCopier", "FileTextCache", "prepare_save_text")),
    ("project as loaded", ("read_stored_project", "read_text_into", "load_current_project", "ProjectBuilder")),
    ("icons", ("IconCache", "baked_icon", "rasterize_svg")),
    ("fonts and glyphs", ("GuiFont", "gui_glyph", "gui_atlas", "GlyphAtlas", "GlyphTexture", "FontLibrary",
        "font_families", "font_definitions")),
    ("text layout", ("shape_item", "Galley", "layout_")),
    ("editor", ("mirefold::editor::", "mirefold::document::")),
    ("search and continuity", ("mirefold::search::", "mirefold::continuity::", "mirefold::storyreaders::")),
    ("window toolkit", ("SDL_", "_Xim", "GuiSession", "ImGui", "ImFont")),
)


def holder_of(stack):
    for frame in reversed(stack):
        for name, patterns in HOLDERS:
            if any(p in frame for p in patterns):
                return name
    return "other"


def heaptrack_split(app, data, display, cpu, root, keep=None):
    """The heap APP holds 10 s after its start, in bytes by holder, with heaptrack's own total."""
    out_base = os.path.join(root, "heaptrack-run")
    env = dict(os.environ, DISPLAY=display, MIREFOLD_DATA_DIR=data, MIREFOLD_DEBUG="1", LIBGL_ALWAYS_SOFTWARE="1")
    proc = subprocess.Popen(["taskset", "-c", str(cpu), "heaptrack", "-o", out_base, app], env=env,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    # heaptrack slows the start a little; the program has settled well before this.
    time.sleep(12.0)
    # Killed, not asked to quit: what it still holds then is what heaptrack reports as not freed.
    app_pids = subprocess.run(["pgrep", "-s", str(proc.pid), "-x", os.path.basename(app)], capture_output=True,
        text=True).stdout.split()
    for pid in app_pids:
        os.kill(int(pid), signal.SIGKILL)
    proc.wait(timeout=60)
    files = sorted(glob.glob(out_base + "*"))
    if not files:
        return None
    stacks = os.path.join(root, "leaked.stacks")
    subprocess.run(["heaptrack_print", "-f", files[-1], "--flamegraph-cost-type", "leaked", "-F", stacks],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    split = {}
    for line in open(stacks, encoding="utf-8", errors="replace"):
        frames, _, count = line.rstrip("\n").rpartition(" ")
        if not count.isdigit():
            continue
        name = holder_of(frames.split(";"))
        split[name] = split.get(name, 0) + int(count)
    for f in files:
        os.remove(f)
    if keep:
        shutil.move(stacks, keep)
    else:
        os.remove(stacks)
    return split


def slope(points):
    """Least-squares growth of y per x."""
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    den = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / den if den else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dev")
    parser.add_argument("app")
    parser.add_argument("--bare", required=True, help="the reference program bench/bare_window")
    parser.add_argument("--words", default=",".join(str(w) for w in DEFAULT_SIZES))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--heaptrack", action="store_true", help="split the heap by holder in one more run per size")
    parser.add_argument("--keep-stacks", help="with --heaptrack, a folder to keep each size's live backtraces in")
    args = parser.parse_args()
    sizes = [int(w) for w in args.words.split(",")]
    root = tempfile.mkdtemp(prefix="mirefold-memory-")
    display = ":%d" % (90 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
    rows = []
    try:
        time.sleep(1.0)
        print("load average before:", open("/proc/loadavg").read().strip(), flush=True)
        for words in sizes:
            size_root = os.path.join(root, str(words))
            os.makedirs(size_root)
            data = window_figures.make_library(args.dev, words, size_root)
            project_file = glob.glob(os.path.join(data, "library", "projects", "*.json"))[0]
            file_mib = os.path.getsize(project_file) / 1048576.0
            app_mib, bare_mib = [], []
            for n in range(args.rounds):
                for program, into in ((args.app, app_mib), (args.bare, bare_mib)):
                    into.append(window_figures.one_round(program, data, display, args.cpu)["pss_anon_mib"])
                print(f"{words:>8} words  round {n + 1}: app {app_mib[-1]:.1f} MiB, bare {bare_mib[-1]:.1f} MiB", flush=True)
            row = {"words": words, "file_mib": file_mib, "app": window_figures.median(app_mib),
                "bare": window_figures.median(bare_mib)}
            row["own"] = row["app"] - row["bare"] if app_mib else 0.0
            if args.heaptrack:
                keep = os.path.join(args.keep_stacks, f"live-{words}.stacks") if args.keep_stacks else None
                row["split"] = heaptrack_split(args.app, data, display, args.cpu, size_root, keep)
            rows.append(row)
            shutil.rmtree(size_root, ignore_errors=True)
        print("load average after:", open("/proc/loadavg").read().strip())
        print()
        print("   words  file_MiB  app_MiB  bare_MiB  own_MiB  own_growth_MiB_per_100k  file_growth_MiB_per_100k")
        for i, row in enumerate(rows):
            growth = file_growth = "-"
            if i:
                prev = rows[i - 1]
                per = 100000.0 / (row["words"] - prev["words"])
                growth = "%.2f" % ((row["own"] - prev["own"]) * per)
                file_growth = "%.2f" % ((row["file_mib"] - prev["file_mib"]) * per)
            print("%8d  %8.2f  %7.1f  %8.1f  %7.2f  %23s  %24s" % (row["words"], row["file_mib"], row["app"], row["bare"],
                row["own"], growth, file_growth))
        if len(rows) > 1:
            own = slope([(r["words"] / 100000.0, r["own"]) for r in rows])
            file_growth = slope([(r["words"] / 100000.0, r["file_mib"]) for r in rows])
            print(f"own share grows {own:.2f} MiB per 100k words over all sizes (least squares); the file {file_growth:.2f} MiB")
        if args.heaptrack:
            print()
            print("heap held 10 s after the start, by holder (heaptrack, MiB):")
            names = [name for name, _ in HOLDERS] + ["other"]
            print("%-22s" % "holder" + "".join("%10d" % r["words"] for r in rows))
            for name in names:
                print("%-22s" % name + "".join("%10.2f" % ((r["split"] or {}).get(name, 0) / 1048576.0) for r in rows))
            print("%-22s" % "total" + "".join("%10.2f" % (sum((r["split"] or {}).values()) / 1048576.0) for r in rows))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
