#!/usr/bin/env python3
"""Draws chosen atlas pictures side by side on the game's background, for looking at the art.

Usage: preview.py OUT.png ZOOM NAME [NAME...]   (names may be shell-style patterns)
"""
import fnmatch
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from frames import FRAMES, stored_size  # noqa: E402
from svgkit import NAVY  # noqa: E402


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, zoom = sys.argv[1], float(sys.argv[2])
    names = [n for n in sorted(FRAMES) if any(fnmatch.fnmatch(n, p) for p in sys.argv[3:])]
    gap, x, row_h, rows, width = 12, 12, 0, [], 0
    placed = []
    y = 12
    for n in names:
        w, h = stored_size(n)
        if x + w > 1000 and x > 12:
            x, y = 12, y + row_h + gap
            row_h = 0
        placed.append((n, x, y, w, h))
        x += w + gap
        row_h = max(row_h, h)
        width = max(width, x)
    height = y + row_h + gap
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (width, height, width, height), '<rect width="100%%" height="100%%" fill="%s"/>' % NAVY]
    for i, (n, x, y, w, h) in enumerate(placed):
        dw, dh, draw = FRAMES[n]
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#333a50"/>'
                     % (x, y, w, h))
        parts.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
                     % (x, y, w, h, dw, dh, draw("p%d" % i)))
    parts.append("</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write("\n".join(parts))
    subprocess.run(["rsvg-convert", "-z", str(zoom), "-o", out, f.name], check=True)
    os.remove(f.name)


if __name__ == "__main__":
    main()
