#!/usr/bin/env python3
"""Packs every picture of frames.py into one atlas and renders it for hd (1x) and fhd (2x).

The whole atlas is one SVG document: each picture sits in its own clipped nested <svg>, so
rsvg-convert renders the atlas in a single pass per scale and no picture can bleed into its
neighbour. The fhd atlas is the same layout drawn at twice the size, so its frame rectangles
are exactly twice the hd ones.

Usage: atlas.py OUT_DATA_DIR [--svg FILE]
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from frames import FRAMES, stored_size, words_in_shared_pictures  # noqa: E402

PAD = 1          # empty design units around every picture
MAX_SIDE = 1024  # hd limit, so fhd stays within 2048 x 2048


class MaxRects:
    """Rectangle packer keeping the maximal free rectangles (best short side fit)."""

    # placement scores: best short side fit, best area fit, bottom-left
    RULES = (
        lambda fx, fy, fw, fh, w, h: (min(fw - w, fh - h), max(fw - w, fh - h), fy, fx),
        lambda fx, fy, fw, fh, w, h: (fw * fh - w * h, min(fw - w, fh - h), fy, fx),
        lambda fx, fy, fw, fh, w, h: (fy + h, fx),
    )

    def __init__(self, w, h, rule=0):
        self.free = [(0, 0, w, h)]
        self.score = self.RULES[rule]

    def insert(self, w, h):
        best = None
        for fx, fy, fw, fh in self.free:
            if w <= fw and h <= fh:
                key = self.score(fx, fy, fw, fh, w, h)
                if best is None or key < best[0]:
                    best = (key, fx, fy)
        if best is None:
            return None
        _, x, y = best
        self._split(x, y, w, h)
        return x, y

    def _split(self, x, y, w, h):
        out = []
        for fx, fy, fw, fh in self.free:
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                out.append((fx, fy, fw, fh))
                continue
            if x > fx:
                out.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                out.append((x + w, fy, fx + fw - x - w, fh))
            if y > fy:
                out.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                out.append((fx, y + h, fw, fy + fh - y - h))
        pruned = []
        for i, a in enumerate(out):
            contained = False
            for j, b in enumerate(out):
                if i != j and b[0] <= a[0] and b[1] <= a[1] and \
                        a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]:
                    if a != b or j < i:
                        contained = True
                        break
            if not contained:
                pruned.append(a)
        self.free = pruned


def try_pack(items, w, h, rule=0):
    packer = MaxRects(w, h, rule)
    placed = {}
    for name, fw, fh in items:
        pos = packer.insert(fw + 2 * PAD, fh + 2 * PAD)
        if pos is None:
            return None
        placed[name] = (pos[0] + PAD, pos[1] + PAD, fw, fh)
    return placed


ORDERS = (
    lambda t: (-max(t[1], t[2]), -t[1] * t[2], t[0]),
    lambda t: (-t[1] * t[2], t[0]),
    lambda t: (-t[2], -t[1], t[0]),
    lambda t: (-t[1], -t[2], t[0]),
)


def min_height(items, w, rule):
    """Smallest height (multiple of 8) at which items pack into width w, or None."""
    if try_pack(items, w, MAX_SIDE, rule) is None:
        return None
    lo, hi = 8, MAX_SIDE
    while lo < hi:
        mid = (lo + hi) // 16 * 8
        if try_pack(items, w, mid, rule) is None:
            lo = mid + 8
        else:
            hi = mid
    return hi


def candidate_orders(base):
    """The sorted orders, then seeded perturbations of the first (same result every run)."""
    for order in ORDERS:
        yield sorted(base, key=order)
    rng = random.Random(7)
    first = sorted(base, key=ORDERS[0])
    for _ in range(40):
        items = list(first)
        for _ in range(12):
            i = rng.randrange(len(items) - 1)
            items[i], items[i + 1] = items[i + 1], items[i]
        yield items


def pack():
    base = [(n,) + stored_size(n) for n in FRAMES]
    best = None
    for items in candidate_orders(base):
        for rule in range(len(MaxRects.RULES)):
            for w in range(512, MAX_SIDE + 1, 64):
                h = min_height(items, w, rule)
                if h is not None and (best is None or w * h < best[0] * best[1]):
                    best = (w, h, try_pack(items, w, h, rule))
    if best is None:
        sys.exit("atlas: pictures do not fit in %d x %d" % (MAX_SIDE, MAX_SIDE))
    return best


def atlas_svg(w, h, placed):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
             'viewBox="0 0 %d %d">' % (w, h, w, h)]
    for i, name in enumerate(sorted(placed)):
        x, y, fw, fh = placed[name]
        dw, dh, draw = FRAMES[name]
        parts.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d" '
                     'overflow="hidden"><!-- %s -->%s</svg>'
                     % (x, y, fw, fh, dw, dh, name, draw("f%d" % i)))
    parts.append("</svg>")
    return "\n".join(parts)


def plist(placed, scale, w, h):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name in sorted(placed):
        x, y, fw, fh = (v * scale for v in placed[name])
        lines += [
            '        <key>%s</key>' % name,
            '        <dict>',
            '            <key>frame</key>',
            '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, fw, fh),
            '            <key>offset</key>',
            '            <string>{0,0}</string>',
            '            <key>rotated</key>',
            '            <false/>',
            '            <key>sourceColorRect</key>',
            '            <string>{{0,0},{%d,%d}}</string>' % (fw, fh),
            '            <key>sourceSize</key>',
            '            <string>{%d,%d}</string>' % (fw, fh),
            '        </dict>',
        ]
    lines += ['    </dict>', '    <key>metadata</key>', '    <dict>',
              '        <key>format</key>', '        <integer>2</integer>',
              '        <key>size</key>', '        <string>{%d,%d}</string>' % (w * scale, h * scale),
              '        <key>textureFileName</key>', '        <string>texture.png</string>',
              '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(lines)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    svg_path = None
    if "--svg" in sys.argv:
        svg_path = sys.argv[sys.argv.index("--svg") + 1]
    words = words_in_shared_pictures()
    if words:
        sys.exit("atlas: pictures every language shows carry words: "
                 + ", ".join("%s (%s)" % nt for nt in words))
    os.makedirs(out, exist_ok=True)
    w, h, placed = pack()
    svg = atlas_svg(w, h, placed)
    tmp = svg_path or os.path.join(out, ".atlas.svg")
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(svg)
    for folder, scale in (("hd", 1), ("fhd", 2)):
        d = os.path.join(out, folder)
        os.makedirs(d, exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", str(w * scale), "-h", str(h * scale),
                        "-o", os.path.join(d, "texture.png"), tmp], check=True)
        with open(os.path.join(d, "texture.plist"), "w", encoding="utf-8") as f:
            f.write(plist(placed, scale, w, h))
    if not svg_path:
        os.remove(tmp)
    used = sum(fw * fh for _, _, fw, fh in placed.values())
    print("atlas: %d pictures, hd %dx%d, fhd %dx%d, %.0f%% filled"
          % (len(placed), w, h, 2 * w, 2 * h, 100.0 * used / (w * h)))


if __name__ == "__main__":
    main()
