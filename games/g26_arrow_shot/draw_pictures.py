#!/usr/bin/env python3
# Draws the arrow shot pictures: the range backdrop, the hay wall, the target, the bow on its
# slider, the rail, the arrow (flying and stuck), the line of fire, and the two guide pictures
# built from them. Writes beside itself.
import math
import os
import random

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "games", "g26_arrow_shot"))  # the game's content folder
INK = '#1E1446'
SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}</svg>\n'

GOLD = ('#FFE48F', '#FFC93C', '#E0990F')
RED = ('#FF9094', '#FF5A5F', '#D23A48')
BLUE = ('#8FCDFF', '#3FA7FF', '#1F78D2')
VIOLET = ('#A38DF0', '#7E62E0', '#5B3CC4')
CREAM = ('#FFFFFF', '#FFF6E5', '#EFDDBE')
GREEN = ('#86F2B6', '#3DDC84', '#1FAA62')
ORANGE = ('#FFC68C', '#FF9F43', '#DD7420')
WOOD = ('#EBC08E', '#D9A066', '#A8733F')
STEEL = ('#FFFFFF', '#DDE3EA', '#A9B3BF')


def write(rel, w, h, body):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(SVG.format(w=w, h=h, body=body))


def grad(gid, stops):
    s = ''.join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{s}</linearGradient>'


def face(gid, tone):
    return grad(gid, [(0, tone[0]), (0.6, tone[1]), (1, tone[1])])


# ---- pieces, each drawn in its own box from (0, 0) ---------------------------------------------

def arrow(p, stuck=False):
    """An arrow pointing up, 40 x 160; stuck: its head buried in straw, 40 x 140."""
    out = [f'<defs>{face(p + "fl", ORANGE)}{face(p + "hd", STEEL)}</defs>']
    top = 0 if not stuck else 18
    length = 160 if not stuck else 140
    tail = length - 4
    # Fletching: two vanes either side of the shaft, then the shaft, then the nock.
    for side in (-1, 1):
        x0, x1 = 20 + side * 5, 20 + side * 17
        out.append(f'<path d="M{x0},{tail - 46} L{x1},{tail - 22} L{x1},{tail - 2} L{x0},{tail - 14} Z" '
                   f'fill="url(#{p}fl)" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
    out.append(f'<rect x="15.5" y="{top + 24}" width="9" height="{tail - top - 24}" rx="4.5" fill="{WOOD[1]}" '
               f'stroke="{INK}" stroke-width="3"/>')
    out.append(f'<rect x="18" y="{top + 28}" width="2.5" height="{tail - top - 40}" rx="1.2" fill="#FFFFFF" fill-opacity=".45"/>')
    out.append(f'<rect x="14" y="{tail - 8}" width="12" height="10" rx="4" fill="{RED[1]}" stroke="{INK}" stroke-width="3"/>')
    if not stuck:
        out.append(f'<path d="M20,3 L33,32 Q20,27 7,32 Z" fill="url(#{p}hd)" stroke="{INK}" stroke-width="3.5" '
                   f'stroke-linejoin="round"/>')
        out.append(f'<path d="M20,9 L26,24 Q20,22 17,23 Z" fill="#FFFFFF" fill-opacity=".7"/>')
    else:
        # Straw thrown up where the head went in.
        for a, l in ((-70, 16), (-35, 20), (0, 14), (35, 20), (70, 16)):
            r = math.radians(a - 90)
            x, y = 20 + math.cos(r) * l, top + 26 + math.sin(r) * l
            out.append(f'<path d="M20,{top + 26} L{x:.1f},{y:.1f}" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>')
            out.append(f'<path d="M20,{top + 26} L{x:.1f},{y:.1f}" stroke="{GOLD[0]}" stroke-width="2.5" stroke-linecap="round"/>')
        out.append(f'<ellipse cx="20" cy="{top + 27}" rx="9" ry="5" fill="{GOLD[2]}" stroke="{INK}" stroke-width="3"/>')
    return ''.join(out)


def target(p):
    """The round target, 280 x 280, rings by how much a shot scores there."""
    c = 140
    out = [f'<defs>{grad(p + "sh", [(0, "#FFFFFF"), (1, "#FFFFFF")])}</defs>']
    out.append(f'<ellipse cx="{c + 6}" cy="{c + 14}" rx="132" ry="130" fill="{INK}" fill-opacity=".28"/>')
    rings = [(130, CREAM), (105, VIOLET), (80, BLUE), (50, RED), (20, GOLD)]
    for r, tone in rings:
        out.append(f'<circle cx="{c}" cy="{c}" r="{r}" fill="{tone[1]}" stroke="{INK}" stroke-width="4"/>')
        # The shade band low on each ring and a soft light high on it.
        out.append(f'<path d="M{c - r + 6},{c + 8} A{r - 6},{r - 6} 0 0 0 {c + r - 6},{c + 8}" fill="none" '
                   f'stroke="{tone[2]}" stroke-width="5" stroke-opacity=".55" stroke-linecap="round"/>')
    out.append(f'<circle cx="{c}" cy="{c}" r="6" fill="{GOLD[0]}"/>')
    out.append(f'<circle cx="{c}" cy="{c}" r="130" fill="none" stroke="{INK}" stroke-width="6"/>')
    out.append(f'<path d="M{c - 92},{c - 70} A118,118 0 0 1 {c + 40},{c - 112}" fill="none" stroke="#FFFFFF" '
               f'stroke-opacity=".45" stroke-width="9" stroke-linecap="round"/>')
    return ''.join(out)


def bow(p):
    """The bow on its slider, 180 x 200; the arrow rests on it at x 90, tip at y 0."""
    out = [f'<defs>{face(p + "lb", RED)}{face(p + "sl", BLUE)}</defs>']
    # The slider that rides the rail.
    out.append(f'<rect x="52" y="160" width="76" height="34" rx="12" fill="{BLUE[2]}" stroke="{INK}" stroke-width="5"/>')
    out.append(f'<rect x="55" y="163" width="70" height="22" rx="10" fill="url(#{p}sl)"/>')
    out.append(f'<rect x="64" y="166" width="52" height="6" rx="3" fill="#FFFFFF" fill-opacity=".4"/>')
    out.append(f'<rect x="82" y="120" width="16" height="44" rx="6" fill="{VIOLET[2]}" stroke="{INK}" stroke-width="4"/>')
    # The string drawn back to the nock.
    out.append(f'<path d="M12,106 L90,152 L168,106" fill="none" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    out.append(f'<path d="M12,106 L90,152 L168,106" fill="none" stroke="{CREAM[1]}" stroke-width="2.5" stroke-linejoin="round"/>')
    # The limbs bowing towards the target, the grip in the middle.
    limb = 'M8,110 Q12,52 60,46 Q80,44 90,50 Q100,44 120,46 Q168,52 172,110 Q156,74 120,70 Q100,68 90,76 Q80,68 60,70 Q24,74 8,110 Z'
    out.append(f'<path d="{limb}" fill="url(#{p}lb)" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>')
    out.append(f'<path d="M26,78 Q38,56 62,54" fill="none" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="4" stroke-linecap="round"/>')
    out.append(f'<path d="M154,78 Q142,56 118,54" fill="none" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="4" stroke-linecap="round"/>')
    out.append(f'<rect x="75" y="50" width="30" height="32" rx="10" fill="{GOLD[1]}" stroke="{INK}" stroke-width="4"/>')
    out.append(f'<rect x="80" y="54" width="20" height="7" rx="3" fill="#FFFFFF" fill-opacity=".45"/>')
    for x in (10, 170):
        out.append(f'<circle cx="{x}" cy="106" r="7" fill="{GOLD[1]}" stroke="{INK}" stroke-width="3"/>')
    return ''.join(out)


def rail(p):
    """The rail the bow slides along, 600 x 50."""
    out = [f'<defs>{face(p + "r", VIOLET)}{face(p + "post", ORANGE)}</defs>']
    out.append(f'<rect x="20" y="12" width="560" height="26" rx="13" fill="{VIOLET[2]}" stroke="{INK}" stroke-width="5"/>')
    out.append(f'<rect x="23" y="14" width="554" height="16" rx="8" fill="url(#{p}r)"/>')
    out.append(f'<rect x="40" y="17" width="520" height="4" rx="2" fill="#FFFFFF" fill-opacity=".4"/>')
    for x in (6, 560):
        out.append(f'<rect x="{x}" y="3" width="34" height="44" rx="10" fill="{ORANGE[2]}" stroke="{INK}" stroke-width="5"/>')
        out.append(f'<rect x="{x + 3}" y="6" width="28" height="30" rx="8" fill="url(#{p}post)"/>')
        out.append(f'<rect x="{x + 8}" y="9" width="18" height="5" rx="2.5" fill="#FFFFFF" fill-opacity=".45"/>')
    return ''.join(out)


def aim_line(p):
    """The line of fire under the target, 40 x 230, ending in a marker on the rail."""
    out = []
    for y in range(6, 190, 26):
        out.append(f'<rect x="16" y="{y}" width="8" height="14" rx="4" fill="#FFFFFF" fill-opacity=".55"/>')
    out.append(f'<path d="M20,196 L36,224 L4,224 Z" fill="{GOLD[1]}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    out.append(f'<path d="M20,204 L27,217 L14,217 Z" fill="#FFFFFF" fill-opacity=".45"/>')
    return ''.join(out)


def bale(x, y, w, h, p, rnd):
    out = [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="22" fill="{GOLD[2]}" stroke="{INK}" stroke-width="6"/>',
           f'<rect x="{x + 3}" y="{y + 3}" width="{w - 6}" height="{h - 16}" rx="19" fill="url(#{p}hay)"/>',
           f'<rect x="{x + 18}" y="{y + 9}" width="{w - 36}" height="8" rx="4" fill="#FFFFFF" fill-opacity=".38"/>']
    for _ in range(int(w * h / 700)):
        sx = x + 14 + rnd.random() * (w - 28)
        sy = y + 22 + rnd.random() * (h - 44)
        a = math.radians(rnd.uniform(-25, 25))
        out.append(f'<path d="M{sx:.1f},{sy:.1f} l{math.sin(a) * 14:.1f},{math.cos(a) * 14:.1f}" stroke="{GOLD[2]}" '
                   f'stroke-width="3" stroke-linecap="round" stroke-opacity=".8"/>')
    for tx in (x + w * 0.28, x + w * 0.72):
        out.append(f'<rect x="{tx - 5:.1f}" y="{y + 2}" width="10" height="{h - 4}" rx="4" fill="{ORANGE[2]}" '
                   f'stroke="{INK}" stroke-width="3"/>')
    return ''.join(out)


def hay(p):
    """The wall of hay bales the target hangs on, 720 x 200."""
    rnd = random.Random(26)
    out = [f'<defs>{face(p + "hay", GOLD)}</defs>']
    out.append(f'<rect x="0" y="178" width="720" height="22" fill="{INK}" fill-opacity=".22"/>')
    for i, x in enumerate((-40, 150, 340, 530)):
        out.append(bale(x, 70, 190, 118, p, rnd))
    for x in (50, 240, 430):
        out.append(bale(x, 6, 190, 74, p, rnd))
    return ''.join(out)


def backdrop(p):
    """The range, 720 x 1400: evening sky, hills, bunting, and the mown grass."""
    rnd = random.Random(7)
    out = [f'<defs>{grad(p + "sky", [(0, "#2A1E5C"), (0.18, "#5B3CC4"), (0.3, "#7E62E0"), (0.4, "#FFA8D3"), (0.48, "#FFC68C")])}'
           f'{grad(p + "grass", [(0, GREEN[0]), (0.25, GREEN[1]), (1, GREEN[2])])}'
           f'{grad(p + "hill", [(0, "#A38DF0"), (1, "#7E62E0")])}</defs>']
    out.append(f'<rect width="720" height="1400" fill="url(#{p}sky)"/>')
    for _ in range(30):
        out.append(f'<circle cx="{rnd.uniform(10, 710):.0f}" cy="{rnd.uniform(160, 430):.0f}" r="{rnd.choice((2, 2.5, 3))}" '
                   f'fill="#FFFFFF" fill-opacity=".6"/>')
    out.append(f'<circle cx="560" cy="380" r="46" fill="{GOLD[0]}" stroke="{INK}" stroke-width="5"/>')
    out.append(f'<circle cx="560" cy="380" r="62" fill="{GOLD[0]}" fill-opacity=".25"/>')
    for cx, cy, s in ((130, 330, 1.0), (420, 300, 0.75)):
        out.append(f'<g transform="translate({cx},{cy}) scale({s})"><path d="M-70,20 Q-72,-8 -40,-8 Q-30,-36 0,-30 '
                   f'Q24,-46 44,-20 Q76,-18 72,20 Z" fill="#FFFFFF" fill-opacity=".92" stroke="{INK}" stroke-width="5" '
                   f'stroke-linejoin="round"/></g>')
    out.append(f'<path d="M-20,560 Q120,420 260,500 Q380,400 520,480 Q640,430 740,500 L740,640 L-20,640 Z" '
               f'fill="url(#{p}hill)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    # Bunting strung across, high on the sky.
    out.append('<path d="M-10,250 Q360,330 730,250" fill="none" stroke="#1E1446" stroke-width="4"/>')
    tones = [RED, GOLD, GREEN, BLUE, ORANGE]
    for i in range(12):
        x = -10 + 60 * i + 35
        t = (x + 10) / 740
        y = (1 - t) ** 2 * 250 + 2 * (1 - t) * t * 330 + t * t * 250
        out.append(f'<path d="M{x - 20:.1f},{y:.1f} L{x + 20:.1f},{y:.1f} L{x:.1f},{y + 38:.1f} Z" fill="{tones[i % 5][1]}" '
                   f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    # The grass, mown in stripes that run to the target.
    out.append(f'<rect x="0" y="600" width="720" height="800" fill="url(#{p}grass)"/>')
    out.append(f'<path d="M-10,602 L730,602" stroke="{INK}" stroke-width="6"/>')
    for i in range(-4, 5, 2):
        x0, x1 = 360 + i * 40, 360 + (i + 1) * 40
        out.append(f'<path d="M{x0},602 L{x1},602 L{360 + (i + 1) * 260},1400 L{360 + i * 260},1400 Z" '
                   f'fill="#FFFFFF" fill-opacity=".1"/>')
    for _ in range(26):
        fx, fy = rnd.uniform(20, 700), rnd.uniform(700, 1340)
        if abs(fx - 360) < 60:
            continue
        tone = rnd.choice((RED, GOLD, CREAM, BLUE))
        out.append(f'<circle cx="{fx:.0f}" cy="{fy:.0f}" r="6" fill="{tone[1]}" stroke="{INK}" stroke-width="3"/>')
        out.append(f'<path d="M{fx - 10:.0f},{fy + 14:.0f} q10,-10 20,0" fill="none" stroke="{GREEN[2]}" stroke-width="3" '
                   f'stroke-linecap="round"/>')
    return ''.join(out)


# ---- the guide ---------------------------------------------------------------------------------

def place(body, x, y, s=1.0):
    return f'<g transform="translate({x:.1f},{y:.1f}) scale({s})">{body}</g>'


def button(cx, cy, r, pressed=False):
    drop = 4 if pressed else 10
    return (f'<circle cx="{cx}" cy="{cy + drop}" r="{r}" fill="{RED[2]}" stroke="{INK}" stroke-width="5"/>'
            f'<circle cx="{cx}" cy="{cy + (6 if pressed else 0)}" r="{r}" fill="{RED[1]}" stroke="{INK}" stroke-width="5"/>'
            f'<ellipse cx="{cx}" cy="{cy - r * 0.45 + (6 if pressed else 0)}" rx="{r * 0.55}" ry="{r * 0.2}" '
            f'fill="#FFFFFF" fill-opacity=".4"/>')


def finger(x, y):
    """A pointing fingertip pressing down at (x, y)."""
    return (f'<g transform="translate({x},{y})"><path d="M-12,-6 L-12,-46 Q-12,-58 0,-58 Q12,-58 12,-46 L12,-6 Q12,10 0,10 '
            f'Q-12,10 -12,-6 Z" fill="{CREAM[1]}" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M-6,-4 Q0,2 6,-4" fill="none" stroke="{CREAM[2]}" stroke-width="3" stroke-linecap="round"/>'
            f'<path d="M-22,4 L-32,-2 M22,4 L32,-2 M0,20 L0,30" stroke="{GOLD[1]}" stroke-width="5" stroke-linecap="round"/></g>')


def sweep_arrows(cx, y, gap, tone, big=1.0):
    out = []
    for side in (-1, 1):
        x = cx + side * gap
        out.append(f'<path d="M{x},{y - 12 * big} L{x + side * 18 * big},{y} L{x},{y + 12 * big} Z" fill="{tone}" '
                   f'stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>')
    return ''.join(out)


def star(cx, cy, r, tone=GOLD):
    pts = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f'{cx + math.cos(a) * rr:.1f},{cy + math.sin(a) * rr:.1f}')
    return f'<polygon points="{" ".join(pts)}" fill="{tone[1]}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'


def guide_frame(p, inner):
    return (f'<defs><clipPath id="{p}clip"><rect width="412" height="272" rx="20"/></clipPath></defs>'
            f'<g clip-path="url(#{p}clip)">{inner}</g>')


def range_scene(p):
    """The range cut down to a guide picture: sky, hay wall along the top, grass below."""
    return place(backdrop(p + 'b'), -10, -200, 0.6) + place(hay(p + 'h'), -10, 34, 0.6)


def guide1():
    # The bow right under the target: press now, and the arrow flies into the gold.
    cx, cy = 170, 94
    scene = [range_scene('g1')]
    scene.append(place(target('g1t'), cx - 70, cy - 70, 0.5))
    scene.append(place(rail('g1r'), 14, 236, 0.5))
    scene.append(place(bow('g1w'), cx - 45, 150, 0.5))
    scene.append(place(arrow('g1a'), cx - 10, 150, 0.5))
    for y in range(112, 146, 11):
        scene.append(f'<circle cx="{cx}" cy="{y}" r="3.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>')
    scene.append(sweep_arrows(cx, 204, 62, '#FFFFFF'))
    scene.append(button(342, 196, 36, pressed=True))
    for a in (-150, -110, -70, -30):
        r = math.radians(a)
        x0, y0 = 342 + math.cos(r) * 50, 202 + math.sin(r) * 50
        x1, y1 = 342 + math.cos(r) * 64, 202 + math.sin(r) * 64
        scene.append(f'<path d="M{x0:.1f},{y0:.1f} L{x1:.1f},{y1:.1f}" stroke="{GOLD[1]}" stroke-width="6" '
                     f'stroke-linecap="round"/>')
    return guide_frame('g1', ''.join(scene))


def guide2():
    # Closer to the middle scores more; the sweep quickens as the score grows.
    cx, cy = 206, 94
    scene = [range_scene('g2')]
    scene.append(place(target('g2t'), cx - 70, cy - 70, 0.5))
    # A big star for the middle, a small one for a ring out, a grey dot for the hay.
    for dx, mark in ((0, 16), (-58, 9), (148, 0)):
        x = cx + dx
        scene.append(place(arrow('g2s', stuck=True), x - 10, cy - 22, 0.5))
        if mark:
            scene.append(star(x, 176, mark))
        else:
            scene.append(f'<circle cx="{x}" cy="176" r="6" fill="{CREAM[2]}" stroke="{INK}" stroke-width="3"/>')
    scene.append(place(rail('g2r'), 56, 240, 0.5))
    scene.append(place(bow('g2w'), cx - 36, 172, 0.4))
    for k in range(3):
        scene.append(sweep_arrows(cx, 222, 56 + k * 20, GOLD[1], 0.8))
    return guide_frame('g2', ''.join(scene))


def main():
    write('pictures/bg.svg', 720, 1400, backdrop('bg'))
    write('pictures/hay.svg', 720, 200, hay('hy'))
    write('pictures/target.svg', 280, 280, target('tg'))
    write('pictures/bow.svg', 180, 200, bow('bw'))
    write('pictures/rail.svg', 600, 50, rail('rl'))
    write('pictures/arrow.svg', 40, 160, arrow('ar'))
    write('pictures/stuck.svg', 40, 140, arrow('st', stuck=True))
    write('pictures/aim_line.svg', 40, 230, aim_line('al'))
    write('guide/g26_1.svg', 412, 272, guide1())
    write('guide/g26_2.svg', 412, 272, guide2())


if __name__ == '__main__':
    main()
