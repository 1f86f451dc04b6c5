#!/usr/bin/env python3
"""Launch time and idle cost of the desktop window, on a virtual X display.

- launch: from starting `vexel play --no-java` to its "first frame shown" line on
  stderr (--report-first-frame), the median of several runs. Target: under 300 ms.
- idle: processor time (user + system, all threads, from /proc/PID/stat) that the
  first screen uses while left alone for 10 s, after 2 s to settle. Target: under 1%
  of one core. A screen with an endless animation draws every frame; --idle-bench
  also runs sdl_idle_bench, the same loop over a screen where nothing moves.
- still screens: --still-bench runs sdl_still_bench on each still screen of the game
  (frames drawn per 10 s and processor time).
- launch split: --split-bench runs sdl_launch_bench, the launch replayed step by step,
  and prints the median of each step.
- floor: --floor-bench runs sdl_bare_window_bench (the same window and frame loop with
  nothing of the game) as often as the game, alternating with it, and prints its median
  first frame: what the display, GL and process start cost before any of the game's work,
  and the median of the game's first frame over the floor run next to it.
- before and after: --vs VEXEL_B (given again for more builds: C, D, ...) launches other
  builds in turn with the first (A, floor, B, floor, ...), so all are timed against the same
  floor in one run. Every launch waits 0.3 s first, for the display to settle from the last.
- --frame WxH and --renderer gl|gles2 go to every program launched (the game, the floor and
  the split); the virtual display is made large enough to show the frame at full size.
  --pin CPUS runs every program under taskset on those processors. --launch-only stops
  after the launch figures.

usage: idle_and_launch.py VEXEL [--runs N] [--idle-seconds S] [--idle-bench PATH]
                          [--still-bench PATH] [--split-bench PATH] [--floor-bench PATH]
                          [--vs VEXEL_B] [--frame WxH] [--renderer gl|gles2] [--pin CPUS]
                          [--launch-only]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def start_xvfb(screen):
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def cpu_ms_so_far(pid):
    """Processor time of every thread of a running process, in ms (the scheduler's own count)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError):
            pass  # a thread that just ended
    return total / 1e6


# The display server finishes tearing down the last program's window after that program
# has gone: a launch straight after another waits on it in its first round trips (about
# 6-9 ms after a bare window here). Each launch starts with the display settled, so that
# no build pays for the one before it.
SETTLE_SECONDS = 0.3


def launch(vexel, env, data_dir, command=None, extra=(), pin=None, cpu=None):
    command = command or [vexel, "play", "--no-java", "--report-first-frame", "--data-dir", data_dir] + list(extra)
    if pin:
        command = ["taskset", "-c", pin] + command
    time.sleep(SETTLE_SECONDS)
    t0 = time.monotonic()
    p = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    for line in p.stderr:
        if "first frame shown" in line:
            ms = (time.monotonic() - t0) * 1000.0
            if cpu is not None:
                # taskset has become the program by now (exec keeps the process).
                cpu.append(cpu_ms_so_far(p.pid))
            return p, ms
    p.wait()
    raise SystemExit("vexel play ended before showing a frame")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)


def stop(p):
    p.send_signal(signal.SIGTERM)  # SDL turns it into a quit: the window closes normally
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vexel")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--idle-seconds", type=float, default=10.0)
    ap.add_argument("--idle-bench")
    ap.add_argument("--still-bench")
    ap.add_argument("--split-bench")
    ap.add_argument("--floor-bench")
    ap.add_argument("--vs", action="append", default=[])
    ap.add_argument("--frame")
    ap.add_argument("--renderer", choices=("gl", "gles2"))
    ap.add_argument("--pin")
    ap.add_argument("--launch-only", action="store_true")
    args = ap.parse_args()
    extra, floor_args, screen = [], ["0"], "800x1400"
    if args.frame:
        w, h = (int(v) for v in args.frame.split("x"))
        extra += ["--frame", args.frame]
        floor_args.append(args.frame)
        # Room for the whole frame: the window shrinks to 92% of the usable screen otherwise.
        screen = "%dx%d" % (max(800, int(w / 0.9) + 8), max(1400, int(h / 0.9) + 8))
    if args.renderer:
        extra += ["--renderer", args.renderer]
        if not args.frame:
            floor_args.append("1080x1920")
        floor_args.append(args.renderer)
    xvfb, display = start_xvfb(screen)
    data = tempfile.mkdtemp(prefix="vexel-bench-")
    env = dict(os.environ, DISPLAY=display)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("XDG_RUNTIME_DIR", "/tmp")
    try:
        builds = [(chr(ord("A") + i), v) for i, v in enumerate([args.vexel] + args.vs)]
        times = {name: [] for name, _ in builds}
        over = {name: [] for name, _ in builds}
        cpu = {name: [] for name, _ in builds}
        floor, floor_cpu = [], []
        for _ in range(args.runs):
            for name, vexel in builds:
                p, ms = launch(vexel, env, data, extra=extra, pin=args.pin, cpu=cpu[name])
                times[name].append(ms)
                stop(p)
                if args.floor_bench:
                    p, floor_ms = launch(vexel, env, data, [args.floor_bench] + floor_args, pin=args.pin,
                                         cpu=floor_cpu)
                    floor.append(floor_ms)
                    over[name].append(ms - floor_ms)
                    stop(p)
        shown = " ".join(extra)
        for name, vexel in builds:
            t = times[name]
            print("%s%s launch to first frame%s: median %.0f ms (min %.0f, max %.0f, %d runs; target < 150 ms)"
                  % (name + " " if args.vs else "", vexel, " (" + shown + ")" if shown else "",
                     statistics.median(t), min(t), max(t), len(t)))
            if over[name]:
                print("  over the floor run next to it: median %+.1f ms (min %+.1f, max %+.1f)"
                      % (statistics.median(over[name]), min(over[name]), max(over[name])))
            print("  processor time to the first frame, all threads: median %.1f ms (min %.1f, max %.1f)"
                  % (statistics.median(cpu[name]), min(cpu[name]), max(cpu[name])))
        if floor:
            print("the same window with nothing of the game: median %.0f ms (min %.0f, max %.0f); "
                  "processor time median %.1f ms" % (statistics.median(floor), min(floor), max(floor),
                                                     statistics.median(floor_cpu)))
        if args.split_bench:
            steps = {}
            split = ["taskset", "-c", args.pin] if args.pin else []
            split += [args.split_bench] + floor_args[1:]
            for _ in range(args.runs):
                time.sleep(SETTLE_SECONDS)
                run_env = dict(env, VEXEL_SPAWNED_NS=str(time.monotonic_ns()))
                out = subprocess.run(split, env=run_env, capture_output=True, text=True, timeout=60)
                for line in out.stdout.splitlines():
                    name, _, ms = line.rpartition(" ")
                    steps.setdefault(name, []).append(float(ms))
            print("launch split, median ms over %d runs: %s" % (args.runs, ", ".join(
                "%s %.1f" % (name, statistics.median(v)) for name, v in steps.items())))
        if args.launch_only:
            return

        p, _ = launch(args.vexel, env, data)
        # Drain stderr so the process never blocks on it.
        drain = subprocess.Popen(["cat"], stdin=p.stderr, stdout=subprocess.DEVNULL)
        time.sleep(2.0)
        hz = os.sysconf("SC_CLK_TCK")
        before, t0 = cpu_ticks(p.pid), time.monotonic()
        time.sleep(args.idle_seconds)
        after, t1 = cpu_ticks(p.pid), time.monotonic()
        stop(p)
        drain.wait()
        share = (after - before) / hz / (t1 - t0) * 100.0
        print("first screen left alone: %.2f%% of one core over %.1f s (target < 1%%)" % (share, t1 - t0))
        if args.idle_bench:
            out = subprocess.run([args.idle_bench, "2", str(args.idle_seconds)], env=env, capture_output=True,
                                 text=True, timeout=60 + args.idle_seconds)
            sys.stdout.write(out.stdout)
        if args.still_bench:
            for screen in ("home", "single", "double", "eight", "eights", "sevens", "window"):
                out = subprocess.run([args.still_bench, screen, "2", str(args.idle_seconds)], env=env,
                                     capture_output=True, text=True, timeout=60 + args.idle_seconds)
                sys.stdout.write(out.stdout)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
