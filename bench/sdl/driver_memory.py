#!/usr/bin/env python3
"""Memory of long `vexel drive` runs: games played back to back by the same bot as
draw_calls.py, the resident memory (VmRSS) read every few moves.

- off screen (`--backend sdl`): the resident memory after the first move, after each
  tenth move up to --sdl-moves, and the peak (VmHWM).
- headless: the resident memory after the first game and after --moves moves.
Target: flat after the first game (what a run keeps does not grow with its length).

usage: driver_memory.py VEXEL [--sdl-moves N] [--moves N] [--every N]
       (defaults: 300 moves off screen, 20,000 headless)
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_calls  # noqa: E402


def status_mb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0
    return 0.0


class HeadlessDrive(draw_calls.Drive):
    def __init__(self, vexel, seed):
        import subprocess
        rnd = random.Random(seed)
        seeds = ",".join(str(rnd.getrandbits(32)) for _ in range(4))
        self.p = subprocess.Popen([vexel, "drive", "--no-java", "--start", "game", "--urandom", seeds],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)


def one_move(d, nb, rnd, frames):
    """Places the tray piece somewhere; after a game over starts the next game.
    Returns True when a move was made."""
    s = d.cmd("state")
    if "Hint" in s.get("windows", []) and 8 in s["board"]:  # the 8's one-time hint takes a tap on the 8
        d.cmd("tile %d" % s["board"].index(8))
        d.cmd("settle")
        return False
    if s.get("gameOver") or s.get("windows"):
        for name in ("close", "retry"):
            d.cmd("press " + name)
            d.cmd("settle")
        d.cmd("wait 1")
        return False
    board, tray = s["board"], s["tray"]
    if not tray:
        d.cmd("frames 10")
        return False
    empty = [i for i, v in enumerate(board) if v == 0]
    rnd.shuffle(empty)
    if len(tray["nums"]) == 1:
        placed = bool(empty) and d.cmd("drop %d" % empty[0])["ok"]
    else:
        placed = False
        for _ in range(6):
            for a in empty:
                if any(board[b] == 0 and d.cmd("drop %d %d" % (a, b))["ok"] for b in nb[a]):
                    placed = True
                    break
            if placed:
                break
            d.cmd("turn")
    if not placed:
        d.cmd("frames 10")
        return False
    for _ in range(frames):  # the move's animation drawn frame by frame
        d.cmd("frames 2")
    d.cmd("settle")
    return True


def run(d, moves, every, frames, seed, label):
    nb = draw_calls.neighbours()
    rnd = random.Random(seed)
    made, tries, samples, first_game = 0, 0, [], None
    while made < moves and tries < moves * 20:
        tries += 1
        before = d.cmd("state")
        moved = one_move(d, nb, rnd, frames)
        if not moved and first_game is None and (before.get("gameOver") or before.get("windows")):
            first_game = (made, status_mb(d.p.pid, "VmRSS"))
        if moved:
            made += 1
            if made == 1 or made % every == 0:
                samples.append((made, status_mb(d.p.pid, "VmRSS")))
    peak = status_mb(d.p.pid, "VmHWM")
    print("%s: resident MB after move %s; peak %.0f MB" % (
        label, ", ".join("%d: %.1f" % s for s in samples), peak))
    if first_game:
        last = samples[-1]
        print("%s: first game over after %d moves at %.1f MB; %d moves later %.1f MB (%+.2f KB a move)" % (
            label, first_game[0], first_game[1], last[0] - first_game[0], last[1],
            (last[1] - first_game[1]) * 1024.0 / max(1, last[0] - first_game[0])))
    d.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vexel")
    ap.add_argument("--sdl-moves", type=int, default=300)
    ap.add_argument("--moves", type=int, default=20000)
    ap.add_argument("--every", type=int, default=10)
    args = ap.parse_args()
    if args.sdl_moves:
        run(draw_calls.Drive(args.vexel, 1000), args.sdl_moves, args.every, 45, 1000, "off screen")
    if args.moves:
        run(HeadlessDrive(args.vexel, 1000), args.moves, max(args.every, args.moves // 10), 0, 1000, "headless")


if __name__ == "__main__":
    main()
