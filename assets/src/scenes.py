#!/usr/bin/env python3
"""Writes the four scene files and the fireworks particle file.

Scene files are our XML timeline format: a node tree of sprites by atlas frame name and one
timeline per animated node property, keyed in frames at 24 fps. Coordinates are design units,
y up, relative to the scene's root node. Tiles are plain nodes holding their square and their
number, so a tile moves and scales as one piece.

Usage: scenes.py OUT_DATA_DIR
"""
import os
import sys
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import TILE_COLOURS  # noqa: E402


def num(v):
    if isinstance(v, float):
        s = ("%.3f" % v).rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)


class Scene:
    def __init__(self, duration, fps=24):
        self.duration = duration
        self.fps = fps
        self.names = set()
        self.tree = []          # (depth, kind, attrs) in document order
        self.timelines = []
        self.depth = 1

    def _attrs(self, attrs):
        return "".join(" %s=%s" % (k, quoteattr(num(v) if not isinstance(v, str) else v))
                       for k, v in attrs)

    def _check(self, name):
        assert name not in self.names, name
        self.names.add(name)

    def open(self, name, **kw):
        self._check(name)
        self.tree.append(("  " * self.depth, "<node name=%s%s>" % (quoteattr(name),
                                                                self._attrs(sorted(kw.items())))))
        self.depth += 1
        return self

    def close(self):
        self.depth -= 1
        self.tree.append(("  " * self.depth, "</node>"))

    def sprite(self, name, frame, **kw):
        self._check(name)
        attrs = [("frame", frame)] + sorted(kw.items())
        self.tree.append(("  " * self.depth, "<sprite name=%s%s/>" % (quoteattr(name),
                                                                    self._attrs(attrs))))

    def tile(self, name, number, x, y, scale=None, shade=False):
        """A tile node: the square tinted with its number's colour and the number above it."""
        kw = {"x": x, "y": y}
        if scale is not None:
            kw["scaleX"] = kw["scaleY"] = scale
        self.open(name, **kw)
        r, g, b = TILE_COLOURS[number]
        self.sprite(name + "_bg", "game-square-bg.png", colour="%d,%d,%d" % (r, g, b))
        self.sprite(name + "_num", "game-square-%d.png" % number)
        if shade:
            self.sprite(name + "_shade", "game-square-8-shade.png")
        self.close()

    def timeline(self, target, prop, *keys):
        assert target in self.names, target
        merged = []
        for k in keys:
            if merged and merged[-1][0] == k[0]:
                merged[-1] = k      # a later key at the same frame replaces the earlier one
            else:
                assert not merged or k[0] > merged[-1][0], (target, prop, k)
                merged.append(k)
        assert merged[-1][0] <= self.duration, (target, prop)
        self.timelines.append((target, prop, merged))

    def xml(self):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<scene fps="%d" duration="%d">' % (self.fps, self.duration)]
        out += [indent + line for indent, line in self.tree]
        for target, prop, keys in self.timelines:
            out.append('  <timeline target=%s property="%s">' % (quoteattr(target), prop))
            for k in keys:
                frame, rest = k[0], k[1:]
                attrs = [("frame", frame)]
                if prop in ("position", "scale"):
                    attrs += [("x", rest[0]), ("y", rest[1])]
                    rest = rest[2:]
                elif prop in ("rotation", "opacity", "visible", "frame"):
                    attrs += [("value", rest[0])]
                    rest = rest[1:]
                else:
                    raise ValueError(prop)
                if rest:
                    attrs.append(("ease", rest[0]))
                out.append("    <key%s/>" % self._attrs(attrs))
            out.append("  </timeline>")
        out += ["</scene>", ""]
        return "\n".join(out)


def bin_parts(s, prefix, body_y=-8, lid_y=29):
    s.sprite(prefix + "bin", "game-recycle-bin.png", y=body_y)
    s.sprite(prefix + "lid", "game-recycle-lid.png", y=lid_y)


def bin_open_close(s, prefix, t_open, t_close, lid_y=29, body_y=-8):
    """Lid lifts and tips back, then drops; the bin squashes as something lands in it."""
    s.timeline(prefix + "lid", "position", (0, 0, lid_y), (t_open, 0, lid_y),
               (t_open + 3, -7, lid_y + 16, "out"), (t_close, -7, lid_y + 16),
               (t_close + 4, 0, lid_y, "in"))
    s.timeline(prefix + "lid", "rotation", (0, 0), (t_open, 0), (t_open + 3, -24, "out"),
               (t_close, -24), (t_close + 4, 0, "in"))
    land = t_close - 2
    s.timeline(prefix + "bin", "scale", (0, 1, 1), (land, 1, 1), (land + 2, 1.12, 0.88, "out"),
               (land + 5, 0.96, 1.04), (land + 8, 1, 1, "inout"))


def recycle():
    """The bin on the recycle button: played once when a piece is thrown away."""
    s = Scene(duration=16)
    s.open("root")
    bin_parts(s, "")
    s.close()
    bin_open_close(s, "", 0, 6)
    return s


def demo_help1():
    """A double piece pops in, the finger taps the bin, the piece flies into it, a new one comes."""
    s = Scene(duration=72)
    s.open("root")
    s.open("piece", x=-120, y=10, scaleX=0.75, scaleY=0.75)
    s.tile("p_a", 2, -54, 0)
    s.tile("p_b", 4, 54, 0)
    s.close()
    s.open("next", x=-120, y=10, scaleX=0, scaleY=0, visible=0)
    s.tile("n_a", 1, -54, 0)
    s.tile("n_b", 3, 54, 0)
    s.close()
    s.open("binbtn", x=150, y=0)
    s.sprite("btnbg", "game-recycle-bg.png")
    bin_parts(s, "b_")
    s.close()
    s.sprite("finger", "course-finger.png", x=235, y=-70, anchorX=0.141, anchorY=0.887,
             visible=0)
    s.close()

    s.timeline("piece", "scale", (0, 0, 0), (6, 0.75, 0.75, "out"), (24, 0.75, 0.75),
               (32, 0.15, 0.15, "in"))
    s.timeline("piece", "position", (0, -120, 10), (24, -120, 10), (32, 150, 16, "in"))
    s.timeline("piece", "visible", (0, 1), (32, 0))
    s.timeline("finger", "visible", (0, 0), (10, 1), (30, 0))
    s.timeline("finger", "position", (0, 235, -70), (10, 235, -70), (18, 165, -12, "out"),
               (24, 165, -12), (30, 235, -70, "in"))
    s.timeline("finger", "scale", (0, 1, 1), (18, 1, 1), (20, 0.85, 0.85), (22, 1, 1))
    bin_open_close(s, "b_", 22, 34)
    s.timeline("next", "visible", (0, 0), (44, 1))
    s.timeline("next", "scale", (0, 0, 0), (44, 0, 0), (50, 0.75, 0.75, "out"),
               (66, 0.75, 0.75), (70, 0, 0, "in"))
    return s


def demo_help2():
    """The hammer marks blink, the hammer swings down and the middle tile shatters."""
    s = Scene(duration=72)
    colour = "%d,%d,%d" % TILE_COLOURS[5]
    s.open("root", scaleX=0.85, scaleY=0.85)
    for i, x in enumerate((-108, 0, 108)):
        s.sprite("cell%d" % i, "game-square-bg-bg.png", x=x)
    for i, (n, x) in enumerate(((3, -108), (5, 0), (2, 108))):
        s.tile("t%d" % i, n, x, 0)
        s.sprite("mark%d" % i, "game-props-hammer2.png", x=x, opacity=0)
    s.sprite("burst", "game-change_1.png", colour=colour, visible=0)
    s.sprite("flash", "game-bomb-1.png", scaleX=0.3, scaleY=0.3, visible=0)
    s.sprite("hammer", "demo-hammer.png", x=72, y=88, rotation=-15, scaleX=1.3, scaleY=1.3,
             visible=0)
    s.close()

    for i in range(3):
        s.timeline("mark%d" % i, "opacity", (0, 0), (8, 255, "inout"), (16, 60, "inout"),
                   (22, 255, "inout"), (26, 0))
    s.timeline("hammer", "visible", (0, 0), (14, 1), (42, 0))
    # raised up and to the right of the middle tile, then swung down so the head strikes it
    s.timeline("hammer", "position", (0, 72, 88), (20, 72, 88), (26, 46, 46, "in"),
               (34, 72, 88, "out"))
    s.timeline("hammer", "rotation", (0, -15), (20, -15), (26, -90, "in"), (34, -15, "out"))
    s.timeline("t1", "visible", (0, 1), (26, 0), (54, 1))
    s.timeline("t1", "scale", (0, 1, 1), (26, 1, 1), (27, 0, 0), (54, 0, 0), (60, 1, 1, "out"))
    s.timeline("burst", "visible", (0, 0), (26, 1), (32, 0))
    s.timeline("burst", "frame", (0, "game-change_1.png"),
               *[(26 + k, "game-change_%d.png" % (k + 1)) for k in range(6)])
    s.timeline("flash", "visible", (0, 0), (26, 1), (30, 0))
    s.timeline("flash", "scale", (0, 0.3, 0.3), (26, 0.3, 0.3), (29, 1.3, 1.3, "out"))
    return s


def demo_help_bomb():
    """Two 8s flow into a third, which flashes and clears every tile around it."""
    s = Scene(duration=64)
    # Small enough, and a little below the root, to leave room for three lines of text
    # above it in the 8's window.
    s.open("root", scaleX=0.62, scaleY=0.62)
    s.open("board", y=-20)
    cells = {"c": (0, 0), "l": (-108, 0), "ul": (-54, 94), "ur": (54, 94), "r": (108, 0),
             "dl": (-54, -94), "dr": (54, -94)}
    for name, (x, y) in cells.items():
        s.sprite("cell_" + name, "game-square-bg-bg.png", x=x, y=y)
    others = {"ur": 5, "r": 3, "dl": 2, "dr": 6}
    for name, n in others.items():
        s.tile(name, n, *cells[name])
    s.tile("l", 8, *cells["l"], shade=True)
    s.tile("ul", 8, *cells["ul"], shade=True)
    s.tile("c", 8, 0, 0, shade=True)
    for i in range(3):
        s.sprite("flash%d" % i, "game-bomb-%d.png" % (i + 1), scaleX=0.3, scaleY=0.3, visible=0)
    s.sprite("banner", "game-bomb.png", y=10, scaleX=0, scaleY=0)
    s.close()
    s.close()

    for name in ("l", "ul"):
        x, y = cells[name]
        s.timeline(name, "position", (0, x, y), (12, x, y), (17, 0, 0, "in"), (48, x, y))
        s.timeline(name, "scale", (0, 1, 1), (12, 1, 1), (17, 0.7, 0.7), (48, 0, 0),
                   (53, 1, 1, "out"))
        s.timeline(name, "visible", (0, 1), (17, 0), (48, 1))
    s.timeline("c_bg", "visible", (0, 1), (17, 0), (48, 1))
    s.timeline("c_shade", "visible", (0, 1), (17, 0), (48, 1))
    s.timeline("c_num", "frame", (0, "game-square-8.png"), (17, "game-square-8-color.png"),
               (48, "game-square-8.png"))
    s.timeline("c_num", "scale", (0, 1, 1), (17, 1.2, 1.2), (19, 1, 1), (21, 1.2, 1.2),
               (23, 1, 1), (48, 1, 1))
    s.timeline("c", "scale", (0, 1, 1), (29, 1, 1), (32, 0, 0, "in"), (48, 0, 0),
               (53, 1, 1, "out"))
    for name in others:
        s.timeline(name, "scale", (0, 1, 1), (27, 1, 1), (30, 0, 0, "in"), (48, 0, 0),
                   (53, 1, 1, "out"))
    for i in range(3):
        t0 = 23 + 2 * i
        s.timeline("flash%d" % i, "visible", (0, 0), (t0, 1), (t0 + 10 - 2 * i, 0))
        s.timeline("flash%d" % i, "scale", (0, 0.3, 0.3), (t0, 0.3, 0.3),
                   (t0 + 5, 2.0, 2.0, "out"), (t0 + 9 - 2 * i, 1.4, 1.4))
    s.timeline("banner", "scale", (0, 0, 0), (25, 0, 0), (29, 1.1, 1.1, "out"), (31, 1, 1),
               (40, 1, 1), (43, 0, 0, "in"))
    return s


def fireworks():
    """Bursts of warm sparks rising from the crown and falling back under gravity."""
    real = {
        "duration": 1.6, "emissionRate": 90.0, "lifespan": 1.1, "lifespanVariance": 0.35,
        "angle": 90.0, "angleVariance": 65.0, "speed": 330.0, "speedVariance": 120.0,
        "gravityX": 0.0, "gravityY": -420.0,
        "sourcePositionVarianceX": 50.0, "sourcePositionVarianceY": 10.0,
        "startSize": 26.0, "startSizeVariance": 10.0, "finishSize": 6.0,
        "finishSizeVariance": 3.0, "startSpin": 0.0, "startSpinVariance": 90.0,
        "endSpin": 180.0, "endSpinVariance": 90.0,
    }
    text = {
        "textureFrame": "particle-spark.png",
        "startColor": "1,0.82,0.35,1", "startColorVariance": "0,0.18,0.45,0",
        "finishColor": "1,0.35,0.45,0", "finishColorVariance": "0,0.2,0.3,0",
    }
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>',
             '    <key>blendAdditive</key>', '    <true/>',
             '    <key>maxParticles</key>', '    <integer>140</integer>']
    for k in sorted(real):
        lines += ['    <key>%s</key>' % k, '    <real>%s</real>' % num(real[k])]
    for k in sorted(text):
        lines += ['    <key>%s</key>' % k, '    <string>%s</string>' % text[k]]
    lines += ['</dict>', '</plist>', '']
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    res = os.path.join(sys.argv[1], "res")
    os.makedirs(res, exist_ok=True)
    for name, build in (("recycle.csb", recycle), ("demo-help1.csb", demo_help1),
                        ("demo-help2.csb", demo_help2), ("demo-help-bomb.csb", demo_help_bomb)):
        with open(os.path.join(res, name), "w", encoding="utf-8") as f:
            f.write(build().xml())
    with open(os.path.join(res, "particle-fireworks.plist"), "w", encoding="utf-8") as f:
        f.write(fireworks())
    print("scenes: 4 scene files and the fireworks in %s" % res)


if __name__ == "__main__":
    main()
