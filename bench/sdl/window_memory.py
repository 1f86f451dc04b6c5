#!/usr/bin/env python3
"""Peak memory of the window through a whole game, against the bare window's.

One seeded game is played through `vexel drive --backend sdl --events sdl` (the window's
own event handling and drawing, off screen) by the bot of driver_memory.py, every move's
animation drawn frame by frame, until the game-over window. The figure is the process's
peak resident memory (its maximum resident set, as VmHWM); beside it runs
sdl_bare_window_bench, the same window size and renderer with nothing of the game, and
the difference is what the game adds. Target: at most 40 MB above the bare window.
Beside it, the peak of the tutorial's first step (the first play of a fresh player starts
the tutorial; its veil is a render target of the whole screen).

Several builds (`--build NAME=VEXEL`, e.g. an older one) are run alternating, each in the
same order per round; a build whose driver does not take `--renderer` or `--events` is
run without them on GL only. `--trace` also prints the resident memory by kind (heap,
other anonymous, files) after the launch, after each tenth move and at the end.

usage: window_memory.py --bare BARE --build NAME=VEXEL [--build NAME=VEXEL ...]
                        [--renderers gl,gles2] [--frames 1080x1920,1080x2400] [--rounds N]
                        [--seed S] [--trace]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_calls  # noqa: E402
import driver_memory  # noqa: E402


def environment():
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("XDG_RUNTIME_DIR", "/tmp")
    return env


def peak_of(p):
    """Waits for the process; its peak resident memory in MB."""
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss / 1024.0


def kinds(pid):
    """Resident MB by kind: the heap, other anonymous memory, file mappings."""
    heap = anon = files = 0
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            first = line.split(None, 1)[0]
            if "-" in first and not first.endswith(":"):
                parts = line.split()
                name = parts[5] if len(parts) > 5 else ""
            elif first == "Rss:":
                kb = int(line.split()[1])
                if name == "[heap]":
                    heap += kb
                elif name == "" or name.startswith("["):
                    anon += kb
                else:
                    files += kb
    return heap / 1024.0, anon / 1024.0, files / 1024.0


def takes(vexel, option):
    """Whether this build's driver takes the option (older ones exit with status 2)."""
    out = subprocess.run([vexel, "drive", "--backend", "sdl", "--no-java"] + option, input="quit\n",
                         capture_output=True, text=True, env=environment(), timeout=60)
    return out.returncode != 2


class Game(draw_calls.Drive):
    def __init__(self, vexel, seed, options, data, start="game"):
        rnd = random.Random(seed)
        seeds = ",".join(str(rnd.getrandbits(32)) for _ in range(4))
        self.p = subprocess.Popen([vexel, "drive", "--backend", "sdl", "--no-java", "--start", start,
                                   "--urandom", seeds, "--data-dir", data] + options,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, env=environment())


def whole_game(vexel, seed, options, trace):
    """Plays one game to its game-over window; (moves, peak MB, samples)."""
    data = tempfile.mkdtemp(prefix="vexel-window-memory-")
    try:
        d = Game(vexel, seed, options, data)
        d.cmd("settle")
        nb = draw_calls.neighbours()
        rnd = random.Random(seed)
        samples = [(0, kinds(d.p.pid))] if trace else []
        moves, tries = 0, 0
        while tries < 2000:
            tries += 1
            s = d.cmd("state")
            if s.get("gameOver") or "OverLayer" in s.get("windows", []) or "ResurrectLayer" in s.get("windows", []):
                break
            if driver_memory.one_move(d, nb, rnd, 45):
                moves += 1
                if trace and moves % 10 == 0:
                    samples.append((moves, kinds(d.p.pid)))
        d.cmd("wait 3")  # the game-over window comes in
        if trace:
            samples.append(("end", kinds(d.p.pid)))
        d.p.stdin.write("quit\n")
        d.p.stdin.flush()
        peak = peak_of(d.p)
        return moves, peak, samples
    finally:
        shutil.rmtree(data, ignore_errors=True)


def tutorial(vexel, options):
    """The tutorial's first step, its animations run for 2 s; the peak MB."""
    data = tempfile.mkdtemp(prefix="vexel-window-memory-")
    try:
        d = Game(vexel, 0, options, data, start="course")
        d.cmd("settle 5")
        d.cmd("frames 120")
        d.p.stdin.write("quit\n")
        d.p.stdin.flush()
        return peak_of(d.p)
    finally:
        shutil.rmtree(data, ignore_errors=True)


def bare_window(bare, frame, renderer):
    p = subprocess.Popen([bare, "120", frame, renderer], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=environment())
    return peak_of(p)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bare", required=True)
    ap.add_argument("--build", action="append", required=True, help="NAME=VEXEL")
    ap.add_argument("--renderers", default="gl,gles2")
    ap.add_argument("--frames", default="1080x1920,1080x2400")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1000)
    ap.add_argument("--trace", action="store_true")
    args = ap.parse_args()
    builds = [b.split("=", 1) for b in args.build]
    new_driver = {name: takes(vexel, ["--renderer", "gl", "--events", "sdl"]) for name, vexel in builds}
    peaks = {}
    for rnd in range(args.rounds):
        for renderer in args.renderers.split(","):
            for frame in args.frames.split(","):
                key = (renderer, frame)
                peaks.setdefault((key, "bare"), []).append(bare_window(args.bare, frame, renderer))
                for name, vexel in builds:
                    if new_driver[name]:
                        options = ["--renderer", renderer, "--events", "sdl", "--frame", frame]
                    elif renderer == "gl":
                        options = ["--frame", frame]
                    else:
                        continue
                    moves, peak, samples = whole_game(vexel, args.seed, options, args.trace and rnd == 0)
                    peaks.setdefault((key, name), []).append(peak)
                    peaks.setdefault((key, name, "tutorial"), []).append(tutorial(vexel, options))
                    for when, (heap, anon, files) in samples:
                        print("%s %s %s after move %s: heap %.1f, other anonymous %.1f, files %.1f MB"
                              % (name, renderer, frame, when, heap, anon, files))
                    print("round %d %s %s %s: %d moves, peak %.1f MB" % (rnd, name, renderer, frame, moves, peak),
                          file=sys.stderr)
    print("peak resident memory, median of %d rounds (MB), and above the bare window:" % args.rounds)
    for renderer in args.renderers.split(","):
        for frame in args.frames.split(","):
            key = (renderer, frame)
            bare = statistics.median(peaks[(key, "bare")])
            line = ["%-5s %s: bare window %.1f" % (renderer, frame, bare)]
            for name, _ in builds:
                if (key, name) in peaks:
                    m = statistics.median(peaks[(key, name)])
                    line.append("%s %.1f (%+.1f)" % (name, m, m - bare))
            print(", ".join(line))
            line = ["%-5s %s: tutorial's first step" % (renderer, frame)]
            for name, _ in builds:
                if (key, name, "tutorial") in peaks:
                    m = statistics.median(peaks[(key, name, "tutorial")])
                    line.append("%s %.1f (%+.1f)" % (name, m, m - bare))
            print(", ".join(line))


if __name__ == "__main__":
    main()
