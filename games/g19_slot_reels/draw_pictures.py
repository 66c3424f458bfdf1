#!/usr/bin/env python3
"""Draws the slot reels pictures and guide from one set of shapes: python3 draw.py"""
import os

HERE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "games", "g19_slot_reels"))  # the game's content folder
INK = "#1E1446"
OUT = f'stroke="{INK}" stroke-linejoin="round" stroke-linecap="round"'

# Palette: face, light, shade.
RED = ("#FF5A5F", "#FF9094", "#D23A48")
GREEN = ("#3DDC84", "#86F2B6", "#1FAA62")
BLUE = ("#3FA7FF", "#8FCDFF", "#1F78D2")
GOLD = ("#FFC93C", "#FFE48F", "#E0990F")
ORANGE = ("#FF9F43", "#FFC68C", "#DD7420")
PINK = ("#FF6FB5", "#FFA8D3", "#D8468E")
VIOLET = ("#7E62E0", "#A38DF0", "#5B3CC4")
YELLOW = ("#FFE14D", "#FFF1A0", "#E0B818")
CREAM = ("#FFF6E5", "#FFFFFF", "#EFDDBE")

REEL_W, REEL_H = 168, 300
CAB_W, CAB_H = 596, 680
REEL_X = (-195, 0, 195)
REEL_Y = 300  # window centre from the cabinet's top


def grad(gid, top, bottom, x2=0, y2=1):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<defs>{defs}</defs>\n{body}\n</svg>\n')


# Symbols, 130 x 130, drawn around (65, 65). Each returns (defs, body) with ids prefixed by p.
def cherry(p):
    f, l, s = RED
    d = grad(p + "c", l, f)
    b = f'''<ellipse cx="67" cy="116" rx="44" ry="7" fill="{INK}" fill-opacity=".18"/>
<path d="M42,78 Q50,44 76,24 M92,82 Q84,50 76,24" fill="none" stroke="{INK}" stroke-width="11" stroke-linecap="round"/>
<path d="M42,78 Q50,44 76,24 M92,82 Q84,50 76,24" fill="none" stroke="{GREEN[2]}" stroke-width="5" stroke-linecap="round"/>
<path d="M76,24 Q96,8 116,20 Q100,38 76,24 Z" fill="{GREEN[0]}" stroke-width="4" {OUT}/>
<circle cx="40" cy="86" r="25" fill="{s}" stroke-width="5" {OUT}/>
<circle cx="40" cy="83" r="22" fill="url(#{p}c)"/>
<circle cx="92" cy="90" r="25" fill="{s}" stroke-width="5" {OUT}/>
<circle cx="92" cy="87" r="22" fill="url(#{p}c)"/>
<ellipse cx="32" cy="76" rx="8" ry="5" fill="#FFFFFF" fill-opacity=".55" transform="rotate(-30,32,76)"/>
<ellipse cx="84" cy="80" rx="8" ry="5" fill="#FFFFFF" fill-opacity=".55" transform="rotate(-30,84,80)"/>'''
    return d, b


def lemon(p):
    f, l, s = YELLOW
    d = grad(p + "l", l, f)
    b = f'''<ellipse cx="65" cy="114" rx="48" ry="7" fill="{INK}" fill-opacity=".18"/>
<path d="M10,70 Q14,58 24,54 Q40,28 70,28 Q100,28 108,52 Q120,58 122,70 Q116,80 106,84 Q96,108 66,108 Q34,108 24,86 Q12,82 10,70 Z"
 fill="{s}" stroke-width="5" {OUT}/>
<path d="M16,68 Q20,60 28,58 Q42,34 70,34 Q96,34 104,56 Q114,62 116,70 Q110,76 100,78 Q92,98 66,98 Q36,98 28,78 Q18,76 16,68 Z" fill="url(#{p}l)"/>
<ellipse cx="52" cy="48" rx="18" ry="7" fill="#FFFFFF" fill-opacity=".5" transform="rotate(-14,52,48)"/>
<path d="M70,30 Q78,12 98,12 Q92,30 70,30 Z" fill="{GREEN[0]}" stroke-width="4" {OUT}/>'''
    return d, b


def bell(p):
    f, l, s = ORANGE
    d = grad(p + "b", l, f)
    b = f'''<ellipse cx="65" cy="116" rx="46" ry="7" fill="{INK}" fill-opacity=".18"/>
<circle cx="65" cy="19" r="9" fill="{GOLD[0]}" stroke-width="4" {OUT}/>
<circle cx="65" cy="104" r="13" fill="{GOLD[0]}" stroke-width="4" {OUT}/>
<path d="M65,26 Q34,26 32,60 Q30,84 14,94 Q12,102 22,102 H108 Q118,102 116,94 Q100,84 98,60 Q96,26 65,26 Z" fill="{s}" stroke-width="5" {OUT}/>
<path d="M65,30 Q38,30 36,60 Q35,80 22,92 H108 Q95,80 94,60 Q92,30 65,30 Z" fill="url(#{p}b)"/>
<path d="M42,56 Q44,38 58,35" fill="none" stroke="#FFFFFF" stroke-opacity=".6" stroke-width="7" stroke-linecap="round"/>'''
    return d, b


def grapes(p):
    f, l, s = VIOLET
    d = grad(p + "g", l, f)
    berries = [(42, 46), (65, 42), (88, 46), (52, 66), (78, 66), (65, 86), (44, 84), (86, 84), (65, 104)]
    circles = "\n".join(
        f'<circle cx="{x}" cy="{y}" r="15" fill="{s}" stroke-width="4.5" {OUT}/>'
        f'<circle cx="{x}" cy="{y - 2}" r="12" fill="url(#{p}g)"/>'
        f'<circle cx="{x - 5}" cy="{y - 7}" r="3.5" fill="#FFFFFF" fill-opacity=".6"/>' for x, y in berries)
    b = f'''<ellipse cx="65" cy="120" rx="36" ry="6" fill="{INK}" fill-opacity=".18"/>
<path d="M65,30 Q66,16 74,8" fill="none" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>
<path d="M65,30 Q66,16 74,8" fill="none" stroke="{GREEN[2]}" stroke-width="4" stroke-linecap="round"/>
<path d="M68,22 Q88,4 110,16 Q94,34 68,22 Z" fill="{GREEN[0]}" stroke-width="4" {OUT}/>
{circles}'''
    return d, b


def star_path(cx, cy, ro, ri):
    import math
    pts = []
    for k in range(10):
        r = ro if k % 2 == 0 else ri
        a = -math.pi / 2 + k * math.pi / 5
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


def star(p):
    f, l, s = GOLD
    d = grad(p + "s", l, f)
    b = f'''<ellipse cx="65" cy="118" rx="44" ry="7" fill="{INK}" fill-opacity=".18"/>
<polygon points="{star_path(65, 68, 58, 27)}" fill="{s}" stroke-width="6" {OUT}/>
<polygon points="{star_path(65, 64, 52, 24)}" fill="url(#{p}s)" stroke="{s}" stroke-width="1" stroke-linejoin="round"/>
<polygon points="{star_path(65, 66, 26, 12)}" fill="#FFFFFF" fill-opacity=".35"/>
<circle cx="50" cy="50" r="6" fill="#FFFFFF" fill-opacity=".6"/>'''
    return d, b


def seven(p):
    f, l, s = RED
    d = grad(p + "7", l, f)
    shape = "M22,16 H108 Q116,16 114,26 L74,112 Q71,118 64,118 H46 Q38,118 42,110 L78,40 H32 Q24,40 24,32 V22 Q24,16 30,16 Z"
    d += f'<clipPath id="{p}7c"><path d="{shape}"/></clipPath>'
    b = f'''<ellipse cx="66" cy="121" rx="40" ry="6" fill="{INK}" fill-opacity=".18"/>
<path d="{shape}" transform="translate(0,4)" fill="{INK}" stroke-width="6" {OUT}/>
<path d="{shape}" fill="{s}" stroke-width="6" {OUT}/>
<path d="{shape}" transform="translate(0,-5)" fill="url(#{p}7)" clip-path="url(#{p}7c)"/>
<path d="{shape}" fill="none" stroke-width="6" {OUT}/>
<path d="M32,22 H98" stroke="#FFFFFF" stroke-opacity=".55" stroke-width="6" stroke-linecap="round"/>
<polygon points="{star_path(104, 92, 13, 6)}" fill="{GOLD[0]}" stroke-width="3" {OUT}/>'''
    return d, b


def blank(p):
    b = f'''<rect x="40" y="58" width="50" height="14" rx="7" fill="{CREAM[2]}"/>'''
    return "", b


SYMBOLS = {"cherry": cherry, "lemon": lemon, "bell": bell, "grapes": grapes, "star": star, "seven": seven, "blank": blank}


def symbol_at(name, p, x, y, scale=1.0):
    """A symbol centred at (x, y), for composed pictures."""
    d, b = SYMBOLS[name](p)
    return d, f'<g transform="translate({x - 65 * scale:.1f},{y - 65 * scale:.1f}) scale({scale})">{b}</g>'


def reel_face(p):
    d = (f'<linearGradient id="{p}f" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{CREAM[2]}"/>'
         f'<stop offset="0.3" stop-color="#FFFFFF"/><stop offset="0.7" stop-color="#FFFFFF"/>'
         f'<stop offset="1" stop-color="{CREAM[2]}"/></linearGradient>')
    b = f'<rect x="0" y="0" width="{REEL_W}" height="{REEL_H}" rx="22" fill="url(#{p}f)"/>'
    return d, b


def reel_shade(p):
    """Over the strip: the curve of the drum, the pay line and the window's rim."""
    w, h = REEL_W, REEL_H
    d = (f'<linearGradient id="{p}t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{INK}" stop-opacity=".55"/>'
         f'<stop offset="1" stop-color="{INK}" stop-opacity="0"/></linearGradient>'
         f'<linearGradient id="{p}u" x1="0" y1="1" x2="0" y2="0"><stop offset="0" stop-color="{INK}" stop-opacity=".55"/>'
         f'<stop offset="1" stop-color="{INK}" stop-opacity="0"/></linearGradient>')
    b = f'''<rect x="0" y="0" width="{w}" height="70" fill="url(#{p}t)"/>
<rect x="0" y="{h - 70}" width="{w}" height="70" fill="url(#{p}u)"/>
<path d="M0,{h / 2} H{w}" stroke="{RED[0]}" stroke-opacity=".45" stroke-width="4"/>
<polygon points="0,{h / 2 - 13} 15,{h / 2} 0,{h / 2 + 13}" fill="{RED[0]}" stroke-width="3" {OUT}/>
<polygon points="{w},{h / 2 - 13} {w - 15},{h / 2} {w},{h / 2 + 13}" fill="{RED[0]}" stroke-width="3" {OUT}/>
<path d="M0,0 H{w} V{h} H0 Z M22,3 Q3,3 3,22 V{h - 22} Q3,{h - 3} 22,{h - 3} H{w - 22} Q{w - 3},{h - 3} {w - 3},{h - 22} V22 Q{w - 3},3 {w - 22},3 Z"
 fill="{VIOLET[2]}" fill-rule="evenodd"/>
<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="20" fill="none" stroke="{INK}" stroke-width="6"/>
<rect x="16" y="14" width="{w - 32}" height="8" rx="4" fill="#FFFFFF" fill-opacity=".35"/>'''
    return d, b


def reel_blur(p):
    """Over a spinning strip: the symbols smeared into streaks."""
    w, h = REEL_W, REEL_H
    d = (f'<linearGradient id="{p}v" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF" stop-opacity=".2"/>'
         f'<stop offset="0.5" stop-color="#FFFFFF" stop-opacity=".7"/><stop offset="1" stop-color="#FFFFFF" stop-opacity=".2"/></linearGradient>')
    streaks = []
    for x, c, op in [(40, RED[0], .5), (58, GOLD[0], .55), (76, VIOLET[0], .45), (92, ORANGE[0], .5), (110, YELLOW[0], .55),
                     (128, RED[0], .4)]:
        streaks.append(f'<path d="M{x},26 V{h - 26}" stroke="{c}" stroke-opacity="{op}" stroke-width="10" stroke-linecap="round"/>')
    b = f'''<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="18" fill="url(#{p}v)"/>
{"".join(streaks)}
<path d="M30,40 V{h - 40} M138,40 V{h - 40}" stroke="#FFFFFF" stroke-opacity=".8" stroke-width="5" stroke-linecap="round"/>'''
    return d, b


def reel_stop(p):
    """A gold rim lit round a reel that stands."""
    w, h = REEL_W + 24, REEL_H + 24
    b = f'''<rect x="5" y="5" width="{w - 10}" height="{h - 10}" rx="30" fill="none" stroke="{GOLD[0]}" stroke-width="9"/>
<rect x="5" y="5" width="{w - 10}" height="{h - 10}" rx="30" fill="none" stroke="#FFF1A0" stroke-width="3"/>
<circle cx="{w / 2}" cy="6" r="8" fill="#FFF1A0" stroke-width="3" {OUT}/>
<circle cx="{w / 2}" cy="{h - 6}" r="8" fill="#FFF1A0" stroke-width="3" {OUT}/>'''
    return "", b


def bulbs(x0, x1, y, n, lit_every=2, r=7):
    out = []
    for k in range(n):
        x = x0 + (x1 - x0) * k / (n - 1)
        lit = k % lit_every == 0
        out.append(f'<circle cx="{x:.1f}" cy="{y}" r="{r}" fill="{"#FFF1A0" if lit else GOLD[2]}" stroke-width="3" {OUT}/>')
    return "\n".join(out)


def cabinet(p):
    w, h = CAB_W, CAB_H
    f, l, s = PINK
    d = grad(p + "body", l, f) + grad(p + "top", VIOLET[1], VIOLET[0]) + grad(p + "pay", "#FFFFFF", CREAM[0]) + \
        grad(p + "scr", "#2A1E5C", INK)
    tabs = []
    for i, (cf, cl, cs) in enumerate((RED, GREEN, BLUE)):
        cx = w / 2 + REEL_X[i]
        y = REEL_Y + REEL_H / 2 + 14
        tabs.append(f'<path d="M{cx - 34},{y} H{cx + 34} Q{cx + 40},{y} {cx + 36},{y + 6} L{cx + 5},{y + 34} Q{cx},{y + 38} {cx - 5},{y + 34} '
                    f'L{cx - 36},{y + 6} Q{cx - 40},{y} {cx - 34},{y} Z" fill="{cf}" stroke-width="4.5" {OUT}/>'
                    f'<path d="M{cx - 24},{y + 6} H{cx + 24}" stroke="{cl}" stroke-width="4" stroke-linecap="round"/>')
    # The display between payouts: a few faint stars under where the payout is written.
    twinkles = "".join(f'<polygon points="{star_path(x, 80, r, r * 0.42)}" fill="{GOLD[1]}" fill-opacity=".28"/>'
                       for x, r in [(140, 9), (196, 6), (250, 10), (w - 250, 10), (w - 196, 6), (w - 140, 9), (w / 2, 7)])
    recess_top, recess_bottom = REEL_Y - REEL_H / 2 - 16, REEL_Y + REEL_H / 2 + 12
    b = f'''<rect x="3.5" y="3.5" width="{w - 7}" height="{h - 7}" rx="46" fill="{s}" stroke-width="7" {OUT}/>
<rect x="7" y="7" width="{w - 14}" height="{h - 22}" rx="42" fill="url(#{p}body)"/>
<rect x="40" y="14" width="{w - 80}" height="9" rx="4.5" fill="#FFFFFF" fill-opacity=".35"/>
<rect x="18" y="22" width="{w - 36}" height="112" rx="30" fill="{VIOLET[2]}" stroke-width="5" {OUT}/>
<rect x="21" y="25" width="{w - 42}" height="100" rx="27" fill="url(#{p}top)"/>
{bulbs(44, w - 44, 38, 15)}
{bulbs(44, w - 44, 118, 15)}
<rect x="104" y="52" width="{w - 208}" height="52" rx="16" fill="url(#{p}scr)" stroke-width="4" {OUT}/>
<rect x="116" y="58" width="{w - 232}" height="6" rx="3" fill="#FFFFFF" fill-opacity=".15"/>
{twinkles}
<rect x="10" y="{recess_top}" width="{w - 20}" height="{recess_bottom - recess_top}" rx="28" fill="{VIOLET[2]}" stroke-width="5" {OUT}/>
<rect x="14" y="{recess_top + 4}" width="{w - 28}" height="14" rx="7" fill="{INK}" fill-opacity=".3"/>
{"".join(tabs)}
<rect x="22" y="508" width="{w - 44}" height="150" rx="26" fill="{CREAM[2]}" stroke-width="5" {OUT}/>
<rect x="25" y="511" width="{w - 50}" height="138" rx="23" fill="url(#{p}pay)"/>
<path d="M{w / 2 - 97},524 V642 M{w / 2 + 97},524 V642" stroke="{CREAM[2]}" stroke-width="4" stroke-linecap="round"/>'''
    return d, b


def background(p):
    w, h = 720, 1400
    d = grad(p + "sky", "#2A1E5C", "#5B3CC4") + \
        (f'<radialGradient id="{p}glow" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="{PINK[1]}" stop-opacity=".55"/>'
         f'<stop offset="1" stop-color="{PINK[1]}" stop-opacity="0"/></radialGradient>') + \
        grad(p + "floor", VIOLET[0], VIOLET[2])
    import random
    rnd = random.Random(19)
    sparks = []
    for _ in range(40):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h * 0.8), rnd.choice([2, 3, 4])
        sparks.append(f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r}" fill="#FFFFFF" fill-opacity=".55"/>')
    stars = []
    for x, y, r in [(70, 180, 18), (650, 250, 14), (40, 620, 12), (680, 700, 18), (90, 1000, 14), (640, 1060, 12)]:
        stars.append(f'<polygon points="{star_path(x, y, r, r * 0.45)}" fill="{GOLD[1]}" fill-opacity=".8"/>')
    coins = []
    for x, y in [(110, 1240), (150, 1262), (600, 1250), (570, 1272), (640, 1274)]:
        coins.append(f'<ellipse cx="{x}" cy="{y}" rx="26" ry="11" fill="{GOLD[2]}" stroke-width="4" {OUT}/>'
                     f'<ellipse cx="{x}" cy="{y - 5}" rx="26" ry="11" fill="{GOLD[0]}" stroke-width="4" {OUT}/>'
                     f'<ellipse cx="{x}" cy="{y - 5}" rx="14" ry="5" fill="none" stroke="{GOLD[2]}" stroke-width="3"/>')
    rays = []
    for k in range(12):
        import math
        a = k * math.pi / 6
        x1, y1 = 360 + 900 * math.cos(a), 640 + 900 * math.sin(a)
        x2, y2 = 360 + 900 * math.cos(a + 0.18), 640 + 900 * math.sin(a + 0.18)
        rays.append(f'<polygon points="360,640 {x1:.0f},{y1:.0f} {x2:.0f},{y2:.0f}" fill="#FFFFFF" fill-opacity=".05"/>')
    b = f'''<rect width="{w}" height="{h}" fill="url(#{p}sky)"/>
{"".join(rays)}
<ellipse cx="360" cy="640" rx="420" ry="520" fill="url(#{p}glow)"/>
{"".join(sparks)}
{"".join(stars)}
<rect x="0" y="1180" width="{w}" height="{h - 1180}" fill="url(#{p}floor)"/>
<path d="M0,1180 H{w}" stroke="{INK}" stroke-width="6"/>
<path d="M0,1192 H{w}" stroke="#FFFFFF" stroke-opacity=".25" stroke-width="5"/>
{"".join(coins)}'''
    return d, b


def write(rel, text):
    path = os.path.join(HERE, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def picture(name, w, h, fn):
    d, b = fn("a")
    write(f"pictures/{name}.svg", svg(w, h, b, d))


# The guide: the machine drawn small, with the game's own buttons below it.
def button(colour, x, y, r, pressed=False):
    f, l, s = colour
    drop = 0 if not pressed else 6
    return (f'<circle cx="{x}" cy="{y + 6}" r="{r + 3}" fill="{INK}"/>'
            f'<circle cx="{x}" cy="{y + 6}" r="{r}" fill="{s}"/>'
            f'<circle cx="{x}" cy="{y + drop}" r="{r}" fill="{f}" stroke-width="5" {OUT}/>'
            f'<ellipse cx="{x - r * 0.3}" cy="{y + drop - r * 0.5}" rx="{r * 0.36}" ry="{r * 0.17}" fill="#FFFFFF" fill-opacity=".45"/>')


def guide_machine(p, reels, lit, scale):
    """The cabinet's reel part, reels given as symbol triples from top or None for a blur."""
    defs, parts = [], []
    d, b = reel_face(p + "rf")
    defs.append(d)
    d2, b2 = reel_shade(p + "rs")
    defs.append(d2)
    d3, b3 = reel_blur(p + "rb")
    defs.append(d3)
    _, b4 = reel_stop(p + "rt")
    w = 3 * 195 + 30
    parts.append(f'<rect x="0" y="0" width="{w}" height="{REEL_H + 40}" rx="34" fill="{PINK[2]}" stroke-width="7" {OUT}/>'
                 f'<rect x="4" y="4" width="{w - 8}" height="{REEL_H + 24}" rx="30" fill="{PINK[0]}"/>'
                 f'<rect x="12" y="12" width="{w - 24}" height="{REEL_H + 16}" rx="24" fill="{VIOLET[2]}" stroke-width="5" {OUT}/>')
    for i in range(3):
        x0 = 15 + 195 * i + (195 - REEL_W) / 2
        y0 = 20
        cell = [f'<g transform="translate({x0},{y0})">', b]
        clip = f'{p}clip{i}'
        defs.append(f'<clipPath id="{clip}"><rect x="0" y="0" width="{REEL_W}" height="{REEL_H}" rx="22"/></clipPath>')
        inner = []
        for k, name in enumerate(reels[i]):
            dd, sb = symbol_at(name, f"{p}s{i}{k}", REEL_W / 2, REEL_H / 2 + (k - 1) * 160)
            defs.append(dd)
            inner.append(sb)
        cell.append(f'<g clip-path="url(#{clip})">{"".join(inner)}</g>')
        if not lit[i]:
            cell.append(b3)
        cell.append(b2)
        if lit[i]:
            cell.append(f'<g transform="translate(-12,-12)">{b4}</g>')
        cell.append('</g>')
        parts.append("".join(cell))
    return "".join(defs), f'<g transform="scale({scale})">{"".join(parts)}</g>'


def arrow_up(x, y0, y1, colour):
    return (f'<path d="M{x},{y0} V{y1 + 14}" stroke="{INK}" stroke-width="13" stroke-linecap="round"/>'
            f'<path d="M{x},{y0} V{y1 + 14}" stroke="{colour}" stroke-width="6" stroke-linecap="round"/>'
            f'<polygon points="{x - 14},{y1 + 16} {x},{y1} {x + 14},{y1 + 16}" fill="{colour}" stroke-width="4" {OUT}/>')


def guide_frame(body, defs):
    d0, bg = background("gb")
    return svg(412, 272, f'<g clip-path="url(#frame)"><g transform="translate(-48,-230) scale(0.72)">{bg}</g>{body}</g>',
               f'<clipPath id="frame"><rect width="412" height="272" rx="0"/></clipPath>' + d0 + defs)


def guide_1():
    # Reels spinning; each button stops the reel above it.
    d, m = guide_machine("m", [("blank", "bell", "blank"), ("lemon", "blank", "grapes"), ("star", "blank", "seven")],
                         [True, False, False], 0.5)
    x0 = (412 - 0.5 * 615) / 2
    body = f'<g transform="translate({x0},14)">{m}</g>'
    cols = [x0 + 0.5 * (15 + 195 * i + 97.5) for i in range(3)]
    for i, c in enumerate((RED, GREEN, BLUE)):
        body += button(c, cols[i], 232, 24, pressed=(i == 0))
    body += arrow_up(cols[1], 206, 186, GREEN[0]) + arrow_up(cols[2], 206, 186, BLUE[0])
    # A tap mark on the red button that stopped its reel.
    body += (f'<circle cx="{cols[0]}" cy="238" r="34" fill="none" stroke="#FFFFFF" stroke-opacity=".8" stroke-width="4"/>'
             f'<circle cx="{cols[0]}" cy="238" r="44" fill="none" stroke="#FFFFFF" stroke-opacity=".4" stroke-width="3"/>')
    write("guide/g19_1.svg", guide_frame(body, d))


def coin(x, y, r):
    return (f'<circle cx="{x}" cy="{y + 4}" r="{r}" fill="{GOLD[2]}" stroke-width="4" {OUT}/>'
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="{GOLD[0]}" stroke-width="4" {OUT}/>'
            f'<circle cx="{x}" cy="{y}" r="{r * 0.62}" fill="none" stroke="{GOLD[2]}" stroke-width="3"/>'
            f'<polygon points="{star_path(x, y, r * 0.45, r * 0.2)}" fill="{GOLD[1]}"/>')


def guide_2():
    # Three reels standing: their values are won together; sevens pay the most.
    d, m = guide_machine("n", [("blank", "seven", "blank"), ("blank", "seven", "blank"), ("blank", "seven", "blank")],
                         [True, True, True], 0.44)
    body = f'<g transform="translate(14,60)">{m}</g>'
    # The winnings pour out as coins.
    body += (f'<path d="M300,134 H330" stroke="{INK}" stroke-width="13" stroke-linecap="round"/>'
             f'<path d="M300,134 H330" stroke="{GOLD[0]}" stroke-width="6" stroke-linecap="round"/>'
             f'<polygon points="328,120 346,134 328,148" fill="{GOLD[0]}" stroke-width="4" {OUT}/>')
    for x, y, r in [(372, 190, 22), (352, 160, 20), (388, 150, 20), (368, 118, 19), (384, 88, 17)]:
        body += coin(x, y, r)
    for x, y, r in [(330, 64, 10), (398, 56, 8), (306, 210, 9)]:
        body += f'<polygon points="{star_path(x, y, r, r * 0.42)}" fill="#FFF1A0" stroke-width="3" {OUT}/>'
    write("guide/g19_2.svg", guide_frame(body, d))


if __name__ == "__main__":
    for name, fn in SYMBOLS.items():
        picture(name, 130, 130, fn)
    picture("reel", REEL_W, REEL_H, reel_face)
    picture("reel_shade", REEL_W, REEL_H, reel_shade)
    picture("reel_blur", REEL_W, REEL_H, reel_blur)
    picture("reel_stop", REEL_W + 24, REEL_H + 24, reel_stop)
    picture("cabinet", CAB_W, CAB_H, cabinet)
    picture("bg", 720, 1400, background)
    guide_1()
    guide_2()
