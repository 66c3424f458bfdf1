#!/usr/bin/env python3
# Draws the donut catch game's pictures: the bakery backdrop, the two gloved hands, the flash and
# the three donuts, and the two guide pictures built from them. Run from anywhere; writes into the
# game's content folder.
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
OUT = os.path.join(ROOT, 'content', 'games', 'g15_donut_catch')

INK = '#1E1446'
SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}</svg>\n'


def write(rel, w, h, body, scale=1.0):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    svg = SVG.format(w=w, h=h, body=body)
    if scale != 1.0:
        svg = svg.replace(f'width="{w}" height="{h}"', f'width="{round(w * scale)}" height="{round(h * scale)}"', 1)
    with open(path, 'w') as f:
        f.write(svg)


def grad(gid, stops, vertical=True):
    s = ''.join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    xy = 'x1="0" y1="0" x2="0" y2="1"' if vertical else 'x1="0" y1="0" x2="1" y2="0"'
    return f'<linearGradient id="{gid}" {xy}>{s}</linearGradient>'


# ---- donuts ------------------------------------------------------------------------------------

# Frosting of each third: pink, blueberry, then a small gold-glazed one for the narrow window.
DONUTS = [
    dict(name='donut_1', r=64, icing=('#FFA8D3', '#FF6FB5', '#D8468E'),
         sprinkles=['#FFFFFF', '#FFC93C', '#3FA7FF', '#3DDC84']),
    dict(name='donut_2', r=60, icing=('#8FCDFF', '#3FA7FF', '#1F78D2'),
         sprinkles=['#FFFFFF', '#FF6FB5', '#FFC93C', '#FFE14D']),
    dict(name='donut_3', r=48, icing=('#FFE48F', '#FFC93C', '#E0990F'),
         sprinkles=['#FFFFFF', '#FF5A5F', '#3DDC84']),
]
DOUGH = ('#F6CF94', '#E8B06A', '#C98A4A')


def donut(d, cx, cy, pid, scale=1.0):
    """A donut seen a little from above, centred on (cx, cy)."""
    r = d['r'] * scale
    hole = r * 0.3
    il, ic, ish = d['icing']
    dl, dc, dsh = DOUGH
    out = [f'<defs>{grad(pid + "dough", [(0, dl), (0.55, dc), (1, dsh)])}'
           f'{grad(pid + "ice", [(0, il), (0.7, ic), (1, ic)])}'
           f'<clipPath id="{pid}clip"><circle cx="{cx}" cy="{cy}" r="{r}"/></clipPath></defs>']
    sw = max(3, 5 * scale)
    # The drop shadow, the dough ring and its darker underside.
    out.append(f'<ellipse cx="{cx}" cy="{cy + r * 0.92:.1f}" rx="{r * 0.8:.1f}" ry="{r * 0.16:.1f}" fill="{INK}" fill-opacity=".22"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#{pid}dough)" stroke="{INK}" stroke-width="{sw}"/>')
    # Icing: a wavy blob over the top, clipped to the ring.
    pts = []
    n = 14
    rng = random.Random(d['name'])
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = r * (0.86 + 0.06 * math.sin(i * 2.3)) if math.sin(a) < 0.2 else r * (0.74 + rng.uniform(-0.03, 0.09))
        pts.append((cx + rr * math.cos(a), cy - r * 0.06 + rr * math.sin(a) * 0.96))
    path = f'M{pts[0][0]:.1f},{pts[0][1]:.1f} '
    for i in range(n):
        p0, p1 = pts[i], pts[(i + 1) % n]
        mx, my = (p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2
        # Drips bulge outward between points on the lower half.
        dx, dy = mx - cx, my - cy
        ln = math.hypot(dx, dy) or 1
        bulge = 1.12 if dy > 0 and i % 2 == 0 else 1.02
        qx, qy = cx + dx / ln * ln * bulge, cy + dy / ln * ln * bulge
        path += f'Q{qx:.1f},{qy:.1f} {p1[0]:.1f},{p1[1]:.1f} '
    path += 'Z'
    out.append(f'<g clip-path="url(#{pid}clip)"><path d="{path}" fill="url(#{pid}ice)" stroke="{INK}" stroke-width="{sw * 0.8:.1f}" stroke-linejoin="round"/>'
               f'<path d="M{cx - r * 0.9:.1f},{cy + r * 0.55:.1f} Q{cx},{cy + r * 1.05:.1f} {cx + r * 0.9:.1f},{cy + r * 0.55:.1f}" fill="none" stroke="{ish}" stroke-opacity=".0" stroke-width="2"/></g>')
    # The hole: dough inside, a rim of shade.
    out.append(f'<ellipse cx="{cx}" cy="{cy - r * 0.04:.1f}" rx="{hole:.1f}" ry="{hole * 0.86:.1f}" fill="{dsh}" stroke="{INK}" stroke-width="{sw * 0.8:.1f}"/>')
    out.append(f'<ellipse cx="{cx}" cy="{cy + hole * 0.2:.1f}" rx="{hole * 0.62:.1f}" ry="{hole * 0.42:.1f}" fill="#6B4A2E" fill-opacity=".55"/>')
    # Sprinkles scattered over the icing, clear of the hole.
    rng = random.Random(d['name'] + 's')
    for i in range(int(16 * (d['r'] / 64) ** 2) + 4):
        for _ in range(20):
            a = rng.uniform(0, 2 * math.pi)
            rr = rng.uniform(hole * 1.45, r * 0.72)
            x, y = cx + rr * math.cos(a), cy - r * 0.06 + rr * math.sin(a) * 0.9
            break
        c = d['sprinkles'][i % len(d['sprinkles'])]
        rot = rng.uniform(0, 180)
        w, h = 11 * scale, 4.2 * scale
        out.append(f'<rect x="{x - w / 2:.1f}" y="{y - h / 2:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{h / 2:.1f}" fill="{c}" stroke="{INK}" stroke-width="{1.6 * scale:.1f}" transform="rotate({rot:.0f},{x:.1f},{y:.1f})"/>')
    # A gentle highlight on the icing.
    out.append(f'<path d="M{cx - r * 0.62:.1f},{cy - r * 0.28:.1f} Q{cx - r * 0.45:.1f},{cy - r * 0.66:.1f} {cx - r * 0.02:.1f},{cy - r * 0.72:.1f}" fill="none" stroke="#FFFFFF" stroke-opacity=".55" stroke-width="{7 * scale:.1f}" stroke-linecap="round"/>')
    return '\n'.join(out)


# ---- hands ------------------------------------------------------------------------------------

HAND_W, HAND_H = 420, 170
# Where the hand's anchor sits in its picture (the template's pivot): the fingertips reach 75
# units past it (90 as shown), so that hands closed to +-125 squeeze a donut between them.
HAND_PIVOT_X = 335
# The hands are shown this much larger than they are drawn (the template's size follows).
HAND_SCALE = 1.2


def hand(pid, mirror=False):
    """The left hand: an orange sleeve from far off screen and a white glove, palm to the right."""
    ox = 160  # the glove's shapes were laid out for a sleeve 160 units shorter
    g = [f'<defs>{grad(pid + "sleeve", [(0, "#FFC68C"), (0.6, "#FF9F43"), (1, "#DD7420")])}'
         f'{grad(pid + "glove", [(0, "#FFFFFF"), (1, "#FFF6E5")])}'
         f'{grad(pid + "cuff", [(0, "#FFE48F"), (1, "#FFC93C")])}</defs>']
    g.append(f'<path d="M-20,54 L{96 + ox},46 Q{110 + ox},46 {110 + ox},60 L{110 + ox},118 Q{110 + ox},132 {96 + ox},132 L-20,126 Z" fill="url(#{pid}sleeve)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    g.append(f'<path d="M-20,114 L{104 + ox},120" stroke="#DD7420" stroke-width="8" stroke-linecap="round"/>')
    g.append(f'<path d="M4,62 L{90 + ox},56" stroke="#FFFFFF" stroke-opacity=".4" stroke-width="6" stroke-linecap="round"/>')
    g.append(f'<g transform="translate({ox},0)">')
    g.append(f'<rect x="100" y="38" width="30" height="104" rx="14" fill="url(#{pid}cuff)" stroke="{INK}" stroke-width="6"/>')
    g.append(f'<path d="M110,50 L110,92" stroke="#FFFFFF" stroke-opacity=".5" stroke-width="5" stroke-linecap="round"/>')
    # Thumb first, so the palm's outline closes over its root.
    g.append(f'<path d="M150,52 Q152,12 178,12 Q198,14 192,34 Q188,48 182,56 Z" fill="url(#{pid}glove)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    g.append(f'<path d="M162,30 Q168,20 178,21" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>')
    palm = 'M128,44 Q170,30 206,40 Q246,50 248,84 Q250,118 214,132 Q176,146 130,138 Z'
    g.append(f'<path d="{palm}" fill="url(#{pid}glove)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    g.append(f'<path d="M160,47 Q172,44 184,46" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
    for y0, y1 in ((64, 62), (86, 88), (108, 112)):
        g.append(f'<path d="M206,{y0} Q224,{(y0 + y1) / 2 - 2} 238,{y1}" fill="none" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>')
    g.append(f'<path d="M150,72 L182,70 M150,94 L184,94 M150,116 L182,118" stroke="#EFDDBE" stroke-width="4" stroke-linecap="round"/>')
    g.append(f'<path d="M140,58 Q170,50 196,54" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/>')
    g.append('</g>')
    body = '\n'.join(g)
    if mirror:
        body = f'<g transform="translate({HAND_W},0) scale(-1,1)">{body}</g>'
    return body


# ---- flash ------------------------------------------------------------------------------------

def flash(pid, cx=150, cy=150, s=1.0):
    """A burst of rays around the meeting hands, open in the middle so the donut shows."""
    out = [f'<defs><radialGradient id="{pid}glow" cx="0.5" cy="0.5" r="0.5">'
           f'<stop offset="0" stop-color="#FFF1A0" stop-opacity="0"/><stop offset="0.5" stop-color="#FFF1A0" stop-opacity="0"/>'
           f'<stop offset="0.66" stop-color="#FFF1A0" stop-opacity=".6"/><stop offset="1" stop-color="#FFF1A0" stop-opacity="0"/></radialGradient></defs>']
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{146 * s:.1f}" fill="url(#{pid}glow)"/>')
    for i in range(10):
        a = math.pi * 2 * i / 10 - math.pi / 2
        r0, r1 = (92 if i % 2 == 0 else 98) * s, (140 if i % 2 == 0 else 124) * s
        w = (11 if i % 2 == 0 else 8) * s
        x0, y0 = cx + r0 * math.cos(a), cy + r0 * math.sin(a)
        x1, y1 = cx + r1 * math.cos(a), cy + r1 * math.sin(a)
        c = '#FFE14D' if i % 2 == 0 else '#FFFFFF'
        out.append(f'<path d="M{x0:.1f},{y0:.1f} L{x1:.1f},{y1:.1f}" stroke="{INK}" stroke-width="{w + 7 * s:.1f}" stroke-linecap="round"/>'
                   f'<path d="M{x0:.1f},{y0:.1f} L{x1:.1f},{y1:.1f}" stroke="{c}" stroke-width="{w:.1f}" stroke-linecap="round"/>')
    for (dx, dy, r) in ((-62, -96, 14), (70, -90, 11), (-74, 92, 10), (64, 98, 13)):
        x, y = cx + dx * s, cy + dy * s
        rr = r * s
        star = ' '.join(f'{x + (rr if k % 2 == 0 else rr * 0.4) * math.cos(math.pi * k / 4):.1f},'
                        f'{y + (rr if k % 2 == 0 else rr * 0.4) * math.sin(math.pi * k / 4):.1f}' for k in range(8))
        out.append(f'<polygon points="{star}" fill="#FFFFFF" stroke="{INK}" stroke-width="{2.5 * s:.1f}" stroke-linejoin="round"/>')
    return '\n'.join(out)


# ---- backdrop ---------------------------------------------------------------------------------

BG_W, BG_H = 720, 1400


def backdrop(pid):
    out = [f'<defs>{grad(pid + "sky", [(0, "#5B3CC4"), (0.3, "#7E62E0"), (0.62, "#FFA8D3"), (1, "#FFC68C")])}'
           f'{grad(pid + "lane", [(0, "#FFFFFF"), (1, "#FFFFFF")])}'
           f'{grad(pid + "counter", [(0, "#FFFFFF"), (1, "#FFF6E5")])}'
           f'{grad(pid + "front", [(0, "#FF6FB5"), (1, "#D8468E")])}'
           f'{grad(pid + "pipe", [(0, "#A38DF0"), (1, "#5B3CC4")], vertical=False)}</defs>']
    out.append(f'<rect width="{BG_W}" height="{BG_H}" fill="url(#{pid}sky)"/>')
    # Wallpaper of faint rings: little donuts, no detail.
    rng = random.Random(15)
    for row in range(14):
        for col in range(7):
            x = 50 + col * 104 + (52 if row % 2 else 0)
            y = 300 + row * 64
            if 290 < x < 430:
                continue
            out.append(f'<circle cx="{x}" cy="{y}" r="15" fill="none" stroke="#FFFFFF" stroke-opacity=".13" stroke-width="9"/>')
    # The lane the donuts fall down: a soft light column.
    out.append(f'<rect x="292" y="0" width="136" height="{BG_H}" rx="40" fill="url(#{pid}lane)" fill-opacity=".12"/>')
    out.append(f'<path d="M292,0 V{BG_H} M428,0 V{BG_H}" stroke="#FFFFFF" stroke-opacity=".22" stroke-width="4" stroke-dasharray="2 26" stroke-linecap="round"/>')
    # Awning across the top, in pink and cream stripes, the donut chute in its middle.
    out.append(f'<rect x="-10" y="0" width="{BG_W + 20}" height="250" fill="#2A1E5C"/>')
    stripes = []
    for i in range(10):
        x0 = -12 + i * 76
        c = '#FF6FB5' if i % 2 == 0 else '#FFF6E5'
        stripes.append(f'<path d="M{x0},150 L{x0 + 76},150 L{x0 + 76},262 Q{x0 + 38},300 {x0},262 Z" fill="{c}" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    out.extend(stripes)
    out.append(f'<path d="M-12,170 L{BG_W + 12},170" stroke="#FFFFFF" stroke-opacity=".4" stroke-width="8"/>')
    out.append(f'<rect x="-12" y="138" width="{BG_W + 24}" height="24" rx="10" fill="#D8468E" stroke="{INK}" stroke-width="6"/>')
    # Counter behind the button tray.
    out.append(f'<path d="M-10,1000 L{BG_W + 10},1000 L{BG_W + 10},{BG_H + 10} L-10,{BG_H + 10} Z" fill="url(#{pid}front)" stroke="{INK}" stroke-width="7"/>')
    out.append(f'<rect x="-10" y="968" width="{BG_W + 20}" height="44" rx="16" fill="url(#{pid}counter)" stroke="{INK}" stroke-width="7"/>')
    out.append(f'<path d="M20,978 L{BG_W - 20},978" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/>')
    for i in range(9):
        x = 40 + i * 82
        out.append(f'<rect x="{x}" y="1040" width="44" height="330" rx="22" fill="#FFFFFF" fill-opacity=".1"/>')
    # Stray sprinkles on the wall.
    for _ in range(26):
        x, y = rng.uniform(70, 650), rng.uniform(330, 930)
        if 280 < x < 440:
            continue
        c = rng.choice(['#FFFFFF', '#FFC93C', '#3FA7FF', '#3DDC84', '#FF5A5F'])
        out.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="16" height="6" rx="3" fill="{c}" fill-opacity=".55" transform="rotate({rng.uniform(0, 180):.0f},{x + 8:.1f},{y + 3:.1f})"/>')
    return '\n'.join(out)


def chute(pid):
    """The violet pipe the donuts come out of; drawn over them, so each one slides out of it."""
    out = [f'<defs>{grad(pid + "pipe", [(0, "#A38DF0"), (1, "#5B3CC4")], vertical=False)}</defs>']
    out.append(f'<path d="M20,-10 L20,286 Q20,300 34,300 L126,300 Q140,300 140,286 L140,-10 Z" fill="url(#{pid}pipe)" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>')
    out.append(f'<path d="M40,20 L40,270" stroke="#FFFFFF" stroke-opacity=".35" stroke-width="8" stroke-linecap="round"/>')
    out.append(f'<rect x="4" y="280" width="152" height="34" rx="14" fill="#7E62E0" stroke="{INK}" stroke-width="7"/>')
    out.append(f'<rect x="16" y="286" width="128" height="8" rx="4" fill="#FFFFFF" fill-opacity=".4"/>')
    return '\n'.join(out)


CHUTE_W, CHUTE_H = 160, 320


# ---- guide ------------------------------------------------------------------------------------

GW, GH = 412, 272


def button(cx, cy, pressed):
    drop = 3 if pressed else 8
    face = f'<defs>{grad("btnface", [(0, "#FF9094"), (1, "#FF5A5F")])}</defs>'
    return (face +
            f'<circle cx="{cx}" cy="{cy + 8}" r="31" fill="{INK}"/><circle cx="{cx}" cy="{cy + 8}" r="28" fill="#D23A48"/>'
            f'<circle cx="{cx}" cy="{cy + 8 - drop}" r="31" fill="{INK}"/><circle cx="{cx}" cy="{cy + 8 - drop}" r="28" fill="url(#btnface)"/>'
            f'<ellipse cx="{cx - 8}" cy="{cy - 6 - drop + 8}" rx="10" ry="4.8" fill="#FFFFFF" fill-opacity=".45" transform="rotate(-24,{cx - 8},{cy - 6 - drop + 8})"/>')


def pointer(x, y):
    """A tapping finger, white with an ink outline and soft shadow, tip at (x, y)."""
    p = (f'M{x},{y} q-8,-2 -10,-14 l-2,-30 q0,-8 7,-8 q7,0 7,8 l0,16 q3,-7 10,-5 q6,2 6,8 q4,-5 10,-3 q6,3 5,10 '
         f'q5,-3 10,0 q5,4 3,12 l-6,20 q-4,12 -16,10 Z')
    return (f'<g transform="translate(0,3)" opacity=".45"><path d="{p}" fill="{INK}"/></g>'
            f'<path d="{p}" fill="#FFFFFF" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')


def scene(pid, hand_x, donut_y, clapped):
    """The playfield cut to the guide frame, as in play: backdrop, donut, hands (their anchors at
    +-hand_x, in play units), the flash over all of it, at 0.55 scale."""
    s = 0.55
    cx = GW / 2
    hand_y = 140
    out = [f'<defs><clipPath id="{pid}frame"><rect width="{GW}" height="{GH}"/></clipPath></defs><g clip-path="url(#{pid}frame)">']
    # The backdrop centred on the lane, its hands' height at the guide's hand line.
    b = 0.62
    out.append(f'<g transform="translate({cx - 360 * b:.1f},{hand_y - 850 * b:.1f}) scale({b})">{backdrop(pid + "bg")}</g>')
    out.append(f'<g transform="translate({cx - 75 * s:.1f},{donut_y - 75 * s:.1f}) scale({s})">{donut(DONUTS[0], 75, 75, pid + "d")}</g>')
    out.append(f'<g transform="translate({cx - 80 * b:.1f},{hand_y - 850 * b:.1f}) scale({b})">{chute(pid + "c")}</g>')
    hs = s * HAND_SCALE
    for mirror, sign in ((True, 1), (False, -1)):
        ax = cx + sign * hand_x * s
        left = ax - (HAND_W - HAND_PIVOT_X if mirror else HAND_PIVOT_X) * hs
        out.append(f'<g transform="translate({left:.1f},{hand_y - HAND_H * hs / 2:.1f}) scale({hs:.3f})">{hand(pid + ("r" if mirror else "l"), mirror)}</g>')
    if clapped:
        out.append(f'<g transform="translate({cx - 150 * s:.1f},{hand_y - 150 * s:.1f}) scale({s})">{flash(pid + "f")}</g>')
    # The button tray with its one button.
    out.append(f'<rect x="0" y="206" width="{GW}" height="66" fill="#2A1E5C"/><rect x="0" y="206" width="{GW}" height="5" fill="{INK}"/>')
    return out


def guide1():
    out = scene('a', 240, 50, False)
    # The donut's way down to the open hands.
    out.append(f'<path d="M206,94 L206,118" stroke="{INK}" stroke-width="11" stroke-linecap="round"/>'
               f'<path d="M206,94 L206,118" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-dasharray="1 9"/>'
               f'<path d="M194,114 L206,130 L218,114 Z" fill="#FFFFFF" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    out.append(button(206, 232, False))
    out.append('</g>')
    return '\n'.join(out)


def guide2():
    out = scene('b', 125, 140, True)
    out.append(button(206, 232, True))
    out.append(pointer(222, 250))
    # Clap lines either side of the meeting hands.
    for sign in (-1, 1):
        x = 206 + sign * 150
        lines = f'M{x},{104} l{sign * 16},-12 M{x + sign * 4},{140} l{sign * 20},0 M{x},{176} l{sign * 16},12'
        out.append(f'<path d="{lines}" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>'
                   f'<path d="{lines}" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>')
    out.append('</g>')
    return '\n'.join(out)


def main():
    write('pictures/bg.svg', BG_W, BG_H, backdrop('bg'))
    for d in DONUTS:
        write(f'pictures/{d["name"]}.svg', 150, 150, donut(d, 75, 75, d['name']))
    write('pictures/hand_l.svg', HAND_W, HAND_H, hand('hl'), HAND_SCALE)
    write('pictures/hand_r.svg', HAND_W, HAND_H, hand('hr', mirror=True), HAND_SCALE)
    write('pictures/chute.svg', CHUTE_W, CHUTE_H, chute('ch'))
    write('pictures/shining.svg', 300, 300, flash('sh'))
    write('guide/g15_1.svg', GW, GH, guide1())
    write('guide/g15_2.svg', GW, GH, guide2())


if __name__ == '__main__':
    main()
