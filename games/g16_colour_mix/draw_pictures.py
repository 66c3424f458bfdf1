#!/usr/bin/env python3
# Draws the colour mix game's pictures: the twelve paint drops of the colour wheel, the painter's
# studio behind them, the palette the answers sit on, and the two guide pictures. Run from
# anywhere; writes into the game's content folder.
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
OUT = os.path.join(ROOT, 'content', 'games', 'g16_colour_mix')

INK = '#1E1446'
SVG = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
       'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}</svg>\n')

# The wheel, numbered round the circle: red, yellow and blue four steps apart, their mixes
# between them, and the mixes of neighbours between those. (face, light, shade)
WHEEL = [
    ('#F23A3A', '#FF8A8A', '#B81E2A'),  # 0 red
    ('#FF6326', '#FF9E70', '#C8400F'),  # 1 red-orange
    ('#FF9A1F', '#FFC673', '#CF6E08'),  # 2 orange
    ('#FFC51E', '#FFE27D', '#D69A05'),  # 3 amber
    ('#FFEB3B', '#FFF7A8', '#D9BE12'),  # 4 yellow
    ('#A6DB2A', '#D3F285', '#74A312'),  # 5 lime
    ('#2DBE4E', '#80E394', '#168A33'),  # 6 green
    ('#14B3A5', '#70DFD5', '#0A7F76'),  # 7 teal
    ('#2F6FEA', '#86ADF6', '#1A47B0'),  # 8 blue
    ('#5B43D6', '#9F8FEF', '#3A27A0'),  # 9 indigo
    ('#9A3DD1', '#CA91EC', '#6C1F9C'),  # 10 purple
    ('#E0338F', '#F48BC2', '#A8186A'),  # 11 magenta
]


def write(rel, w, h, body):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(SVG.format(w=w, h=h, body=body))


def vgrad(gid, stops):
    s = ''.join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{s}</linearGradient>'


def drop_path(cx, cy, s):
    """A paint drop of height ~2*s centred near (cx, cy): a round belly, a pointed tip on top."""
    r = 0.62 * s
    by = cy + 0.32 * s            # centre of the belly
    ty = cy - 1.0 * s             # the tip
    k = r * 0.55
    return (f'M{cx:.1f},{ty:.1f} '
            f'C{cx + k * 0.5:.1f},{ty + s * 0.38:.1f} {cx + r:.1f},{by - r * 0.75:.1f} {cx + r:.1f},{by:.1f} '
            f'A{r:.1f},{r:.1f} 0 1 1 {cx - r:.1f},{by:.1f} '
            f'C{cx - r:.1f},{by - r * 0.75:.1f} {cx - k * 0.5:.1f},{ty + s * 0.38:.1f} {cx:.1f},{ty:.1f} Z')


def drop(uid, colour, cx, cy, s, stroke):
    """The whole drop: gradient face, shade band at the bottom, highlight, ink outline."""
    face, light, shade = colour
    r = 0.62 * s
    by = cy + 0.32 * s
    d = drop_path(cx, cy, s)
    return (
        f'<defs>{vgrad(uid + "f", [(0, light), (0.5, face), (1, face)])}'
        f'<clipPath id="{uid}c"><path d="{d}"/></clipPath></defs>'
        f'<ellipse cx="{cx:.1f}" cy="{by + r + 2:.1f}" rx="{r * 0.9:.1f}" ry="{s * 0.09:.1f}" fill="{INK}" fill-opacity=".25"/>'
        f'<path d="{d}" fill="url(#{uid}f)"/>'
        f'<g clip-path="url(#{uid}c)"><ellipse cx="{cx:.1f}" cy="{by + r * 1.55:.1f}" rx="{r * 1.5:.1f}" ry="{r * 0.85:.1f}" fill="{shade}"/></g>'
        f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{stroke}" stroke-linejoin="round" stroke-linecap="round"/>'
        f'<ellipse cx="{cx - r * 0.42:.1f}" cy="{by - r * 0.3:.1f}" rx="{r * 0.17:.1f}" ry="{r * 0.3:.1f}" fill="#FFFFFF" fill-opacity=".55" transform="rotate(28,{cx - r * 0.42:.1f},{by - r * 0.3:.1f})"/>'
        f'<circle cx="{cx - r * 0.2:.1f}" cy="{by - r * 0.78:.1f}" r="{r * 0.07:.1f}" fill="#FFFFFF" fill-opacity=".55"/>'
    )


def colours():
    for i, c in enumerate(WHEEL):
        write(f'pictures/colour_{i:02d}.svg', 200, 200, drop(f'd{i}', c, 100, 100, 86, 7))


def plus(cx, cy, a, b, stroke):
    """A white plus sign with an ink outline: arms of half-length a and half-width b."""
    d = (f'M{cx - b},{cy - a} h{2 * b} v{a - b} h{a - b} v{2 * b} h{-(a - b)} v{a - b} h{-2 * b} '
         f'v{-(a - b)} h{-(a - b)} v{-2 * b} h{a - b} Z')
    return (f'<path d="{d}" transform="translate(3,4)" fill="{INK}" fill-opacity=".45"/>'
            f'<path d="{d}" fill="#FFFFFF" stroke="{INK}" stroke-width="{stroke}" stroke-linejoin="round"/>')


def arrow_down(cx, top, w, h, stroke):
    hw = w / 2
    stem = w * 0.22
    neck = top + h * 0.45
    d = (f'M{cx - stem},{top} h{2 * stem} v{h * 0.45} h{hw - stem} L{cx},{top + h} '
         f'L{cx - hw},{neck} h{hw - stem} Z')
    return (f'<path d="{d}" transform="translate(3,4)" fill="{INK}" fill-opacity=".45"/>'
            f'<path d="{d}" fill="#FFFFFF" stroke="{INK}" stroke-width="{stroke}" stroke-linejoin="round"/>')


def splat(cx, cy, r, colour, opacity, seed):
    """A soft paint splat: a blob of bumps with a few flecks."""
    pts = []
    n = 9
    for k in range(n):
        a = 2 * math.pi * k / n + seed
        rr = r * (1.0 + 0.28 * math.sin(seed * 3 + k * 2.3))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    d = f'M{pts[0][0]:.1f},{pts[0][1]:.1f} '
    for k in range(n):
        p, q = pts[k], pts[(k + 1) % n]
        mx, my = (p[0] + q[0]) / 2, (p[1] + q[1]) / 2
        ox, oy = (mx - cx) * 0.25, (my - cy) * 0.25
        d += f'Q{mx + ox:.1f},{my + oy:.1f} {q[0]:.1f},{q[1]:.1f} '
    out = f'<path d="{d}Z" fill="{colour}" fill-opacity="{opacity}"/>'
    for k in range(3):
        a = seed * 5 + k * 2.1
        out += (f'<circle cx="{cx + r * 1.6 * math.cos(a):.1f}" cy="{cy + r * 1.6 * math.sin(a):.1f}" '
                f'r="{r * (0.16 + 0.06 * k):.1f}" fill="{colour}" fill-opacity="{opacity}"/>')
    return out


# The studio, 720 x 1400 with the canvas centre at (360, 700); canvas y up is svg y down.
BOARD = (82, 322, 556, 296)   # x, y, w, h of the easel's canvas: the question sits on it
DROP_Y = 470                  # svg y of the question drops (canvas y 230)


def studio():
    x, y, w, h = BOARD
    body = '<defs>'
    body += vgrad('wall', [(0, '#2A1E5C'), (0.55, '#4A31A8'), (1, '#5B3CC4')])
    body += vgrad('wood', [(0, '#FFC68C'), (0.4, '#FF9F43'), (1, '#FF9F43')])
    body += vgrad('board', [(0, '#FFFFFF'), (0.35, '#FFF6E5'), (1, '#FFF6E5')])
    body += vgrad('floor', [(0, '#7E62E0'), (1, '#5B3CC4')])
    body += '</defs>'
    body += '<rect width="720" height="1400" fill="url(#wall)"/>'
    # Wallpaper stripes.
    body += '<g fill="#FFFFFF" fill-opacity=".035">'
    for sx in range(0, 720, 72):
        body += f'<rect x="{sx}" y="0" width="36" height="1400"/>'
    body += '</g>'
    # Old paint on the walls, in the wheel's colours, faint enough not to be read as an answer.
    spots = [(120, 230, 46, 0, .22), (640, 300, 38, 8, .22), (70, 760, 40, 4, .2), (660, 820, 52, 10, .2),
             (150, 1010, 34, 6, .2), (600, 1060, 30, 2, .2), (620, 560, 22, 5, .18), (95, 520, 26, 11, .18)]
    for i, (sx, sy, r, c, o) in enumerate(spots):
        body += splat(sx, sy, r, WHEEL[c][0], o, 1.3 + i)
    # Floor under the easel.
    body += f'<path d="M0,980 L720,980 L720,1400 L0,1400 Z" fill="url(#floor)"/>'
    body += f'<path d="M0,980 L720,980" stroke="{INK}" stroke-width="6" stroke-opacity=".6"/>'
    body += '<g stroke="#FFFFFF" stroke-opacity=".08" stroke-width="4">'
    for fx in range(-400, 1200, 110):
        body += f'<path d="M360,980 L{fx},1400"/>'
    body += '</g>'
    # The easel: two legs splayed behind the canvas, a back leg, a mast and a ledge.
    leg = f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"'
    body += f'<path d="M352,270 L368,270 L380,1000 L340,1000 Z" fill="#DD7420" {leg}/>'
    body += f'<path d="M300,300 L324,300 L196,1010 L160,1004 Z" fill="url(#wood)" {leg}/>'
    body += f'<path d="M396,300 L420,300 L560,1004 L524,1010 Z" fill="url(#wood)" {leg}/>'
    body += f'<rect x="196" y="800" width="328" height="22" rx="10" fill="#DD7420" {leg}/>'
    body += f'<rect x="338" y="236" width="44" height="80" rx="12" fill="url(#wood)" {leg}/>'
    # The canvas on the easel.
    body += f'<rect x="{x}" y="{y + 10}" width="{w}" height="{h}" rx="30" fill="{INK}" fill-opacity=".3"/>'
    body += f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="30" fill="#EFDDBE" stroke="{INK}" stroke-width="7"/>'
    body += f'<rect x="{x + 4}" y="{y + 4}" width="{w - 8}" height="{h - 18}" rx="26" fill="url(#board)"/>'
    body += f'<rect x="{x + 40}" y="{y + 14}" width="{w - 80}" height="12" rx="6" fill="#FFFFFF" fill-opacity=".45"/>'
    # Faint brush strokes on the canvas.
    body += f'<path d="M{x + 60},{y + h - 50} q120,-26 240,0 t200,-6" fill="none" stroke="#EFDDBE" stroke-width="14" stroke-linecap="round"/>'
    body += f'<path d="M{x + 90},{y + 62} q90,-14 170,2" fill="none" stroke="#EFDDBE" stroke-width="10" stroke-linecap="round"/>'
    # The ledge the canvas stands on.
    body += f'<rect x="{x - 22}" y="{y + h - 10}" width="{w + 44}" height="34" rx="14" fill="url(#wood)" {leg}/>'
    body += f'<rect x="{x - 12}" y="{y + h + 12}" width="{w + 24}" height="8" rx="4" fill="#DD7420"/>'
    # Mix: the plus between the two drops, and the arrow down to the answers.
    body += plus(360, DROP_Y, 30, 11, 5)
    body += arrow_down(360, y + h + 40, 74, 62, 5)
    write('pictures/bg.svg', 720, 1400, body)


def palette_shape(w, h):
    """The painter's palette, w x h: a rounded slab with a bite out of its top edge."""
    return (f'M{60},{14} L{w * 0.30:.0f},{14} C{w * 0.34:.0f},{14} {w * 0.35:.0f},{58} {w * 0.40:.0f},{58} '
            f'C{w * 0.45:.0f},{58} {w * 0.46:.0f},{14} {w * 0.50:.0f},{14} '
            f'L{w - 60},{14} C{w - 20},{14} {w - 8},{40} {w - 8},{80} '
            f'L{w - 8},{h - 70} C{w - 8},{h - 30} {w - 30},{h - 14} {w - 70},{h - 14} '
            f'L70,{h - 14} C30,{h - 14} 8,{h - 30} 8,{h - 70} L8,80 C8,40 20,14 60,14 Z')


PAL_W, PAL_H = 600, 270
WELLS = [105, 300, 495]    # palette x of the answers (canvas x -195, 0, 195), under the buttons
BUTTON_TINTS = ['#FF5A5F', '#3DDC84', '#3FA7FF']


def palette():
    w, h = PAL_W, PAL_H
    d = palette_shape(w, h)
    body = '<defs>'
    body += vgrad('pal', [(0, '#FFFFFF'), (0.3, '#FFF6E5'), (1, '#FFF6E5')])
    body += f'<clipPath id="pc"><path d="{d}"/></clipPath></defs>'
    body += f'<path d="{d}" transform="translate(0,8)" fill="{INK}" fill-opacity=".35"/>'
    body += f'<path d="{d}" fill="url(#pal)"/>'
    body += f'<g clip-path="url(#pc)"><rect x="0" y="{h - 36}" width="{w}" height="40" fill="#EFDDBE"/></g>'
    body += f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
    body += f'<rect x="340" y="26" width="{w - 420}" height="10" rx="5" fill="#FFFFFF" fill-opacity=".6"/>'
    # The thumb hole, in the bite's corner.
    body += f'<ellipse cx="{w * 0.40:.0f}" cy="{h * 0.30:.0f}" rx="20" ry="15" fill="#4A31A8" stroke="{INK}" stroke-width="5"/>'
    # A well under each answer, and below it a tab in the colour of its button.
    for wx, tint in zip(WELLS, BUTTON_TINTS):
        body += f'<ellipse cx="{wx}" cy="{h / 2 + 72:.0f}" rx="66" ry="18" fill="#EFDDBE" stroke="#D9C29C" stroke-width="3"/>'
        body += f'<rect x="{wx - 30}" y="{h - 40}" width="60" height="18" rx="9" fill="{tint}" stroke="{INK}" stroke-width="4"/>'
    write('pictures/palette.svg', w, h, body)


def guide_button(cx, cy, r, tint, light, shade, lit):
    out = ''
    if lit:
        out += f'<circle cx="{cx}" cy="{cy + 2}" r="{r + 9}" fill="none" stroke="#FFE14D" stroke-width="6"/>'
    out += (f'<circle cx="{cx}" cy="{cy + 4}" r="{r}" fill="{shade}" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{tint}" stroke="{INK}" stroke-width="4"/>'
            f'<ellipse cx="{cx - r * 0.3:.1f}" cy="{cy - r * 0.45:.1f}" rx="{r * 0.35:.1f}" ry="{r * 0.17:.1f}" fill="{light}" fill-opacity=".8" transform="rotate(-24,{cx - r * 0.3:.1f},{cy - r * 0.45:.1f})"/>')
    return out


def guide_frame(body):
    return ('<defs>' + vgrad('gw', [(0, '#2A1E5C'), (0.6, '#4A31A8'), (1, '#5B3CC4')]) + '</defs>'
            '<rect width="412" height="272" fill="url(#gw)"/>' + body)


def check(cx, cy, s):
    d = f'M{cx - s},{cy} L{cx - s * 0.3:.1f},{cy + s * 0.7:.1f} L{cx + s},{cy - s * 0.7:.1f}'
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{s * 0.55:.1f}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="#3DDC84" stroke-width="{s * 0.3:.1f}" stroke-linecap="round" stroke-linejoin="round"/>')


def guide_one():
    """Red and yellow above, three answers below: the orange one's button is the one to press."""
    b = ''
    b += f'<rect x="66" y="10" width="280" height="92" rx="20" fill="#FFF6E5" stroke="{INK}" stroke-width="5"/>'
    b += drop('qa', WHEEL[0], 140, 58, 38, 4)
    b += drop('qb', WHEEL[4], 272, 58, 38, 4)
    b += plus(206, 58, 16, 6, 3.5)
    b += f'<rect x="36" y="114" width="340" height="76" rx="22" fill="#FFF6E5" stroke="{INK}" stroke-width="5"/>'
    answers = [(106, 8), (206, 2), (306, 6)]
    for i, (ax, c) in enumerate(answers):
        b += drop(f'ga{i}', WHEEL[c], ax, 152, 30, 3.5)
    b += f'<circle cx="206" cy="152" r="40" fill="none" stroke="#FFE14D" stroke-width="5" stroke-dasharray="10 7" stroke-linecap="round"/>'
    b += guide_button(106, 232, 26, '#FF5A5F', '#FF9094', '#D23A48', False)
    b += guide_button(206, 232, 26, '#3DDC84', '#86F2B6', '#1FAA62', True)
    b += guide_button(306, 232, 26, '#3FA7FF', '#8FCDFF', '#1F78D2', False)
    b += check(246, 212, 14)
    write('guide/g16_1.svg', 412, 272, guide_frame(b))


def guide_two():
    """The mix is halfway round the wheel: blue and yellow meet at green."""
    cx, cy, r0, r1 = 120, 136, 52, 104
    b = ''
    b += f'<circle cx="{cx}" cy="{cy + 6}" r="{r1 + 4}" fill="{INK}" fill-opacity=".35"/>'
    for i, (face, light, shade) in enumerate(WHEEL):
        # Colour 0 at the top, round clockwise.
        a0 = math.radians(-90 + 30 * i - 15)
        a1 = math.radians(-90 + 30 * i + 15)
        p = lambda a, r: (cx + r * math.cos(a), cy + r * math.sin(a))
        (x0, y0), (x1, y1) = p(a0, r1), p(a1, r1)
        (x2, y2), (x3, y3) = p(a1, r0), p(a0, r0)
        b += (f'<path d="M{x0:.1f},{y0:.1f} A{r1},{r1} 0 0 1 {x1:.1f},{y1:.1f} L{x2:.1f},{y2:.1f} '
              f'A{r0},{r0} 0 0 0 {x3:.1f},{y3:.1f} Z" fill="{face}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>')
    b += f'<circle cx="{cx}" cy="{cy}" r="{r0 - 8}" fill="#FFF6E5" stroke="{INK}" stroke-width="4"/>'
    # Markers on yellow (4), blue (8) and their mix, green (6); arrows from both meet at green.
    def at(i, r):
        a = math.radians(-90 + 30 * i)
        return cx + r * math.cos(a), cy + r * math.sin(a)
    for i in (4, 8):
        x, y = at(i, (r0 + r1) / 2)
        b += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="10" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/>'
    gx, gy = at(6, (r0 + r1) / 2)
    b += f'<circle cx="{gx:.1f}" cy="{gy:.1f}" r="19" fill="none" stroke="#FFE14D" stroke-width="6"/>'
    b += f'<circle cx="{gx:.1f}" cy="{gy:.1f}" r="19" fill="none" stroke="{INK}" stroke-width="2"/>'
    # Arrows along the ring from both markers, meeting at the mix.
    rm = (r0 + r1) / 2
    for i0, i1 in ((4, 5.45), (8, 6.55)):
        a0, a1 = math.radians(-90 + 30 * (i0 + (0.4 if i1 > i0 else -0.4))), math.radians(-90 + 30 * i1)
        x0, y0 = cx + rm * math.cos(a0), cy + rm * math.sin(a0)
        x1, y1 = cx + rm * math.cos(a1), cy + rm * math.sin(a1)
        sweep = 1 if i1 > i0 else 0
        arc = f'M{x0:.1f},{y0:.1f} A{rm},{rm} 0 0 {sweep} {x1:.1f},{y1:.1f}'
        b += f'<path d="{arc}" fill="none" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>'
        b += f'<path d="{arc}" fill="none" stroke="#FFFFFF" stroke-width="4.5" stroke-linecap="round"/>'
        # The head, pointing along the ring.
        tx, ty = (-math.sin(a1), math.cos(a1)) if sweep else (math.sin(a1), -math.cos(a1))
        nx, ny = math.cos(a1), math.sin(a1)
        head = (f'M{x1 + tx * 9:.1f},{y1 + ty * 9:.1f} L{x1 - tx * 3 + nx * 9:.1f},{y1 - ty * 3 + ny * 9:.1f} '
                f'L{x1 - tx * 3 - nx * 9:.1f},{y1 - ty * 3 - ny * 9:.1f} Z')
        b += f'<path d="{head}" fill="#FFFFFF" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
    # Beside the wheel: blue + yellow = green, as drops.
    b += f'<rect x="248" y="26" width="148" height="220" rx="24" fill="#FFF6E5" stroke="{INK}" stroke-width="5"/>'
    b += drop('gb', WHEEL[8], 287, 72, 26, 3.5)
    b += drop('gy', WHEEL[4], 357, 72, 26, 3.5)
    b += plus(322, 74, 11, 4, 3)
    b += arrow_down(322, 116, 34, 30, 3.5)
    b += drop('gg', WHEEL[6], 322, 196, 34, 4)
    write('guide/g16_2.svg', 412, 272, guide_frame(b))


if __name__ == '__main__':
    colours()
    studio()
    palette()
    guide_one()
    guide_two()
