#!/usr/bin/env python3
"""Draw calls per frame on the SDL back end while a whole game is played.

Plays games from fixed seeds through `vexel drive --backend sdl` (off screen), reading
the `drawCalls` of the last drawn frame after every other frame of each move's
animation, and over the pause window and the game-over window; and the home scene with
its settings window and the help pages over them. Prints the largest
figure per screen and overall. Target: at most 12 on the busiest play screen.

usage: draw_calls.py VEXEL [--games N]
"""
import argparse
import json
import os
import random
import subprocess
import sys

ROWS = [4, 5, 6, 7, 6, 5, 4]


def cell_centres():
    centres = []
    for j, length in enumerate(ROWS):
        for k in range(length):
            centres.append((108 * k + 54 + (7 - length) * 54, 94 * j + 60.5))
    return centres


def neighbours():
    c = cell_centres()
    out = []
    for i, (x, y) in enumerate(c):
        out.append([n for n, (u, v) in enumerate(c)
                    if n != i and abs(((x - u) ** 2 + (y - v) ** 2) ** 0.5 - 108) < 2])
    return out


class Drive:
    def __init__(self, vexel, seed, start="game"):
        env = dict(os.environ)
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        env.setdefault("XDG_RUNTIME_DIR", "/tmp")
        rnd = random.Random(seed)
        seeds = ",".join(str(rnd.getrandbits(32)) for _ in range(4))
        self.p = subprocess.Popen([vexel, "drive", "--backend", "sdl", "--no-java", "--start", start,
                                   "--urandom", seeds],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, env=env)

    def cmd(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def close(self):
        self.cmd("quit")
        self.p.wait()


def play(vexel, seed, peaks, d=None):
    """Plays one game; a given Drive is left open."""
    nb = neighbours()
    rnd = random.Random(seed)
    own = d is None
    if own:
        d = Drive(vexel, seed)

    def note(screen):
        s = d.cmd("state")
        peaks[screen] = max(peaks.get(screen, 0), s.get("drawCalls", 0))
        return s

    moves = 0
    while moves < 400:
        s = note("play")
        if s.get("gameOver") or s.get("windows"):
            break
        board, tray = s["board"], s["tray"]
        if not tray:
            d.cmd("frames 10")
            continue
        empty = [i for i, v in enumerate(board) if v == 0]
        rnd.shuffle(empty)
        placed = False
        if len(tray["nums"]) == 1:
            placed = empty and d.cmd("drop %d" % empty[0])["ok"]
        else:
            for turn in range(6):
                for a in empty:
                    for b in nb[a]:
                        if board[b] == 0 and d.cmd("drop %d %d" % (a, b))["ok"]:
                            placed = True
                            break
                    if placed:
                        break
                if placed:
                    break
                d.cmd("turn")
        if not placed:
            print("no placement found for %s" % tray, file=sys.stderr)
            break
        moves += 1
        for _ in range(45):  # the move's animation, frame by frame
            d.cmd("frames 2")
            note("play")
        d.cmd("settle")
        if moves == 20:
            if d.cmd("press pause")["ok"]:
                # Nothing runs once the window is up, so settle may draw no frame: draw two.
                d.cmd("frames 2")
                note("pause window")
                d.cmd("press close")
                d.cmd("settle")
    d.cmd("wait 3")
    s = d.cmd("state")
    if s.get("windows"):
        for _ in range(30):
            d.cmd("frames 2")
            note("game over: " + ",".join(s["windows"]))
    if own:
        d.close()
    return moves


def home_screens(vexel, peaks):
    d = Drive(vexel, 0, start="menu")
    for press, screen in ((None, "home"), ("settings", "settings window"), ("help", "help over settings")):
        if press:
            d.cmd("press " + press)
        d.cmd("frames 2")
        peaks[screen] = max(peaks.get(screen, 0), d.cmd("state").get("drawCalls", 0))
    d.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vexel")
    ap.add_argument("--games", type=int, default=3)
    args = ap.parse_args()
    peaks = {}
    home_screens(args.vexel, peaks)
    for g in range(args.games):
        moves = play(args.vexel, 1000 + g, peaks)
        print("game %d: %d moves" % (g, moves), file=sys.stderr)
    for screen, n in sorted(peaks.items()):
        print("%-40s max %d draw calls per frame" % (screen, n))
    print("busiest play frame over the games: %d draw calls (target <= 12)" % peaks.get("play", 0))


if __name__ == "__main__":
    main()
