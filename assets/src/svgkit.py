"""Small helpers for writing the game's pictures as SVG text.

Every picture is drawn in design units with the y axis pointing down (SVG convention);
the atlas packer places each one in its own clipped viewport.
"""
import math

LATIN = "DejaVu Sans"
CHINESE = "WenQuanYi Micro Hei"

# Palette shared by all screens.
NAVY = "#191D29"
PANEL = "#272D42"
PANEL_EDGE = "#363E5C"
PANEL_LIGHT = "#30385A"
SOFT_BLUE = "#7488C7"
TEAL = "#02C0AF"
TEAL_LIGHT = "#3DE0CC"
TEAL_DARK = "#05887C"
GOLD = "#FFC93C"
GOLD_LIGHT = "#FFE58A"
GOLD_DARK = "#D98E04"
ORANGE = "#FF8A3D"
RED = "#E8405A"
INK = "#161A26"

TILE_COLOURS = {
    1: (126, 60, 150), 2: (239, 116, 39), 3: (232, 76, 87), 4: (23, 168, 215),
    5: (0, 188, 166), 6: (239, 196, 39), 7: (119, 198, 109), 8: (255, 255, 255),
}


def rgb(c):
    return "#%02X%02X%02X" % c


def fmt(v):
    s = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def hex_corners(cx, cy, w, h):
    """Pointy-top hexagon corners, clockwise from the top."""
    return [(cx, cy - h / 2), (cx + w / 2, cy - h / 4), (cx + w / 2, cy + h / 4),
            (cx, cy + h / 2), (cx - w / 2, cy + h / 4), (cx - w / 2, cy - h / 4)]


def rounded_polygon(points, r):
    """Closed path through points with every corner rounded by radius-like distance r."""
    n = len(points)
    parts = []
    for i in range(n):
        px, py = points[i - 1]
        cx, cy = points[i]
        nx, ny = points[(i + 1) % n]
        d1 = math.hypot(cx - px, cy - py)
        d2 = math.hypot(nx - cx, ny - cy)
        k1 = min(r, d1 / 2) / d1
        k2 = min(r, d2 / 2) / d2
        ax, ay = cx + (px - cx) * k1, cy + (py - cy) * k1
        bx, by = cx + (nx - cx) * k2, cy + (ny - cy) * k2
        parts.append(("M" if i == 0 else "L") + "%s %s" % (fmt(ax), fmt(ay)))
        parts.append("Q%s %s %s %s" % (fmt(cx), fmt(cy), fmt(bx), fmt(by)))
    return "".join(parts) + "Z"


def hex_path(cx, cy, w, h, r=8):
    return rounded_polygon(hex_corners(cx, cy, w, h), r)


def star_points(cx, cy, n, r_out, r_in, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly(points):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


def lin(uid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        fmt(o), c, "" if a is None else ' stop-opacity="%s"' % fmt(a)) for o, c, a in _stops(stops))
    return ('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (uid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), s))


def rad(uid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        fmt(o), c, "" if a is None else ' stop-opacity="%s"' % fmt(a)) for o, c, a in _stops(stops))
    f = ""
    if fx is not None:
        f = ' fx="%s" fy="%s"' % (fmt(fx), fmt(fy))
    return ('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s>%s</radialGradient>'
            % (uid, fmt(cx), fmt(cy), fmt(r), f, s))


def _stops(stops):
    out = []
    for s in stops:
        if len(s) == 2:
            out.append((s[0], s[1], None))
        else:
            out.append(s)
    return out


def blur(uid, dev):
    return ('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (uid, fmt(dev)))


def text(s, x, y, size, fill="#FFFFFF", family=LATIN, weight="bold", anchor="middle",
         extra=""):
    """Text whose capitals are vertically centred on y (Latin) or whose ideographs are (Chinese)."""
    if family == CHINESE:
        base = y + size * 0.36
    else:
        base = y + size * 0.729 / 2
    return ('<text x="%s" y="%s" font-family="%s" font-weight="%s" font-size="%s" '
            'text-anchor="%s" fill="%s"%s>%s</text>'
            % (fmt(x), fmt(base), family, weight, fmt(size), anchor, fill,
               (" " + extra) if extra else "", escape(s)))


def escape(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def circle(cx, cy, r, fill, extra=""):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s"%s/>' % (
        fmt(cx), fmt(cy), fmt(r), fill, (" " + extra) if extra else "")


def rect(x, y, w, h, rx, fill, extra=""):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"%s/>' % (
        fmt(x), fmt(y), fmt(w), fmt(h), fmt(rx), fill, (" " + extra) if extra else "")


def group(body, transform="", extra=""):
    t = ' transform="%s"' % transform if transform else ""
    return "<g%s%s>%s</g>" % (t, (" " + extra) if extra else "", body)
