#!/usr/bin/env python3
"""Frame cost on OpenGL ES 2 (a phone's renderer) against desktop OpenGL, in one run.

Each renderer, off screen at 1080x2400 (Mesa's llvmpipe through EGL), plays the golden game
tests/golden/games/seeded-3.drive with every touch, key and background entering as SDL
events (`--events sdl`, the phone's path), then turns the demo scene's spinner for 600
frames (every frame drawn). Prints the processor time (user + system, all of llvmpipe's
threads) and the wall time per drawn frame of each part. Runs alternate between the
renderers, three rounds, and the least of each figure is kept.

usage: renderers.py VEXEL
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "tests", "golden", "games", "seeded-3.drive")


def drive(vexel, args, commands):
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("XDG_RUNTIME_DIR", "/tmp")
    p = subprocess.Popen([vexel, "drive"] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, env=env)

    def cmd(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()
        return json.loads(p.stdout.readline())

    drawn0 = cmd("state")["framesDrawn"]
    start = time.monotonic()
    for line in commands:
        answer = cmd(line)
        if not answer["ok"]:
            sys.exit("renderers.py: %s answered %s" % (line, answer["error"]))
    wall = time.monotonic() - start
    drawn = cmd("state")["framesDrawn"] - drawn0
    cmd("quit")
    p.stdin.close()
    _, _, usage = os.wait4(p.pid, 0)
    cpu = usage.ru_utime + usage.ru_stime
    # The launch and the first state are in the processor time too: take them out with a
    # run that stops there.
    return drawn, wall, cpu


def launch_cpu(vexel, args):
    _, _, cpu = drive(vexel, args, [])
    return cpu


def main():
    vexel = sys.argv[1]
    with open(GAME) as f:
        lines = f.read().splitlines()
    options = next(l[3:].split() for l in lines if l.startswith("#! "))
    game = [l for l in lines if l and not l.startswith("#") and l != "quit"]
    spin = ["frames 600"]
    parts = [("golden game seeded-3, phone's events", options + ["--events", "sdl"], game),
             ("demo spinner, 600 frames", ["--no-java", "--start", "demo"], spin)]
    best = {}
    for _ in range(3):
        for renderer in ("gl", "gles2"):
            for name, args, commands in parts:
                full = args + ["--backend", "sdl", "--renderer", renderer, "--frame", "1080x2400"]
                base = launch_cpu(vexel, full)
                drawn, wall, cpu = drive(vexel, full, commands)
                per_cpu = max(0.0, cpu - base) * 1000.0 / max(1, drawn)
                per_wall = wall * 1000.0 / max(1, drawn)
                key = (name, renderer)
                old = best.get(key)
                best[key] = (drawn, min(per_cpu, old[1]) if old else per_cpu, min(per_wall, old[2]) if old else per_wall)
    for name, _, _ in parts:
        for renderer in ("gl", "gles2"):
            drawn, cpu, wall = best[(name, renderer)]
            print("%-40s %-6s %5d frames drawn: %.2f ms processor, %.2f ms wall per frame"
                  % (name, renderer, drawn, cpu, wall))


if __name__ == "__main__":
    main()
