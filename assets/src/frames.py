"""Every picture of the texture atlas: name -> (width, height, draw function).

Sizes are design units (hd pixels). A draw function takes a unique id prefix (for gradient and
filter ids) and returns the SVG of the picture in a width x height box, y pointing down.
Pictures tinted at run time (tiles, connector, merge and break frames) are drawn white or light
grey so that the tint gives the number's colour.
"""
import math
import re

import icons
from svgkit import (CHINESE, GOLD, GOLD_DARK, GOLD_LIGHT, INK, LATIN, NAVY, ORANGE, PANEL,
                    PANEL_EDGE, PANEL_LIGHT, RED, SOFT_BLUE, TEAL, TEAL_DARK, TEAL_LIGHT, TILE_COLOURS,
                    blur, circle, fmt, group, hex_corners, hex_path, lin, poly, rad, rect,
                    rgb, rounded_polygon, star_points, text)

FRAMES = {}

# Pictures drawn in a larger box than they are stored: the atlas holds them at this size
# (design units), scaled uniformly, which keeps the fhd atlas within 2048 x 2048.
STORED = {
    "home-title.png": (420, 162), "game-spin.png": (204, 204), "home-play.png": (204, 204),
    "game-square-8-light.png": (140, 140), "course-finger.png": (84, 105),
    "window-crown.png": (120, 83), "window-help-recycle.png": (92, 92),
    "window-help-hammer.png": (92, 92),
    "word-en-new.png": (380, 69), "word-en-over.png": (380, 69),
    "word-en-resurrection.png": (380, 69), "word-cn-new.png": (250, 67),
    "word-cn-over.png": (250, 67), "word-cn-resurrection.png": (250, 67),
}
for _k in range(1, 8):
    STORED["game-combo%d.png" % _k] = (228, 64)
STORED["game-bomb.png"] = (228, 64)
for _k in range(1, 7):
    STORED["game-mix_%d.png" % _k] = (80, 80)
    STORED["game-change_%d.png" % _k] = (88, 88)
for _k in range(1, 9):
    STORED["game-square-%d.png" % _k] = (56, 74)
for _k in range(1, 4):
    STORED["game-bomb-%d.png" % _k] = (88, 88)
for _n in ("window-over-home.png", "window-over-share.png", "window-over-retry.png"):
    STORED[_n] = (120, 120)
for _n in ("game-recycle-bg.png", "game-hammer.png", "game-hammer-selected.png"):
    STORED[_n] = (116, 116)
for _n in ("home-rate.png", "home-share.png", "home-setting.png"):
    STORED[_n] = (112, 112)


def frame(name, w, h):
    """Registers a picture drawn in a w x h box."""
    def deco(fn):
        FRAMES[name] = (w, h, fn)
        return fn
    return deco


def stored_size(name):
    return STORED.get(name, FRAMES[name][:2])


TW, TH = 108, 121          # tile picture box
HW, HH = 104, 120          # the hexagon inside it
CX, CY = TW / 2, TH / 2


# ---------------------------------------------------------------- board and tiles

def tile_hex(u, cx=CX, cy=CY, w=HW, h=HH):
    """The light, bevelled hexagon every tile is made of (white where the tint shows fully)."""
    return (
        "<defs>"
        + lin(u + "o", [(0, "#FFFFFF"), (1, "#D5D9E2")])
        + lin(u + "i", [(0, "#FFFFFF"), (1, "#EDEFF4")])
        + blur(u + "b", 1.6)
        + "</defs>"
        + '<path d="%s" fill="url(#%so)"/>' % (hex_path(cx, cy, w, h, 10), u)
        + '<path d="%s" fill="url(#%si)" filter="url(#%sb)"/>'
        % (hex_path(cx, cy - 2, w - 14, h - 18, 9), u, u)
        + '<path d="%s" fill="#FFFFFF" opacity="0.55" filter="url(#%sb)"/>'
        % (rounded_polygon([(cx - w * 0.34, cy - h * 0.2), (cx, cy - h * 0.41),
                            (cx + w * 0.34, cy - h * 0.2), (cx + w * 0.2, cy - h * 0.12),
                            (cx, cy - h * 0.24), (cx - w * 0.2, cy - h * 0.12)], 6), u)
    )


@frame("game-square-bg.png", TW, TH)
def square_bg(u):
    return tile_hex(u)


@frame("game-square-bg-bg.png", TW, TH)
def square_bg_bg(u):
    return (
        "<defs>" + lin(u + "g", [(0, "#20263A"), (1, "#2A3147")]) + "</defs>"
        + '<path d="%s" fill="url(#%sg)"/>' % (hex_path(CX, CY, HW, HH, 10), u)
        + '<path d="%s" fill="none" stroke="#343C58" stroke-width="2"/>'
        % hex_path(CX, CY, HW - 2, HH - 2, 9)
        + '<path d="%s" fill="#1C2133" opacity="0.7"/>' % hex_path(CX, CY + 3, HW - 26, HH - 30, 8)
    )


@frame("game-square-ext.png", 112, 56)
def square_ext(u):
    return ("<defs>" + lin(u + "g", [(0, "#FFFFFF"), (1, "#D9DCE4")]) + "</defs>"
            + rect(0, 6, 112, 44, 22, "url(#%sg)" % u))


def digit(u, d, fill="#FFFFFF", shadow=0.28, size=74):
    return (
        "<defs>" + blur(u + "s", 1.5) + "</defs>"
        + text(str(d), 32, 44, size, "#000000", extra='opacity="%s" filter="url(#%ss)"'
               % (fmt(shadow), u))
        + text(str(d), 32, 42, size, fill)
    )


for _d in range(1, 8):
    frame("game-square-%d.png" % _d, 64, 84)(lambda u, _d=_d: digit(u, _d))


@frame("game-square-8.png", 64, 84)
def square_8(u):
    return (
        "<defs>" + lin(u + "g", [(0, "#FFB020"), (0.55, ORANGE), (1, RED)]) + blur(u + "s", 1.5)
        + "</defs>"
        + text("8", 32, 44, 76, "#7A2A10", extra='opacity="0.35" filter="url(#%ss)"' % u)
        + text("8", 32, 42, 76, "url(#%sg)" % u,
               extra='stroke="#FFFFFF" stroke-width="2.5" paint-order="stroke"')
    )


@frame("game-square-8-color.png", TW, TH)
def square_8_color(u):
    return (
        "<defs>"
        + rad(u + "g", [(0, "#FFF6C2"), (0.45, "#FFC43A"), (0.8, ORANGE), (1, RED)], r=0.62)
        + blur(u + "b", 2) + "</defs>"
        + '<path d="%s" fill="url(#%sg)"/>' % (hex_path(CX, CY, HW, HH, 10), u)
        + '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="3" opacity="0.8"/>'
        % hex_path(CX, CY, HW - 8, HH - 9, 8)
        + text("8", CX, CY + 2, 76, "#A3320E", extra='opacity="0.45" filter="url(#%sb)"' % u)
        + text("8", CX, CY, 76, "#FFFFFF")
    )


@frame("game-square-8-mask.png", TW, TH)
def square_8_mask(u):
    return '<path d="%s" fill="#FFFFFF"/>' % hex_path(CX, CY, HW, HH, 10)


@frame("game-square-8-light.png", 150, 150)
def square_8_light(u):
    rays = ""
    for i in range(12):
        a0 = math.radians(i * 30 - 6)
        a1 = math.radians(i * 30 + 6)
        rays += '<path d="M75 75 L%s %s L%s %s Z"/>' % (
            fmt(75 + 80 * math.cos(a0)), fmt(75 + 80 * math.sin(a0)),
            fmt(75 + 80 * math.cos(a1)), fmt(75 + 80 * math.sin(a1)))
    # clear in the middle, where the digit is, so the turning rays light the tile's rim
    return ("<defs>" + rad(u + "g", [(0, GOLD_LIGHT, 0), (0.3, GOLD_LIGHT, 0.25),
                                     (0.6, GOLD, 0.6), (1, GOLD, 0)])
            + blur(u + "b", 1.2) + "</defs>"
            + '<g fill="url(#%sg)" filter="url(#%sb)">%s</g>' % (u, u, rays))


@frame("game-square-8-shade.png", TW, TH)
def square_8_shade(u):
    return (
        "<defs>" + blur(u + "b", 3)
        + '<mask id="%sm"><path d="%s" fill="#fff"/></mask>' % (u, hex_path(CX, CY, HW, HH, 10))
        + "</defs>"
        + '<g mask="url(#%sm)">' % u
        + '<path d="%s" fill="none" stroke="%s" stroke-width="12" filter="url(#%sb)" '
          'opacity="0.85"/>' % (hex_path(CX, CY, HW, HH, 10), ORANGE, u)
        + '<path d="%s" fill="none" stroke="%s" stroke-width="3"/>'
        % (hex_path(CX, CY, HW - 3, HH - 3, 9), GOLD)
        + "</g>"
        + '<ellipse cx="%s" cy="%s" rx="30" ry="9" fill="#FFFFFF" opacity="0.5" '
          'filter="url(#%sb)"/>' % (fmt(CX), fmt(CY - 40), u)
    )


@frame("game-props-hammer2.png", 60, 60)
def props_hammer2(u):
    return ("<defs>" + blur(u + "b", 1.5) + "</defs>"
            + circle(30, 30, 27, "#10131D", 'opacity="0.55"')
            + circle(30, 30, 27, "none", 'stroke="#FFFFFF" stroke-width="2.5" opacity="0.9"')
            + icons.hammer(30, 31, 34, "#FFFFFF", "#FFFFFF"))


@frame("game-bomb-1.png", 96, 96)
def bomb_1(u):
    return ("<defs>" + rad(u + "g", [(0, "#FFFFFF"), (0.35, "#FFF3B0"), (0.7, GOLD, 0.6),
                                     (1, ORANGE, 0)]) + blur(u + "b", 1.5) + "</defs>"
            + '<path d="%s" fill="url(#%sg)" filter="url(#%sb)"/>'
            % (rounded_polygon(star_points(48, 48, 8, 46, 20, -90), 2), u, u)
            + circle(48, 48, 18, "#FFFFFF", 'opacity="0.9" filter="url(#%sb)"' % u))


@frame("game-bomb-2.png", 96, 96)
def bomb_2(u):
    return ("<defs>" + blur(u + "b", 2.5)
            + rad(u + "g", [(0, ORANGE, 0), (0.6, ORANGE, 0.2), (0.82, "#FFB347", 0.95),
                            (1, RED, 0)]) + "</defs>"
            + circle(48, 48, 47, "url(#%sg)" % u)
            + circle(48, 48, 36, "none", 'stroke="#FFE7A0" stroke-width="4" '
                                         'filter="url(#%sb)" opacity="0.8"' % u))


@frame("game-bomb-3.png", 96, 96)
def bomb_3(u):
    sparks = ""
    for i in range(16):
        a = math.radians(i * 22.5 + (11 if i % 2 else 0))
        r0, r1 = (26, 44) if i % 2 == 0 else (32, 42)
        sparks += '<line x1="%s" y1="%s" x2="%s" y2="%s"/>' % (
            fmt(48 + r0 * math.cos(a)), fmt(48 + r0 * math.sin(a)),
            fmt(48 + r1 * math.cos(a)), fmt(48 + r1 * math.sin(a)))
    return ('<g stroke="#FFF0B3" stroke-width="4" stroke-linecap="round">%s</g>' % sparks
            + '<g fill="#FFFFFF">%s</g>' % "".join(
                circle(48 + 40 * math.cos(math.radians(i * 45 + 22)),
                       48 + 40 * math.sin(math.radians(i * 45 + 22)), 2.5, "#FFFFFF")
                for i in range(8)))


def mix_frame(u, i):
    """Frame i (1..6) of a tile melting towards +x, where the target cell lies."""
    t = (i - 1) / 5.0
    sx = 0.86 - 0.62 * t
    sy = 0.80 - 0.45 * t
    dx = 4 + 34 * t
    op = 1.0 - 0.8 * t
    w, h = 100, 100
    hexp = hex_path(w / 2 + dx - 4, h / 2, HW * sx, HH * sy, 9)
    sparks = ""
    for k in range(5):
        a = math.radians(150 + k * 15)
        rr = 18 + 30 * t + k * 3
        sparks += circle(w / 2 + dx - 4 + rr * math.cos(a), h / 2 + rr * math.sin(a) * 1.3,
                         3.2 * (1 - t * 0.6), "#FFFFFF")
    return ("<defs>" + lin(u + "g", [(0, "#FFFFFF"), (1, "#DDE0E8")]) + blur(u + "b", 1 + 2 * t)
            + "</defs>"
            + '<path d="%s" fill="url(#%sg)" opacity="%s" filter="url(#%sb)"/>'
            % (hexp, u, fmt(op), u)
            + '<g opacity="%s">%s</g>' % (fmt(0.9 - 0.6 * t), sparks))


for _i in range(1, 7):
    frame("game-mix_%d.png" % _i, 100, 100)(lambda u, _i=_i: mix_frame(u, _i))


def change_frame(u, i):
    """Frame i (1..6) of a tile shattering under the hammer."""
    t = (i - 1) / 5.0
    c = 56
    corners = hex_corners(c, c, HW * 0.78, HH * 0.78)
    out = "<defs>" + blur(u + "b", 1.2) + lin(u + "g", [(0, "#FFFFFF"), (1, "#D9DCE4")]) + "</defs>"
    for k in range(6):
        a = corners[k]
        b = corners[(k + 1) % 6]
        mx, my = (a[0] + b[0] + c) / 3 - c, (a[1] + b[1] + c) / 3 - c
        ln = math.hypot(mx, my)
        push = 3 + 22 * t
        ox, oy = mx / ln * push, my / ln * push
        rot = (22 * t) * (1 if k % 2 else -1)
        sc = 1 - 0.45 * t
        pts = [(c, c), a, b]
        cxs, cys = (a[0] + b[0] + c) / 3, (a[1] + b[1] + c) / 3
        out += ('<polygon points="%s" fill="url(#%sg)" opacity="%s" '
                'transform="translate(%s %s) rotate(%s %s %s) translate(%s %s) scale(%s) '
                'translate(%s %s)"/>'
                % (poly(pts), u, fmt(1 - 0.85 * t), fmt(ox), fmt(oy), fmt(rot), fmt(cxs),
                   fmt(cys), fmt(cxs), fmt(cys), fmt(sc), fmt(-cxs), fmt(-cys)))
    if i <= 2:
        out += circle(c, c, 22 - 8 * i, "#FFFFFF", 'opacity="0.9" filter="url(#%sb)"' % u)
    for k in range(8):
        a = math.radians(k * 45 + 20)
        rr = 30 + 26 * t
        out += circle(c + rr * math.cos(a), c + rr * math.sin(a), 3 * (1 - t), "#FFFFFF",
                      'opacity="%s"' % fmt(1 - t))
    return out


for _i in range(1, 7):
    frame("game-change_%d.png" % _i, 112, 112)(lambda u, _i=_i: change_frame(u, _i))


# ---------------------------------------------------------------- banners

BANNER_W, BANNER_H = 300, 84
COMBO_COLOURS = [
    ("#35D6C2", "#1C9BD8"), ("#35D6C2", "#1C9BD8"), ("#3FA4FF", "#5B5BE6"),
    ("#3FA4FF", "#5B5BE6"), ("#9B6BFF", "#D94FC4"), ("#9B6BFF", "#D94FC4"),
    ("#FF6FA8", "#FF7A3D"),
]


def ribbon(u, c0, c1, content):
    """The banner's body in a gradient from c0 to c1, with content drawn over it."""
    w, h = BANNER_W, BANNER_H
    body = [(14, 8), (w - 14, 8), (w - 2, h / 2), (w - 14, h - 8), (14, h - 8), (2, h / 2)]
    return ("<defs>" + lin(u + "g", [(0, c0), (1, c1)], 0, 0, 1, 1) + blur(u + "b", 1.5)
            + "</defs>"
            + '<path d="%s" fill="#000000" opacity="0.35" transform="translate(0 4)" '
              'filter="url(#%sb)"/>' % (rounded_polygon(body, 8), u)
            + '<path d="%s" fill="url(#%sg)"/>' % (rounded_polygon(body, 8), u)
            + '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="0.55"/>'
            % rounded_polygon([(20, 14), (w - 20, 14), (w - 9, h / 2), (w - 20, h - 14),
                               (20, h - 14), (9, h / 2)], 6)
            + rect(24, 16, w - 48, 18, 9, "#FFFFFF", 'opacity="0.16"')
            + content)


BANNER_SHADOW = 'stroke="#000000" stroke-opacity="0.25" stroke-width="5" paint-order="stroke"'


def merge_mark(cx, cy, s, fill="#FFFFFF", edge="#000000"):
    """Three touching hexagons, the group that merges, fitting a square of side s."""
    w = s * 0.5
    h = w * 1.15
    out = ""
    for dx, dy in ((-w / 2, h * 0.375), (w / 2, h * 0.375), (0, -h * 0.375)):
        out += '<path d="%s" fill="%s" stroke="%s" stroke-opacity="0.25" stroke-width="3" ' \
               'paint-order="stroke"/>' % (hex_path(cx + dx, cy + dy, w - 2, h - 2, 3), fill, edge)
    return out


def combo_content(n):
    """The merge mark and the multiplier: no words, the same in every language."""
    w, h = BANNER_W, BANNER_H
    mark, gap = 50, 12
    # DejaVu Sans Bold advances: the times sign about 0.84 em, a digit about 0.7 em
    size = 50
    tw = 1.54 * size
    x0 = (w - mark - gap - tw) / 2
    return (merge_mark(x0 + mark / 2, h / 2, mark)
            + text("\u00d7%d" % n, x0 + mark + gap, h / 2 - 1, size, GOLD_LIGHT, anchor="start",
                   extra=BANNER_SHADOW))


for _k in range(1, 8):
    frame("game-combo%d.png" % _k, BANNER_W, BANNER_H)(
        lambda u, _k=_k: ribbon(u, COMBO_COLOURS[_k - 1][0], COMBO_COLOURS[_k - 1][1],
                                combo_content(_k + 1)))


def bomb_content(u):
    """A lit bomb in a burst, between two sparks."""
    w, h = BANNER_W, BANNER_H
    cx, cy = w / 2 - 4, h / 2 + 3
    out = ("<defs>" + rad(u + "k", [(0, "#59607A"), (0.6, "#2A2F45"), (1, "#151826")],
                          cx=0.38, cy=0.35, r=0.7) + "</defs>")
    out += '<path d="%s" fill="%s" opacity="0.9"/>' % (
        rounded_polygon(star_points(cx, cy - 2, 12, 36, 24, -90), 2), GOLD_LIGHT)
    out += circle(cx, cy, 20, "url(#%sk)" % u, 'stroke="#000000" stroke-opacity="0.3" stroke-width="2"')
    out += circle(cx - 7, cy - 8, 5, "#FFFFFF", 'opacity="0.45"')
    out += rect(cx + 9, cy - 22, 10, 8, 2, "#3A4058", 'transform="rotate(40 %s %s)"'
                % (fmt(cx + 14), fmt(cy - 18)))
    out += ('<path d="M%s %s q 6 -10 14 -8" fill="none" stroke="#E9D6A8" stroke-width="3" '
            'stroke-linecap="round"/>' % (fmt(cx + 16), fmt(cy - 21)))
    out += '<path d="%s" fill="#FFFFFF"/>' % rounded_polygon(
        star_points(cx + 31, cy - 30, 6, 9, 3.5, -90), 1)
    for sx in (-1, 1):
        x = cx + sx * 78
        out += '<path d="%s" fill="#FFFFFF" opacity="0.95"/>' % rounded_polygon(
            star_points(x, cy - 3, 4, 13, 4, -90), 1)
        out += circle(x + sx * 22, cy + 9, 3.5, "#FFFFFF", 'opacity="0.8"')
    return out


@frame("game-bomb.png", BANNER_W, BANNER_H)
def bomb_banner(u):
    return ribbon(u, "#FFB020", RED, bomb_content(u))


# ---------------------------------------------------------------- play scene controls

def round_button(u, s, top, bottom, lip, ring=None):
    r = s / 2
    out = ("<defs>" + lin(u + "bg", [(0, top), (1, bottom)]) + "</defs>"
           + circle(r, r + 3, r - 3, lip)
           + circle(r, r - 1, r - 4, "url(#%sbg)" % u))
    if ring:
        out += circle(r, r - 1, r - 6, "none", 'stroke="%s" stroke-width="2.5" opacity="0.6"'
                      % ring)
    out += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#FFFFFF" opacity="0.10"/>'
            % (fmt(r), fmt(r * 0.55), fmt(r * 0.62), fmt(r * 0.32)))
    return out


@frame("game-pause.png", 84, 84)
def game_pause(u):
    return round_button(u, 84, "#353E62", "#2A3150", "#1F2438") + icons.pause_bars(42, 41, 40,
                                                                                  "#C9D3F5")


@frame("game-cup.png", 60, 60)
def game_cup(u):
    return icons.cup(30, 30, 58)


@frame("game-spin.png", 230, 230)
def game_spin(u):
    out = ""
    c, r = 115, 104
    for k in range(2):
        a0 = math.radians(k * 180 + 18)
        a1 = math.radians(k * 180 + 150)
        x0, y0 = c + r * math.cos(a0), c + r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c + r * math.sin(a1)
        out += ('<path d="M%s %s A%s %s 0 0 1 %s %s" fill="none" stroke="%s" stroke-width="7" '
                'stroke-linecap="round" opacity="0.75"/>'
                % (fmt(x0), fmt(y0), r, r, fmt(x1), fmt(y1), SOFT_BLUE))
        # arrow head at the end of the arc, pointing clockwise
        ta = a1 + math.pi / 2
        hx, hy = x1 + 10 * math.cos(ta), y1 + 10 * math.sin(ta)
        p1 = (x1 + 11 * math.cos(a1), y1 + 11 * math.sin(a1))
        p2 = (x1 - 11 * math.cos(a1), y1 - 11 * math.sin(a1))
        out += '<path d="%s" fill="%s" opacity="0.75"/>' % (
            rounded_polygon([p1, (hx, hy), p2], 2), SOFT_BLUE)
    return out


def tool_button(u, glyph, selected=False):
    s = 124
    if selected:
        out = ("<defs>" + blur(u + "gl", 4) + "</defs>"
               + circle(62, 61, 58, TEAL_LIGHT, 'opacity="0.7" filter="url(#%sgl)"' % u)
               + round_button(u, s, "#22C7B4", "#0E9486", "#08695F", "#FFFFFF"))
    else:
        out = round_button(u, s, "#364068", "#2A3152", "#1E2337", "#4A5686")
    return out + glyph


@frame("game-recycle-bg.png", 124, 124)
def recycle_bg(u):
    return tool_button(u, "") + icons.video_badge(100, 100, 30)


@frame("game-recycle-bin.png", 56, 64)
def recycle_bin(u):
    return ("<defs>" + lin(u + "g", [(0, "#FFFFFF"), (1, "#C9D1EC")]) + "</defs>"
            + icons.bin_body(28, 32, 80, "url(#%sg)" % u, "#2A3152", 0.35))


@frame("game-recycle-lid.png", 68, 22)
def recycle_lid(u):
    return icons.bin_lid(34, 14, 84, "#FFFFFF")


@frame("game-hammer.png", 124, 124)
def game_hammer(u):
    return tool_button(u, icons.hammer(62, 60, 74, "#E7ECFA", "#C9A06A")) + \
        icons.video_badge(100, 100, 30)


@frame("game-hammer-selected.png", 124, 124)
def game_hammer_selected(u):
    return tool_button(u, icons.hammer(62, 60, 78, "#FFFFFF", "#F2C98E", angle=-20), True)


@frame("game-props-help.png", 44, 44)
def props_help(u):
    return (circle(22, 23, 19, "#B3421F") + circle(22, 21, 19, "#FF7043")
            + circle(22, 21, 19, "none", 'stroke="#FFFFFF" stroke-width="2.5"')
            + icons.question(22, 21, 24, "#FFFFFF"))


# ---------------------------------------------------------------- tutorial and toast

@frame("course-finger.png", 96, 120)
def course_finger(u):
    # drawn pointing straight up with the tip at (0, 0), then turned so the tip sits at the
    # picture's anchor (0.141, 0.887) measured from the bottom-left corner
    hand = (
        rect(-10, 0, 20, 62, 10, "#FFFFFF")
        + rect(8, 36, 19, 34, 9.5, "#FFFFFF")
        + rect(24, 42, 18, 32, 9, "#FFFFFF")
        + rect(38, 50, 16, 28, 8, "#FFFFFF")
        + '<path d="M-10 56 C-30 48 -38 60 -26 72 L-8 92 Z" fill="#FFFFFF"/>'
        + rect(-12, 52, 66, 50, 22, "#FFFFFF")
    )
    outline = hand.replace('fill="#FFFFFF"', 'fill="%s" stroke="%s" stroke-width="7" '
                                             'stroke-linejoin="round"' % (INK, INK))
    nail = rect(-5.5, 4, 11, 13, 5, "#D9DEEB")
    tip = (13.5, 13.6)
    return ("<defs>" + blur(u + "s", 2) + "</defs>"
            + group(outline, "translate(%s %s) rotate(-28) scale(0.9)"
                    % (fmt(tip[0] + 3), fmt(tip[1] + 4)), 'opacity="0.35" filter="url(#%ss)"' % u)
            + group(outline + hand + nail,
                    "translate(%s %s) rotate(-28) scale(0.9)" % (fmt(tip[0]), fmt(tip[1]))))


@frame("tips-bar.png", 29, 29)
def tips_bar(u):
    return (rect(0.5, 0.5, 28, 28, 12, "#0E111A", 'opacity="0.88"')
            + rect(1.5, 1.5, 26, 26, 11, "none", 'stroke="#3A4366" stroke-width="1.5"'))


# ---------------------------------------------------------------- popup windows

@frame("window-bg.png", 107, 107)
def window_bg(u):
    return (rect(0, 0, 107, 107, 38, PANEL_EDGE)
            + rect(3, 3, 101, 101, 35, PANEL))


@frame("window-fg1.png", 618, 26)
def window_fg1(u):
    # an accent cap following the panel's rounded top corners
    w, h = 618, 26
    cap = ('<path d="M0 38 Q0 0 38 0 H%s Q%s 0 %s 38 Z" fill="url(#%sg)"/>'
           % (fmt(w - 38), fmt(w), fmt(w), u))
    return ("<defs>" + lin(u + "g", [(0, TEAL_LIGHT), (1, TEAL_DARK)])
            + '<clipPath id="%sc"><rect x="0" y="0" width="%d" height="%d"/></clipPath>'
            % (u, w, h - 12) + "</defs>"
            + '<g clip-path="url(#%sc)">%s</g>' % (u, cap)
            + rect(38, h - 12, w - 76, 3, 1.5, "#FFFFFF", 'opacity="0.12"')
            + rect(60, 3, w - 120, 4, 2, "#FFFFFF", 'opacity="0.3"'))


@frame("window-close.png", 52, 52)
def window_close(u):
    return (circle(26, 27, 23, "#1E2337") + circle(26, 25, 23, "#3C4570")
            + icons.cross(26, 25, 24, "#DDE3F7"))


def title_icon(u, glyph, c0=TEAL_LIGHT, c1=TEAL_DARK):
    return ("<defs>" + lin(u + "g", [(0, c0), (1, c1)]) + "</defs>"
            + '<path d="%s" fill="url(#%sg)"/>' % (hex_path(28, 28, 48, 55, 8), u) + glyph)


@frame("window-title-pause.png", 56, 56)
def title_pause(u):
    return title_icon(u, icons.pause_bars(28, 28, 28))


@frame("window-title-setting.png", 56, 56)
def title_setting(u):
    return title_icon(u, icons.gear(28, 28, 30))


@frame("window-title-help.png", 56, 56)
def title_help(u):
    return title_icon(u, icons.question(28, 29, 28))


@frame("common-btn1.png", 140, 130)
def common_btn1(u):
    return ("<defs>" + lin(u + "g", [(0, "#2BDCC6"), (1, "#0BA593")]) + "</defs>"
            + rect(4, 16, 132, 108, 40, "#067A6E")
            + rect(4, 8, 132, 108, 40, "url(#%sg)" % u)
            + rect(18, 16, 104, 30, 15, "#FFFFFF", 'opacity="0.14"'))


@frame("common-btn2.png", 140, 130)
def common_btn2(u):
    return (rect(4, 10, 132, 112, 26, "#222840")
            + rect(4, 8, 132, 110, 26, PANEL_LIGHT)
            + rect(5, 9, 130, 108, 25, "none", 'stroke="#3E4870" stroke-width="2"'))


MENU_ICON = SOFT_BLUE


@frame("window-home.png", 60, 60)
def w_home(u):
    return icons.house(30, 30, 52, MENU_ICON)


@frame("window-music-on.png", 60, 60)
def w_music_on(u):
    return icons.note(30, 30, 50, MENU_ICON)


@frame("window-music-off.png", 60, 60)
def w_music_off(u):
    return icons.note(30, 30, 50, MENU_ICON, slash=PANEL_LIGHT)


@frame("window-retry.png", 60, 60)
def w_retry(u):
    return icons.retry(30, 30, 52, MENU_ICON)


@frame("window-tutorials.png", 60, 60)
def w_tutorials(u):
    return icons.book(30, 31, 54, MENU_ICON)


@frame("window-help.png", 60, 60)
def w_help(u):
    return icons.toolbox(30, 31, 54, MENU_ICON)


@frame("window-feedback.png", 60, 60)
def w_feedback(u):
    return icons.bubble(30, 30, 54, MENU_ICON)


# ---------------------------------------------------------------- help pages

def help_badge(u, glyph, c0, c1):
    return ("<defs>" + lin(u + "g", [(0, c0), (1, c1)]) + "</defs>"
            + '<path d="%s" fill="#000000" opacity="0.3" transform="translate(0 4)"/>'
            % hex_path(55, 55, 92, 106, 14)
            + '<path d="%s" fill="url(#%sg)"/>' % (hex_path(55, 55, 92, 106, 14), u)
            + '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="3" opacity="0.35"/>'
            % hex_path(55, 55, 80, 93, 12)
            + glyph)


@frame("window-help-recycle.png", 110, 110)
def help_recycle(u):
    return help_badge(u, icons.bin_full(55, 57, 60, "#FFFFFF", "#0A6F65"), "#2BDCC6", "#0A8F80")


@frame("window-help-hammer.png", 110, 110)
def help_hammer(u):
    return help_badge(u, icons.hammer(55, 55, 62, "#FFFFFF", "#FFE0B3"), "#FFB347", "#E8603C")


@frame("window-help-point1.png", 28, 28)
def help_point1(u):
    return circle(14, 14, 7, "#4A5378")


@frame("window-help-point2.png", 28, 28)
def help_point2(u):
    return circle(14, 14, 9, TEAL) + circle(14, 14, 9, "none",
                                           'stroke="#FFFFFF" stroke-width="2" opacity="0.5"')


@frame("demo-hammer.png", 90, 90)
def demo_hammer(u):
    return icons.hammer(45, 45, 80, "#DDE3F2", "#C9925A", angle=-35, outline=INK)


# ---------------------------------------------------------------- game over and continue

@frame("window-crown.png", 130, 90)
def window_crown(u):
    return ("<defs>" + blur(u + "b", 3) + "</defs>"
            + '<ellipse cx="65" cy="48" rx="60" ry="38" fill="%s" opacity="0.25" '
              'filter="url(#%sb)"/>' % (GOLD, u)
            + icons.crown(65, 50, 104))


@frame("window-line.png", 520, 4)
def window_line(u):
    return ("<defs>" + lin(u + "g", [(0, "#4A5378", 0), (0.5, "#4A5378", 1), (1, "#4A5378", 0)],
                           0, 0, 1, 0) + "</defs>" + rect(0, 0, 520, 4, 2, "url(#%sg)" % u))


@frame("window-over-cup.png", 48, 48)
def over_cup(u):
    return icons.cup(24, 24, 46)


def big_round(u, glyph, top, bottom, lip):
    return round_button(u, 136, top, bottom, lip) + glyph


@frame("window-over-home.png", 136, 136)
def over_home(u):
    return big_round(u, icons.house(68, 66, 66), "#3FA4FF", "#2B6FD6", "#1D4E9C")


@frame("window-over-share.png", 136, 136)
def over_share(u):
    return big_round(u, icons.share(68, 66, 64), "#9B6BFF", "#6A45D9", "#4A2FA0")


@frame("window-over-retry.png", 136, 136)
def over_retry(u):
    return big_round(u, icons.retry(68, 66, 66), "#2BDCC6", "#0BA593", "#067A6E")


@frame("window-over-double.png", 104, 76)
def over_double(u):
    return ("<defs>" + lin(u + "g", [(0, "#FFB020"), (1, "#F0602E")]) + "</defs>"
            + rect(2, 8, 100, 64, 22, "#A8391A")
            + rect(2, 4, 100, 64, 22, "url(#%sg)" % u)
            + rect(12, 9, 80, 16, 8, "#FFFFFF", 'opacity="0.18"')
            + text("x2", 62, 36, 36, "#FFFFFF",
                   extra='stroke="#8E2C10" stroke-width="4" paint-order="stroke"')
            + icons.play_triangle(24, 36, 24, "#FFFFFF"))


def word(u, s, w, h, c0, c1, family=LATIN, size=56, edge="#0E111A"):
    return ("<defs>" + lin(u + "g", [(0, c0), (1, c1)]) + blur(u + "b", 2) + "</defs>"
            + text(s, w / 2, h / 2 + 3, size, "#000000", family=family,
                   extra='opacity="0.45" filter="url(#%sb)"' % u)
            + text(s, w / 2, h / 2, size, "url(#%sg)" % u, family=family,
                   extra='stroke="%s" stroke-width="6" stroke-linejoin="round" '
                         'paint-order="stroke"' % edge))


WORDS = {
    "word-en-new.png": ("NEW RECORD!", LATIN, 52, GOLD_LIGHT, GOLD_DARK),
    "word-en-over.png": ("GAME OVER", LATIN, 56, "#FFFFFF", "#AFC0F0"),
    "word-en-resurrection.png": ("CONTINUE?", LATIN, 56, "#8FF5E8", TEAL),
    "word-cn-new.png": ("新纪录!", CHINESE, 62, GOLD_LIGHT, GOLD_DARK),
    "word-cn-over.png": ("游戏结束", CHINESE, 62, "#FFFFFF", "#AFC0F0"),
    "word-cn-resurrection.png": ("继续游戏?", CHINESE, 58, "#8FF5E8", TEAL),
}
for _n, (_s, _f, _z, _c0, _c1) in WORDS.items():
    _w = 440 if _f == LATIN else 300
    frame(_n, _w, 80)(lambda u, _s=_s, _f=_f, _z=_z, _c0=_c0, _c1=_c1, _w=_w:
                      word(u, _s, _w, 80, _c0, _c1, _f, _z))


@frame("particle-spark.png", 32, 32)
def particle_spark(u):
    return ("<defs>" + rad(u + "g", [(0, "#FFFFFF"), (0.3, "#FFFFFF", 0.85), (1, "#FFFFFF", 0)])
            + "</defs>" + circle(16, 16, 16, "url(#%sg)" % u))


# ---------------------------------------------------------------- home scene

@frame("home-title.png", 520, 200)
def home_title(u):
    w = 520
    out = ("<defs>" + lin(u + "g", [(0, "#FFFFFF"), (0.55, "#BFEFFF"), (1, "#7FA8FF")])
           + blur(u + "b", 3) + "</defs>")
    # a row of the tile colours above the word
    cols = [(126, 60, 150), (239, 116, 39), (232, 76, 87), (23, 168, 215), (0, 188, 166),
            (239, 196, 39), (119, 198, 109)]
    for i, c in enumerate(cols):
        x = w / 2 + (i - 3) * 44
        y = 30 if i % 2 == 0 else 40
        out += '<path d="%s" fill="%s"/>' % (hex_path(x, y, 36, 41, 6), rgb(c))
    out += text("VEXEL", w / 2, 128, 118, "#000000",
                extra='opacity="0.5" filter="url(#%sb)" letter-spacing="4"' % u)
    out += text("VEXEL", w / 2, 122, 118, "url(#%sg)" % u,
                extra='stroke="#1E2540" stroke-width="8" stroke-linejoin="round" '
                      'paint-order="stroke" letter-spacing="4"')
    # below the name, what the game is about: three 2s flow into a 3
    ty, tw, th = 188, 20, 22
    for n, dx, k in ((2, -46, 1), (2, -24, 1), (2, -2, 1), (3, 49, 1.2)):
        out += '<path d="%s" fill="%s"/>' % (hex_path(w / 2 + dx, ty - (k - 1) * th / 2, tw * k, th * k, 3.5),
                                             rgb(TILE_COLOURS[n]))
        out += text(str(n), w / 2 + dx, ty - (k - 1) * th / 2, 13 * k, "#FFFFFF")
    out += ('<path d="M%s %s h18 m-6 -6 l6 6 l-6 6" fill="none" stroke="%s" stroke-width="3" '
            'stroke-linecap="round" stroke-linejoin="round"/>' % (fmt(w / 2 + 14), fmt(ty), SOFT_BLUE))
    return out


@frame("home-cup.png", 80, 80)
def home_cup(u):
    return icons.cup(40, 40, 76)


@frame("home-play.png", 240, 240)
def home_play(u):
    return ("<defs>" + lin(u + "g", [(0, "#3DE8D2"), (1, "#0A9E8D")]) + blur(u + "b", 5)
            + "</defs>"
            + '<path d="%s" fill="%s" opacity="0.35" filter="url(#%sb)"/>'
            % (hex_path(120, 122, 200, 226, 30), TEAL, u)
            + '<path d="%s" fill="#067A6E"/>' % hex_path(120, 128, 190, 214, 28)
            + '<path d="%s" fill="url(#%sg)"/>' % (hex_path(120, 118, 190, 214, 28), u)
            + '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="4" opacity="0.35"/>'
            % hex_path(120, 118, 166, 188, 24)
            + icons.play_triangle(126, 118, 96, "#FFFFFF"))


def home_button(u, glyph):
    return round_button(u, 128, "#353E62", "#2A3150", "#1F2438", "#4A5686") + glyph


@frame("home-rate.png", 128, 128)
def home_rate(u):
    return home_button(u, icons.star(64, 62, 64, GOLD))


@frame("home-share.png", 128, 128)
def home_share(u):
    return home_button(u, icons.share(64, 62, 58, "#8FB6FF"))


@frame("home-setting.png", 128, 128)
def home_setting(u):
    return home_button(u, icons.gear(64, 62, 62, "#C9D3F5"))


# Every language shows the same pictures, except the word-en-* and word-cn-* pairs: their
# texts may only be numbers, marks and the game's name.
NEUTRAL_TEXT = re.compile(r"[x\u00d7+]?[0-9]*|VEXEL|[^\w]*")


def words_in_shared_pictures():
    """(picture, text) for every text of a picture that all languages show and that holds a word."""
    found = []
    for name, (_w, _h, draw) in sorted(FRAMES.items()):
        if name.startswith("word-"):
            continue
        for t in re.findall(r"<text[^>]*>([^<]*)</text>", draw("w")):
            if not NEUTRAL_TEXT.fullmatch(t.replace("&amp;", "&")):
                found.append((name, t))
    return found
