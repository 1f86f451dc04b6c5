#!/usr/bin/env python3
"""Draw calls per frame on the SDL back end on every screen of the game.

Walks every screen through `vexel drive --backend sdl` (off screen), windows stacked as
the game stacks them: the home scene, its settings window and both help pages over
that; the tutorial; boards restored with glowing 8s (six of them, and 8s on the rim
next to the edge of the first 8's hint, which shows the board inside a clip); games
from fixed seeds, every other frame of each move's animation, the pause window, a
toast, the 8's introduction, the continue offer (the last game runs with the desktop
Java side and a video ready) and the game-over window. Each screen is counted twice:
the frame as it was drawn (the back end draws a frame that differs little from the
last only where it differs, over that one; `state` says so in `drawnOverKept`) and
the same screen drawn whole (`redraw`). Prints the largest figure per screen and exits
non-zero when any frame takes more than 12.

usage: draw_calls.py VEXEL [--games N] [--renderer gl|gles2]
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


LIMIT = 12
RENDERER = ["--renderer", "gl"]


class Drive:
    def __init__(self, vexel, seed, start="game", extra=()):
        java = [] if "--video-ready" in extra else ["--no-java"]
        env = dict(os.environ)
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        env.setdefault("XDG_RUNTIME_DIR", "/tmp")
        rnd = random.Random(seed)
        seeds = ",".join(str(rnd.getrandbits(32)) for _ in range(4))
        self.p = subprocess.Popen([vexel, "drive", "--backend", "sdl", "--start", start,
                                   "--urandom", seeds] + java + RENDERER + list(extra),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, env=env)

    def cmd(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def note(self, peaks, screen):
        """The last frame as drawn (over the kept one or whole), then the screen drawn whole."""
        s = self.cmd("state")
        if s.get("drawnOverKept"):
            over = peaks.setdefault("over", {})
            over[screen] = max(over.get(screen, 0), s.get("drawCalls", 0))
        else:
            peaks[screen] = max(peaks.get(screen, 0), s.get("drawCalls", 0))
        peaks[screen] = max(peaks.get(screen, 0), self.cmd("redraw")["drawCalls"])
        return s

    def close(self):
        self.cmd("quit")
        self.p.wait()


def play(vexel, seed, peaks, d=None, extra=()):
    """Plays one game; a given Drive is left open."""
    nb = neighbours()
    rnd = random.Random(seed)
    own = d is None
    if own:
        d = Drive(vexel, seed, extra=extra)

    def note(screen):
        return d.note(peaks, screen)

    eight_shown = False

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
        for _ in range(45):  # the move's animation, frame by frame (it may end the game)
            d.cmd("frames 2")
            windows = d.cmd("state").get("windows")
            note("end of game: " + ",".join(windows) if windows else "play")
        d.cmd("settle")
        board = d.cmd("state")["board"]
        if not eight_shown and 8 in board:
            # Tapping an 8 shows its introduction over the board.
            if d.cmd("tile %d" % board.index(8))["ok"]:
                d.cmd("frames 30")
                s = note("8 introduction")
                eight_shown = "MaxIntroLayer" in s.get("windows", [])
                d.cmd("press close")
                d.cmd("settle")
        if moves == 10 and d.cmd("press recycle")["ok"]:
            # Without a video: a toast, or the tool's introduction the first time.
            d.cmd("frames 10")
            s = note("recycle pressed: " + ",".join(d.cmd("state").get("windows", [])))
            for _ in range(3):
                if not d.cmd("state").get("windows"):
                    break
                for button in ("ok", "close", "toast"):
                    if d.cmd("press " + button)["ok"]:
                        break
                d.cmd("wait 3")
        if moves == 20:
            if d.cmd("press pause")["ok"]:
                d.cmd("frames 30")
                note("pause window")
                d.cmd("press close")
                d.cmd("settle")
    for _ in range(3):  # the continue offer (a video ready), then the game-over window
        d.cmd("wait 1")
        s = d.cmd("state")
        if not s.get("windows"):
            break
        for _ in range(30):
            d.cmd("frames 2")
            note("end of game: " + ",".join(s["windows"]))
        if "ResurrectLayer" in s["windows"]:
            d.cmd("wait 4")  # the offer counts down and gives way
    if own:
        d.close()
    return moves


def home_screens(vexel, peaks):
    d = Drive(vexel, 0, start="menu")
    for press, screen in ((None, "home"), ("settings", "settings window"), ("help", "help over settings")):
        if press:
            d.cmd("press " + press)
        for _ in range(20):  # the window's entrance, then its animations
            d.cmd("frames 3")
            d.note(peaks, screen)
    # The second help page, dragged in from the right, and back.
    d.cmd("drag 600 700 150 700 8")
    for _ in range(20):
        d.cmd("frames 3")
        d.note(peaks, "help over settings, second page")
    d.close()


def saved_game(eights):
    """A saved game's text: a few tiles, no three alike together, and 8s on the given cells."""
    board = [0] * 37
    for cell, n in ((0, 1), (1, 2), (5, 3), (9, 4), (18, 5), (20, 6), (30, 7)):
        board[cell] = n
    for cell in eights:
        board[cell] = 8
    return "420|0|0|0|0|0|3,|" + "".join("%d," % n for n in board)


def eight_screens(vexel, peaks):
    # Six 8s apart, and 8s on the rim (the first and last cell of each edge row).
    for name, cells in (("six 8s", (3, 12, 16, 24, 27, 33)), ("8s on the rim", (0, 3, 15, 21, 33, 36))):
        d = Drive(vexel, 0, extra=["--saved-game", saved_game(cells)])
        for _ in range(20):  # the first 8's hint: the board inside a clip, its light turning
            d.cmd("frames 3")
            s = d.note(peaks, name + ", the 8's hint: " + ",".join(d.cmd("state").get("windows", [])))
        d.cmd("tile %d" % cells[0])  # the hinted 8: its introduction opens over the board
        for _ in range(10):
            d.cmd("frames 3")
            d.note(peaks, name + ", tapped: " + ",".join(d.cmd("state").get("windows", [])))
        d.cmd("press close")
        d.cmd("wait 2")
        for _ in range(20):
            d.cmd("frames 3")
            d.note(peaks, name + ", glowing: " + ",".join(d.cmd("state").get("windows", [])))
        d.close()


def course_screens(vexel, peaks):
    d = Drive(vexel, 0, start="course")
    for _ in range(20):
        d.cmd("frames 3")
        d.note(peaks, "tutorial")
    d.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vexel")
    ap.add_argument("--games", type=int, default=3)
    ap.add_argument("--renderer", choices=("gl", "gles2"), default="gl")
    args = ap.parse_args()
    RENDERER[1] = args.renderer
    peaks = {}
    home_screens(args.vexel, peaks)
    course_screens(args.vexel, peaks)
    eight_screens(args.vexel, peaks)
    for g in range(args.games):
        # The last game has a video ready, so its end shows the continue offer first.
        extra = ["--video-ready"] if g == args.games - 1 else []
        moves = play(args.vexel, 1000 + g, peaks, extra=extra)
        print("game %d: %d moves" % (g, moves), file=sys.stderr)
    drawn_over = peaks.pop("over", {})
    too_many = []
    for screen, n in sorted(peaks.items()):
        o = drawn_over.get(screen)
        print("%-56s max %2d draw calls per whole frame, %s over the kept one"
              % (screen, n, "max %2d" % o if o is not None else "none drawn"))
        if n > LIMIT or (o or 0) > LIMIT:
            too_many.append(screen)
    if too_many:
        print("more than %d draw calls on: %s" % (LIMIT, ", ".join(too_many)))
        sys.exit(1)
    print("every screen within %d draw calls per frame, whole or over the kept one" % LIMIT)


if __name__ == "__main__":
    main()
