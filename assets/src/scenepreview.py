#!/usr/bin/env python3
"""Renders chosen frames of a scene file side by side, for checking its animation by eye.

The scene is drawn as the engine shows it: y up, rotation clockwise in degrees, sprites
anchored at their anchor point, children of a sprite placed from its lower-left corner,
colours multiplied in, opacity cascading.

Usage: scenepreview.py SCENE.csb OUT.png FRAME [FRAME...]
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from frames import FRAMES, stored_size  # noqa: E402
from svgkit import NAVY  # noqa: E402

CELL = 560


def ease(t, kind):
    if kind == "in":
        return t * t
    if kind == "out":
        return 1 - (1 - t) * (1 - t)
    if kind == "inout":
        return 2 * t * t if t < 0.5 else 1 - 2 * (1 - t) * (1 - t)
    return t


def value_at(keys, frame, prop):
    """keys: list of (frame, values tuple, ease); steps for visible/frame, else linear."""
    if frame <= keys[0][0]:
        return keys[0][1]
    for (f0, v0, _), (f1, v1, e1) in zip(keys, keys[1:]):
        if f0 <= frame < f1:
            if prop in ("visible", "frame"):
                return v0
            t = ease((frame - f0) / float(f1 - f0), e1)
            return tuple(a + (b - a) * t for a, b in zip(v0, v1))
    return keys[-1][1]


def load(path):
    scene = ET.parse(path).getroot()
    timelines = {}
    for tl in scene.findall("timeline"):
        keys = []
        prop = tl.get("property")
        for k in tl.findall("key"):
            if prop in ("position", "scale"):
                v = (float(k.get("x")), float(k.get("y")))
            elif prop == "frame":
                v = (k.get("value"),)
            else:
                v = (float(k.get("value")),)
            keys.append((int(k.get("frame")), v, k.get("ease", "linear")))
        timelines[(tl.get("target"), prop)] = keys
    return scene, timelines


def render_node(el, frame, timelines, uid):
    name = el.get("name")
    is_sprite = el.tag == "sprite"

    def prop(p, default):
        keys = timelines.get((name, p))
        return value_at(keys, frame, p) if keys else default

    x, y = prop("position", (float(el.get("x", 0)), float(el.get("y", 0))))
    sx, sy = prop("scale", (float(el.get("scaleX", 1)), float(el.get("scaleY", 1))))
    (rot,) = prop("rotation", (float(el.get("rotation", 0)),))
    (op,) = prop("opacity", (float(el.get("opacity", 255)),))
    (vis,) = prop("visible", (float(el.get("visible", 1)),))
    if vis < 0.5:
        return ""
    body = ""
    w = h = 0
    if is_sprite:
        (fname,) = prop("frame", (el.get("frame"),))
        w, h = stored_size(fname)
        dw, dh, draw = FRAMES[fname]
        ax, ay = float(el.get("anchorX", 0.5)), float(el.get("anchorY", 0.5))
        colour = el.get("colour")
        filt = ""
        if colour:
            r, g, b = (int(c) / 255.0 for c in colour.split(","))
            fid = "%sc" % uid
            body += ('<filter id="%s"><feColorMatrix type="matrix" values="%f 0 0 0 0 0 %f 0 0 0 '
                     '0 0 %f 0 0 0 0 0 1 0"/></filter>' % (fid, r, g, b))
            filt = ' filter="url(#%s)"' % fid
        body += ('<g transform="translate(%f %f)"><g transform="translate(0 %d) scale(1 -1)"%s>'
                 '<svg width="%d" height="%d" viewBox="0 0 %d %d">%s</svg></g>'
                 % (-ax * w, -ay * h, h, filt, w, h, dw, dh, draw(uid)))
        kids = "".join(render_node(c, frame, timelines, "%s_%d" % (uid, i))
                       for i, c in enumerate(el))
        body += kids + "</g>"
    else:
        body = "".join(render_node(c, frame, timelines, "%s_%d" % (uid, i))
                       for i, c in enumerate(el))
    return ('<g transform="translate(%f %f) rotate(%f) scale(%f %f)" opacity="%f">%s</g>'
            % (x, y, -rot, sx, sy, op / 255.0, body))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    scene, timelines = load(sys.argv[1])
    frames = [int(f) for f in sys.argv[3:]]
    root = scene.find("node")
    width = CELL * len(frames)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">' % (width, CELL + 30),
             '<rect width="100%%" height="100%%" fill="%s"/>' % NAVY]
    for i, f in enumerate(frames):
        parts.append('<g transform="translate(%d %d) scale(1 -1)">%s</g>'
                     % (i * CELL + CELL // 2, CELL // 2, render_node(root, f, timelines, "s%d" % i)))
        parts.append('<text x="%d" y="%d" fill="#7488C7" font-family="DejaVu Sans" font-size="18" '
                     'text-anchor="middle">frame %d</text>' % (i * CELL + CELL // 2, CELL + 20, f))
    parts.append("</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as fh:
        fh.write("\n".join(parts))
    subprocess.run(["rsvg-convert", "-o", sys.argv[2], fh.name], check=True)
    os.remove(fh.name)


if __name__ == "__main__":
    main()
