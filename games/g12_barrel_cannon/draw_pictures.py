#!/usr/bin/env python3
"""Draws the barrel cannon pictures and guide pictures from shared pieces: python3 draw.py"""
import os

INK = "#1E1446"
HERE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "games", "g12_barrel_cannon"))  # the game's content folder
OUT = 'stroke="%s" stroke-linejoin="round" stroke-linecap="round"' % INK


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<defs>{defs}</defs>\n{body}\n</svg>\n')


def grad(id_, top, bottom, y2=1):
    return (f'<linearGradient id="{id_}" x1="0" y1="0" x2="0" y2="{y2}"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')


DEFS = (grad("wood", "#E39A62", "#B86A3A") + grad("ballf", "#6A5AA8", "#2F2560") + grad("octo", "#FFA8D3", "#FF6FB5")
        + '<radialGradient id="fire" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFFFFF"/>'
          '<stop offset="0.35" stop-color="#FFE48F"/><stop offset="1" stop-color="#FFC93C"/></radialGradient>')


def sea(w=600, h=600):
    # A tile that repeats up and down: nothing crosses its top or bottom edge.
    s = [f'<rect width="{w}" height="{h}" fill="#3FA7FF"/>']
    rows = [(60 + 100 * k, (40 + 170 * k) % 600) for k in range(h // 100)]
    for i, (y, x0) in enumerate(rows):
        for x in (x0 - 600, x0 - 300, x0, x0 + 300):
            s.append(f'<path d="M{x},{y} q18,-14 36,0 t36,0" fill="none" stroke="#8FCDFF" stroke-width="7" stroke-linecap="round"/>')
            s.append(f'<path d="M{x + 150},{y + 50} q14,-10 28,0" fill="none" stroke="#1F78D2" stroke-opacity=".5" stroke-width="6" stroke-linecap="round"/>')
        s.append(f'<circle cx="{(x0 + 200) % 600}" cy="{y - 28}" r="5" fill="#FFFFFF" fill-opacity=".55"/>')
        s.append(f'<circle cx="{(x0 + 450) % 600}" cy="{y + 22}" r="3.5" fill="#FFFFFF" fill-opacity=".45"/>')
    return "\n".join(s)


def barrel(tx=0, ty=0, loaded=False):
    b = f'<g transform="translate({tx},{ty})">'
    b += f'<ellipse cx="75" cy="150" rx="70" ry="17" fill="#8FCDFF" {OUT} stroke-width="5"/>'
    b += '<path d="M16,150 q12,-8 24,0 M110,152 q12,-8 24,0" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>'
    b += f'<path d="M24,40 Q75,24 126,40 L132,138 Q75,158 18,138 Z" fill="url(#wood)" {OUT} stroke-width="6"/>'
    b += '<path d="M21,122 Q75,140 129,122 L131,136 Q75,154 19,136 Z" fill="#8E4F2A" fill-opacity=".75"/>'
    b += '<path d="M52,36 L48,146 M98,36 L102,146" fill="none" stroke="#8E4F2A" stroke-width="3" stroke-opacity=".6"/>'
    for d in ("M22,72 Q75,84 128,72", "M21,112 Q75,124 129,112"):
        b += f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
        b += f'<path d="{d}" fill="none" stroke="#FFC93C" stroke-width="7" stroke-linecap="round"/>'
    b += '<path d="M34,56 L32,128" fill="none" stroke="#FFFFFF" stroke-opacity=".38" stroke-width="7" stroke-linecap="round"/>'
    b += f'<ellipse cx="75" cy="40" rx="51" ry="15" fill="#D98A55" {OUT} stroke-width="5"/>'
    b += '<ellipse cx="75" cy="41" rx="40" ry="10" fill="#2A1E5C"/>'
    if loaded:
        b += ball_top(43, 20)
    return b + '</g>'


def ball_top(tx=0, ty=0):
    # The ball's dome as it shows over the barrel's mouth.
    return (f'<g transform="translate({tx},{ty})"><path d="M6,22 A26,24 0 0 1 58,22 Q32,30 6,22 Z" fill="url(#ballf)" {OUT} stroke-width="4"/>'
            '<ellipse cx="22" cy="10" rx="7" ry="4" fill="#FFFFFF" fill-opacity=".5" transform="rotate(-25,22,10)"/></g>')


def ball(tx=0, ty=0):
    return (f'<g transform="translate({tx},{ty})"><circle cx="28" cy="28" r="24" fill="url(#ballf)" {OUT} stroke-width="5"/>'
            '<ellipse cx="20" cy="18" rx="8" ry="5" fill="#FFFFFF" fill-opacity=".5" transform="rotate(-30,20,18)"/>'
            '<path d="M16,42 Q28,48 40,42" fill="none" stroke="#1E1446" stroke-opacity=".35" stroke-width="4" stroke-linecap="round"/></g>')


def octopus(tx=0, ty=0, s=1.0):
    o = f'<g transform="translate({tx},{ty}) scale({s})">'
    arms = ["M150,200 C110,240 60,230 40,270 C30,295 60,310 72,292",
            "M175,215 C150,260 120,280 130,315 C136,328 156,322 152,306",
            "M205,222 C198,262 205,290 190,318",
            "M255,222 C262,262 255,290 270,318",
            "M285,215 C310,260 340,280 330,315 C324,328 304,322 308,306",
            "M310,200 C350,240 400,230 420,270 C430,295 400,310 388,292"]
    for a in arms:
        o += f'<path d="{a}" fill="none" stroke="{INK}" stroke-width="40" stroke-linecap="round" stroke-linejoin="round"/>'
        o += f'<path d="{a}" fill="none" stroke="#D8468E" stroke-width="29" stroke-linecap="round" stroke-linejoin="round"/>'
        o += f'<path d="{a}" fill="none" stroke="#FFA8D3" stroke-width="8" stroke-dasharray="0 22" stroke-linecap="round"/>'
    o += f'<path d="M230,20 C330,20 380,90 372,160 C366,210 320,232 230,232 C140,232 94,210 88,160 C80,90 130,20 230,20 Z" fill="url(#octo)" {OUT} stroke-width="7"/>'
    o += '<path d="M96,178 C120,222 180,230 230,230 C280,230 340,222 364,178 C350,214 300,226 230,226 C160,226 110,214 96,178 Z" fill="#D8468E"/>'
    o += '<ellipse cx="180" cy="62" rx="44" ry="18" fill="#FFFFFF" fill-opacity=".4" transform="rotate(-18,180,62)"/>'
    o += '<circle cx="290" cy="70" r="10" fill="#D8468E"/><circle cx="312" cy="100" r="7" fill="#D8468E"/><circle cx="150" cy="98" r="8" fill="#D8468E"/>'
    for cx in (185, 275):
        o += f'<ellipse cx="{cx}" cy="142" rx="30" ry="33" fill="#FFFFFF" {OUT} stroke-width="6"/>'
        o += f'<circle cx="{cx + (6 if cx < 230 else -6)}" cy="150" r="14" fill="{INK}"/><circle cx="{cx + (1 if cx < 230 else -11)}" cy="144" r="4.5" fill="#FFFFFF"/>'
    o += f'<path d="M146,100 L214,122 M314,100 L246,122" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round"/>'
    o += f'<path d="M208,192 Q230,178 252,192" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
    return o + '</g>'


def star(cx, cy, r1, r2, n, rot=0):
    import math
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.pi * i / n + rot
        pts.append(f"{cx + r * math.sin(a):.1f},{cy - r * math.cos(a):.1f}")
    return "M" + " L".join(pts) + " Z"


def boom(stage, tx=0, ty=0, s=1.0):
    g = f'<g transform="translate({tx},{ty}) scale({s})">'
    if stage == 1:
        g += f'<path d="{star(210, 210, 150, 80, 10)}" fill="#FF9F43" {OUT} stroke-width="7"/>'
        g += f'<path d="{star(210, 210, 96, 54, 8, 0.2)}" fill="url(#fire)" {OUT} stroke-width="5"/>'
    elif stage == 2:
        g += f'<path d="{star(210, 210, 200, 120, 12, 0.1)}" fill="#FF5A5F" {OUT} stroke-width="7"/>'
        g += f'<path d="{star(210, 210, 150, 92, 10)}" fill="#FF9F43" {OUT} stroke-width="6"/>'
        g += f'<circle cx="210" cy="210" r="70" fill="url(#fire)" {OUT} stroke-width="5"/>'
    else:
        for cx, cy, r in ((130, 170, 70), (290, 160, 76), (210, 110, 72), (150, 280, 66), (280, 285, 70), (210, 215, 86)):
            g += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#D8D5E8" {OUT} stroke-width="6"/>'
        for cx, cy, r in ((130, 170, 70), (290, 160, 76), (210, 110, 72), (150, 280, 66), (280, 285, 70), (210, 215, 86)):
            g += f'<circle cx="{cx - r * 0.25:.0f}" cy="{cy - r * 0.3:.0f}" r="{r * 0.35:.0f}" fill="#FFFFFF" fill-opacity=".45"/>'
        for cx, cy in ((60, 70), (360, 80), (40, 330), (380, 350), (210, 20)):
            g += f'<path d="{star(cx, cy, 22, 9, 4)}" fill="#FFC93C" {OUT} stroke-width="4"/>'
    return g + '</g>'


def button(tx, ty, s=1.0):
    # The red game button with a pressing finger.
    return (f'<g transform="translate({tx},{ty}) scale({s})">'
            f'<circle cx="50" cy="56" r="44" fill="#D23A48" {OUT} stroke-width="6"/>'
            f'<circle cx="50" cy="50" r="40" fill="#FF5A5F"/><ellipse cx="50" cy="32" rx="24" ry="10" fill="#FFFFFF" fill-opacity=".35"/>'
            f'<path d="M62,64 L62,40 Q62,32 70,32 Q78,32 78,40 L78,58 L92,60 Q104,62 102,76 L98,98 L66,98 L54,78 Q50,70 58,68 Z" fill="#FFFFFF" {OUT} stroke-width="5"/>'
            '</g>')


def mark(ok, cx, cy):
    col, sh = ("#3DDC84", "#1FAA62") if ok else ("#FF5A5F", "#D23A48")
    glyph = "M-14,0 L-4,10 L15,-11" if ok else "M-11,-11 L11,11 M11,-11 L-11,11"
    return (f'<g transform="translate({cx},{cy})"><circle r="24" fill="{sh}" {OUT} stroke-width="5"/><circle r="19" cy="-2" fill="{col}"/>'
            f'<path d="{glyph}" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/></g>')


def trail(x, y0, y1):
    return f'<path d="M{x},{y0} L{x},{y1}" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-dasharray="2 14" stroke-linecap="round"/>'


def swing(cx, cy):
    # A barrel's swing: arrows to both sides.
    a = ''
    for d in (-1, 1):
        x = cx + d * 92
        p = f"M{x - d * 22},{cy} L{x},{cy} M{x - d * 10},{cy - 11} L{x},{cy} L{x - d * 10},{cy + 11}"
        a += f'<path d="{p}" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
        a += f'<path d="{p}" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>'
    return a


def write(rel, text):
    with open(os.path.join(HERE, rel), "w") as f:
        f.write(text)


write("pictures/sea.svg", svg(600, 1200, sea(600, 1200)))
write("pictures/barrel.svg", svg(150, 170, barrel(), DEFS))
write("pictures/loaded.svg", svg(64, 40, ball_top(), DEFS))
write("pictures/ball.svg", svg(56, 56, ball(), DEFS))
write("pictures/octopus.svg", svg(460, 350, octopus(), DEFS))
for k in (1, 2, 3):
    write(f"pictures/boom_{k}.svg", svg(420, 420, boom(k), DEFS))

FRAME = '<clipPath id="frame"><rect width="412" height="272" rx="18"/></clipPath>'
# 1: the next barrel swings over the loaded one: press, the ball flies up and lands.
g1 = ('<g clip-path="url(#frame)">' + sea(412, 272) +
      barrel(40, 110) + barrel(40, -60) + trail(115, 150, 110) + ball(87, 60) + swing(115, 22) +
      mark(True, 250, 56) + button(270, 120, 1.2) + '</g>')
write("guide/g12_1.svg", svg(412, 272, g1, DEFS + FRAME))
# 2: fired while the next barrel is aside, the ball flies past: a miss. Twenty barrels up, the octopus.
g2 = ('<g clip-path="url(#frame)">' + sea(412, 272) +
      barrel(10, 130) + barrel(-75, -20) + trail(85, 150, 40) + ball(57, 0) + mark(False, 140, 110) +
      '<path d="M205,30 L205,250" fill="none" stroke="#FFFFFF" stroke-opacity=".5" stroke-width="4" stroke-dasharray="8 10"/>' +
      octopus(215, 20, 0.42) + boom(2, 265, 40, 0.3) +
      '</g>')
write("guide/g12_2.svg", svg(412, 272, g2, DEFS + FRAME))
