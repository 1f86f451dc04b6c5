#!/usr/bin/env python3
"""Random play through `vexel drive`: taps, drags, placements, named presses, the back key,
background and foreground, video and share reports, in a random order fixed by the seed.
Every 25 commands it settles and checks what must always hold once the game is still:
every cell's tile on the board and no tile in two cells, numbers 1-8, the score label
showing the score, a piece waiting while the board has room, no saved game under the
game-over window, a best score that never goes down. A crash, a broken rule or a non-zero
exit prints the seed and the last commands, and writes the whole script (the command line
first) to monkey-SEED.txt, which replays exactly (the random source is fixed too).

usage: tools/monkey.py VEXEL SEED [COMMANDS] [--backend sdl] [--runs N]
       e.g. tools/monkey.py build-asan/src/vexel 1 2000 --runs 40   (seeds 1..40)
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

NAMES = ["play", "rate", "share", "settings", "pause", "recycle", "hammer", "close", "home", "sound",
         "restart", "tutorials", "help", "ok", "overHome", "overShare", "retry", "double", "continue", "toast"]


class Broken(Exception):
    pass


class Game:
    def __init__(self, args, env):
        self.args = args
        self.log = []
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, env=env)

    def send(self, cmd):
        self.log.append(cmd)
        self.p.stdin.write(cmd + "\n")
        self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line:
            raise Broken("the game ended after `%s`:\n%s" % (cmd, self.p.stderr.read()[-4000:]))
        return json.loads(line)


def broken_rule(state, best):
    tiles = state.get("boardTiles")
    if tiles and (tiles["onBoard"] != tiles["inCells"] or not tiles["distinct"] or not tiles["placed"]):
        return "board tiles " + json.dumps(tiles)
    if state.get("scene") == "GameScene" and "score" in state:
        if any(n < 0 or n > 8 for n in state["board"]):
            return "a number outside 0-8"
        if state["scoreLabel"] != str(state["score"]):
            return "the score label shows %s, the score is %s" % (state["scoreLabel"], state["score"])
        if not state["gameOver"] and state.get("tray") is None and 0 in state["board"]:
            return "no piece while the board has room"
        if "OverLayer" in state.get("windows", []) and state.get("saved"):
            return "a saved game under the game-over window"
    if state.get("best", 0) < best:
        return "the best score went down"
    return None


def command(game, rng, sdl, shot):
    r = rng.random()
    if r < 0.06:
        return "press " + rng.choice(NAMES)
    if r < 0.10:
        game.send("press " + rng.choice(["hammer", "recycle", "continue", "double"]))
        return rng.choice(["video reward", "frames 30", "tile %d" % rng.randint(0, 36)])
    if r < 0.55:
        state = game.send("state")
        tray, board = state.get("tray"), state.get("board")
        if not tray or not board:
            return "tap %d %d" % (rng.randint(0, 768), rng.randint(0, 1366))
        free = [c for c in range(37) if board[c] == 0]
        if not free:
            return "turn"
        if len(tray["nums"]) == 1:
            return "place %d" % rng.choice(free)
        for _ in range(60):  # a double: pairs until the piece's turn covers one
            a, b = rng.choice(free), rng.choice(free)
            if a != b and game.send("place %d %d" % (a, b)).get("ok"):
                break
        return "frames 1"
    if r < 0.62:
        return "drag %d %d %d %d %d" % (rng.randint(0, 768), rng.randint(0, 1366), rng.randint(0, 768),
                                        rng.randint(0, 1366), rng.randint(1, 12))
    if r < 0.67:
        return "turn"
    if r < 0.70:
        return "key back"
    if r < 0.73:
        return rng.choice(["background", "foreground"])
    if r < 0.78:
        return rng.choice(["video ready", "video unready", "video reward", "video loaded", "share done"])
    if r < 0.84:
        return "frames %d" % rng.randint(1, 40)
    if r < 0.88:
        return "settle 5"
    if r < 0.91:
        return "tile %d" % rng.randint(0, 36)
    if r < 0.94:
        return rng.choice(["down", "move", "up", "cancel"]) + " %d %d" % (rng.randint(0, 768), rng.randint(0, 1366))
    if r < 0.965:
        return "drop %d" % rng.randint(0, 36)
    if r < 0.97 and sdl:
        return "screenshot " + shot
    return "wait %.2f" % rng.uniform(0, 5)


def play(vexel, seed, commands, sdl):
    rng = random.Random(seed)
    data = tempfile.mkdtemp(prefix="vexel-monkey-")
    args = [vexel, "drive", "--data-dir", data,
            "--urandom", ",".join(str(rng.randint(0, 2 ** 32 - 1)) for _ in range(64)),
            "--start", rng.choice(["menu", "game", "game", "game", "course"])]
    if rng.random() < 0.85:
        args.append("--video-ready")
    if rng.random() < 0.3:
        args += ["--frame", rng.choice(["1080x2400", "720x1280", "1536x2048"])]
    if sdl:
        args += ["--backend", "sdl"]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=os.environ.get("XDG_RUNTIME_DIR", "/tmp"))
    game = Game(args, env)
    best = 0
    try:
        for i in range(commands):
            game.send(command(game, rng, sdl, os.path.join(data, "shot.png")))
            if i % 25 == 0:
                # A move or a window still running (or the application in the background,
                # where no frame runs) is not a still game: check only once settled.
                settled = game.send("settle 10").get("settled")
                state = game.send("state")
                rule = broken_rule(state, best) if settled else None
                if rule:
                    raise Broken(rule)
                best = max(best, state.get("best", 0))
        game.send("quit")
        game.p.wait(timeout=60)
        if game.p.returncode != 0:
            raise Broken("exit status %d:\n%s" % (game.p.returncode, game.p.stderr.read()[-4000:]))
        return None
    except Broken as e:
        path = "monkey-%d.txt" % seed
        with open(path, "w") as f:
            f.write(" ".join(args) + "\n" + "\n".join(game.log) + "\n")
        return "seed %d: %s\nlast commands:\n  %s\nwhole script: %s" % (seed, e, "\n  ".join(game.log[-25:]), path)
    finally:
        if game.p.poll() is None:
            game.p.kill()
        shutil.rmtree(data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vexel")
    ap.add_argument("seed", type=int)
    ap.add_argument("commands", type=int, nargs="?", default=2000)
    ap.add_argument("--backend", choices=["headless", "sdl"], default="headless")
    ap.add_argument("--runs", type=int, default=1)
    args = ap.parse_args()
    failures = 0
    for seed in range(args.seed, args.seed + args.runs):
        failure = play(args.vexel, seed, args.commands, args.backend == "sdl")
        print(failure or "seed %d: fine" % seed, flush=True)
        failures += failure is not None
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
