#!/usr/bin/env python3
"""Memory and screenshot time of `vexel drive --backend sdl` as frames go by.

- A screen that changes every frame (the demo scene's spinner): the time of a
  screenshot after 10 frames and after 10,000, and the peak memory.
- One whole seeded game played as draw_calls.py plays it: the peak memory, the frames
  drawn, and a screenshot's time after 10 frames and at the end.
Target: memory flat, screenshots as fast at the end as at the start.

usage: offscreen_driver.py VEXEL
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_calls  # noqa: E402


def peak_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def timed(d, line):
    t = time.monotonic()
    answer = d.cmd(line)
    return (time.monotonic() - t) * 1000.0, answer


def main():
    vexel = sys.argv[1]
    shot = "/tmp/vexel-offscreen-%d.png" % os.getpid()
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"),
               SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"),
               XDG_RUNTIME_DIR=os.environ.get("XDG_RUNTIME_DIR", "/tmp"))
    p = subprocess.Popen([vexel, "drive", "--backend", "sdl", "--no-java", "--start", "demo"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         env=env)

    def cmd(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()
        return json.loads(p.stdout.readline())

    demo = type("D", (), {"cmd": staticmethod(cmd)})
    cmd("frames 10")
    early, _ = timed(demo, "screenshot " + shot)
    cmd("frames 9990")
    late, _ = timed(demo, "screenshot " + shot)
    print("a screen changing every frame: screenshot after 10 frames %.0f ms, after 10,000 %.0f ms; "
          "peak memory %.0f MB" % (early, late, peak_mb(p.pid)))
    cmd("quit")
    p.wait()

    d = draw_calls.Drive(vexel, 1000)
    d.cmd("frames 10")
    early, _ = timed(d, "screenshot " + shot)
    moves = draw_calls.play(vexel, 1000, {}, d)
    state = d.cmd("state")
    late, _ = timed(d, "screenshot " + shot)
    print("a whole game (%d moves, %.0f s of game time, %s frames drawn): peak memory %.0f MB, "
          "screenshot after 10 frames %.0f ms, at the end %.0f ms"
          % (moves, state["time"], state.get("framesDrawn", "?"), peak_mb(d.p.pid), early, late))
    d.close()
    os.remove(shot)


if __name__ == "__main__":
    main()
