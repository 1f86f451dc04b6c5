"""Glyph drawings shared by buttons, badges and help pictures.

Each function draws its glyph centred on (cx, cy) fitting a square of side s.
"""
import math

from svgkit import fmt, rect, circle, group, poly, star_points, rounded_polygon


def _t(cx, cy, s, base=100.0):
    return "translate(%s %s) scale(%s)" % (fmt(cx), fmt(cy), fmt(s / base))


def hammer(cx, cy, s, head="#FFFFFF", handle="#FFFFFF", angle=-40, outline=None):
    ol = ""
    if outline:
        ol = ' stroke="%s" stroke-width="6" stroke-linejoin="round"' % outline
    body = (rect(-7, -18, 14, 62, 6, handle, ol.strip())
            + rect(-30, -44, 60, 30, 8, head, ol.strip())
            + rect(-36, -40, 8, 22, 3, head, ol.strip()))
    if outline:
        # a second pass without stroke hides the inner outline seams
        body += rect(-7, -18, 14, 62, 6, handle) + rect(-30, -44, 60, 30, 8, head) + \
            rect(-36, -40, 8, 22, 3, head)
    return group(body, _t(cx, cy, s) + " rotate(%s)" % fmt(angle) + " translate(0 4)")


def bin_body(cx, cy, s, fill="#FFFFFF", rib="#000000", rib_opacity=0.18):
    pts = [(-30, -34), (30, -34), (24, 40), (-24, 40)]
    body = '<path d="%s" fill="%s"/>' % (rounded_polygon(pts, 7), fill)
    for x in (-13, 0, 13):
        body += rect(x - 3, -22, 6, 52, 3, rib, 'opacity="%s"' % fmt(rib_opacity))
    return group(body, _t(cx, cy, s))


def bin_lid(cx, cy, s, fill="#FFFFFF"):
    body = rect(-40, -6, 80, 14, 6, fill) + rect(-12, -16, 24, 12, 5, fill)
    return group(body, _t(cx, cy, s))


def bin_full(cx, cy, s, fill="#FFFFFF", rib="#000000"):
    return group(bin_body(0, 10, 82, fill, rib) + bin_lid(0, -34, 82, fill), _t(cx, cy, s))


def cup(cx, cy, s, fill="#FFC93C", shade="#D98E04", hi="#FFE58A"):
    body = (
        # handles
        '<path d="M-26 -30 C-52 -30 -50 4 -20 8" fill="none" stroke="%s" stroke-width="9" '
        'stroke-linecap="round"/>' % shade
        + '<path d="M26 -30 C52 -30 50 4 20 8" fill="none" stroke="%s" stroke-width="9" '
        'stroke-linecap="round"/>' % shade
        # bowl
        + '<path d="M-30 -40 H30 V-14 C30 12 14 22 0 22 C-14 22 -30 12 -30 -14 Z" fill="%s"/>' % fill
        + '<path d="M-20 -34 H-8 V-12 C-8 2 -12 8 -16 10 C-20 4 -20 -6 -20 -14 Z" fill="%s" '
        'opacity="0.7"/>' % hi
        # stem and base
        + rect(-6, 20, 12, 14, 2, shade)
        + rect(-22, 32, 44, 12, 4, fill)
        + rect(-22, 40, 44, 4, 2, shade)
    )
    return group(body, _t(cx, cy, s))


def crown(cx, cy, s, fill="#FFC93C", shade="#D98E04", gem="#E8405A", gem2="#3DE0CC"):
    pts = [(-46, 26), (-50, -22), (-24, 0), (0, -34), (24, 0), (50, -22), (46, 26)]
    body = '<path d="%s" fill="%s"/>' % (rounded_polygon(pts, 4), fill)
    body += rect(-48, 20, 96, 16, 5, shade)
    body += circle(-50, -24, 7, fill) + circle(50, -24, 7, fill) + circle(0, -36, 8, fill)
    body += circle(0, 6, 8, gem) + circle(-26, 12, 5.5, gem2) + circle(26, 12, 5.5, gem2)
    body += '<path d="M-40 16 L-42 -6 L-26 8 Z" fill="#FFFFFF" opacity="0.35"/>'
    return group(body, _t(cx, cy, s))


def gear(cx, cy, s, fill="#FFFFFF"):
    body = ""
    for i in range(8):
        body += rect(-9, -46, 18, 26, 4, fill, 'transform="rotate(%d)"' % (i * 45))
    # a ring rather than a disc keeps the hub hole transparent on any background
    body += '<circle r="22.5" fill="none" stroke="%s" stroke-width="19"/>' % fill
    return group(body, _t(cx, cy, s))


def house(cx, cy, s, fill="#FFFFFF"):
    roof = [(0, -44), (46, -4), (34, -4), (34, 40), (-34, 40), (-34, -4), (-46, -4)]
    body = '<path d="%s" fill="%s"/>' % (rounded_polygon(roof, 4), fill)
    body += rect(-10, 12, 20, 28, 4, "#000000", 'opacity="0.28"')
    return group(body, _t(cx, cy, s))


def note(cx, cy, s, fill="#FFFFFF", slash=None):
    body = ('<ellipse cx="-18" cy="28" rx="16" ry="12" fill="%s" transform="rotate(-20 -18 28)"/>'
            % fill)
    body += ('<ellipse cx="24" cy="18" rx="16" ry="12" fill="%s" transform="rotate(-20 24 18)"/>'
             % fill)
    body += rect(-7, -36, 8, 64, 3, fill) + rect(35, -46, 8, 64, 3, fill)
    body += '<path d="M-7 -36 L43 -46 L43 -28 L-7 -18 Z" fill="%s"/>' % fill
    if slash:
        body += ('<line x1="-42" y1="-42" x2="44" y2="44" stroke="%s" stroke-width="16" '
                 'stroke-linecap="round"/>' % slash)
        body += ('<line x1="-42" y1="-42" x2="44" y2="44" stroke="%s" stroke-width="8" '
                 'stroke-linecap="round"/>' % fill)
    return group(body, _t(cx, cy, s))


def retry(cx, cy, s, fill="#FFFFFF"):
    body = ('<path d="M30 -22 A36 36 0 1 0 36 10" fill="none" stroke="%s" stroke-width="13" '
            'stroke-linecap="round"/>' % fill)
    body += '<path d="%s" fill="%s"/>' % (rounded_polygon([(14, -36), (46, -42), (40, -10)], 3),
                                          fill)
    return group(body, _t(cx, cy, s))


def share(cx, cy, s, fill="#FFFFFF"):
    body = ('<path d="M-22 0 L24 -26 M-22 0 L24 26" stroke="%s" stroke-width="9" '
            'stroke-linecap="round"/>' % fill)
    body += circle(-24, 0, 15, fill) + circle(26, -28, 15, fill) + circle(26, 28, 15, fill)
    return group(body, _t(cx, cy, s))


def star(cx, cy, s, fill="#FFFFFF"):
    pts = star_points(0, 2, 5, 46, 20)
    return group('<path d="%s" fill="%s"/>' % (rounded_polygon(pts, 4), fill), _t(cx, cy, s))


def question(cx, cy, s, fill="#FFFFFF"):
    body = ('<path d="M-20 -18 C-20 -52 24 -52 24 -22 C24 -4 2 -2 2 16" fill="none" '
            'stroke="%s" stroke-width="15" stroke-linecap="round" stroke-linejoin="round"/>'
            % fill)
    body += circle(2, 38, 9, fill)
    return group(body, _t(cx, cy, s))


def book(cx, cy, s, fill="#FFFFFF"):
    body = ('<path d="M-46 -30 C-30 -38 -12 -38 -3 -28 V38 C-12 30 -30 30 -46 36 Z" fill="%s"/>'
            % fill)
    body += ('<path d="M46 -30 C30 -38 12 -38 3 -28 V38 C12 30 30 30 46 36 Z" fill="%s" '
             'opacity="0.8"/>' % fill)
    return group(body, _t(cx, cy, s))


def toolbox(cx, cy, s, fill="#FFFFFF"):
    body = ('<path d="M-16 -22 V-34 H16 V-22" fill="none" stroke="%s" stroke-width="8" '
            'stroke-linejoin="round"/>' % fill)
    body += rect(-44, -22, 88, 60, 9, fill)
    body += rect(-44, 0, 88, 6, 0, "#000000", 'opacity="0.25"')
    body += rect(-8, -6, 16, 18, 3, "#000000", 'opacity="0.3"')
    return group(body, _t(cx, cy, s))


def bubble(cx, cy, s, fill="#FFFFFF"):
    body = ('<path d="M-40 -34 H40 Q48 -34 48 -26 V14 Q48 22 40 22 H-6 L-26 40 L-22 22 H-40 '
            'Q-48 22 -48 14 V-26 Q-48 -34 -40 -34 Z" fill="%s"/>' % fill)
    for x in (-20, 0, 20):
        body += circle(x, -6, 6, "#000000", 'opacity="0.28"')
    return group(body, _t(cx, cy, s))


def pause_bars(cx, cy, s, fill="#FFFFFF"):
    body = rect(-24, -32, 17, 64, 6, fill) + rect(7, -32, 17, 64, 6, fill)
    return group(body, _t(cx, cy, s))


def play_triangle(cx, cy, s, fill="#FFFFFF"):
    pts = [(-24, -36), (38, 0), (-24, 36)]
    return group('<path d="%s" fill="%s"/>' % (rounded_polygon(pts, 8), fill), _t(cx, cy, s))


def cross(cx, cy, s, fill="#FFFFFF"):
    body = ('<path d="M-26 -26 L26 26 M26 -26 L-26 26" stroke="%s" stroke-width="14" '
            'stroke-linecap="round"/>' % fill)
    return group(body, _t(cx, cy, s))


def video_badge(cx, cy, s, bg="#FF8A3D", fill="#FFFFFF"):
    body = circle(0, 0, 46, bg) + play_triangle(4, 0, 52, fill)
    return group(body, _t(cx, cy, s))
