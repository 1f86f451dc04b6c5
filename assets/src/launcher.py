"""The phone's launcher icon: a rounded navy square with seven hexagonal tiles, the middle
one the glowing 8, rendered into the Android project's mipmap densities.

    python3 launcher.py RES_DIR    writes RES_DIR/mipmap-<density>/ic_launcher.png

Shapes only (no text), so every machine renders the same pixels.
"""
import os
import subprocess
import sys
import tempfile

from svgkit import NAVY, PANEL_EDGE, ORANGE, RED, TILE_COLOURS, fmt, hex_path, lin, rad, rgb

# The launcher icon is 48 dp; each density's pixels per dp.
DENSITIES = {"mdpi": 1, "hdpi": 1.5, "xhdpi": 2, "xxhdpi": 3, "xxxhdpi": 4}
SIDE = 48  # design units = dp

# Pointy-top hexagons: the centre tile and its six neighbours, as on the board.
TILE_W, TILE_H = 12.4, 14.0
RING = [(1, 0), (0.5, 0.75), (-0.5, 0.75), (-1, 0), (-0.5, -0.75), (0.5, -0.75)]
RING_NUMBERS = [1, 2, 3, 4, 5, 6]


def tile(cx, cy, colour, uid):
    r, g, b = colour
    light = "#%02X%02X%02X" % tuple(min(255, int(c + (255 - c) * 0.35)) for c in colour)
    return ("<defs>" + lin(uid, [(0, light), (1, rgb((r, g, b)))]) + "</defs>"
            + '<path d="%s" fill="url(#%s)"/>' % (hex_path(cx, cy, TILE_W, TILE_H, 2.2), uid))


def icon_svg():
    cx, cy = SIDE / 2, SIDE / 2 + 0.5
    body = ("<defs>" + lin("bg", [(0, "#232A40"), (1, NAVY)]) + "</defs>"
            + '<rect x="1" y="1" width="46" height="46" rx="10" fill="url(#bg)" '
              'stroke="%s" stroke-width="1"/>' % PANEL_EDGE)
    for (dx, dy), n in zip(RING, RING_NUMBERS):
        body += tile(cx + dx * (TILE_W + 1.4), cy + dy * (TILE_H + 1.2), TILE_COLOURS[n], "t%d" % n)
    # The 8: a glowing gold-to-red tile in the middle.
    body += ("<defs>" + rad("g8", [(0, "#FFF6C2"), (0.45, "#FFC43A"), (0.8, ORANGE), (1, RED)],
                            r=0.62) + "</defs>"
             + '<path d="%s" fill="url(#g8)" stroke="#FFFFFF" stroke-width="0.9"/>'
             % hex_path(cx, cy, TILE_W, TILE_H, 2.2))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
            % (fmt(SIDE), fmt(SIDE), fmt(SIDE), fmt(SIDE)) + body + "</svg>")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: launcher.py RES_DIR")
    res = sys.argv[1]
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(icon_svg())
    try:
        for name, scale in DENSITIES.items():
            side = int(round(SIDE * scale))
            out = os.path.join(res, "mipmap-" + name)
            os.makedirs(out, exist_ok=True)
            subprocess.run(["rsvg-convert", "-w", str(side), "-h", str(side), "-o",
                            os.path.join(out, "ic_launcher.png"), f.name], check=True)
    finally:
        os.unlink(f.name)


if __name__ == "__main__":
    main()
