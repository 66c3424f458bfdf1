#!/usr/bin/env python3
# Draws the top number game's pictures: the three looks of the digits, the board, the pointers,
# the backdrop and the two guide pictures. Run from anywhere; writes into the game's content folder.
# The rounded look writes its digits in the house face, converted to outlines.
import os
import re

from glyphs import glyph_paths, to_path

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
OUT = os.path.join(ROOT, 'content', 'games', 'g2_top_number')
FONT = '/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf'

INK = '#1E1446'
CARD_W, CARD_H = 172, 232
GLYPHS = glyph_paths(FONT, '0123456789-')

SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}</svg>\n'


def write(rel, w, h, body):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(SVG.format(w=w, h=h, body=body))


def grad(gid, top, bottom, mid=None):
    stops = f'<stop offset="0" stop-color="{top}"/>'
    if mid:
        stops += f'<stop offset="0.55" stop-color="{mid}"/>'
    stops += f'<stop offset="1" stop-color="{bottom}"/>'
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{stops}</linearGradient>'


def text_path(s, height, cx, baseline):
    """Outlined house-face text, `height` the digit height, centred on cx."""
    scale = height / 782.0
    width = sum(GLYPHS[c]['adv'] for c in s) * scale
    x = cx - width / 2
    d = ''
    for c in s:
        g = GLYPHS[c]
        d += to_path(g, scale, x, baseline)
        x += g['adv'] * scale
    return d


def glyph_centered(ch, height, cx, cy):
    g = GLYPHS[ch]
    scale = height / 782.0
    x0, y0, x1, y1 = g['bbox']
    ox = cx - (x0 + x1) / 2 * scale
    oy = cy + (y0 + y1) / 2 * scale
    return to_path(g, scale, ox, oy)


# ---- the card faces --------------------------------------------------------------------------

def card_frame(p, face, light, shade, face_top=None):
    """A raised rounded card: ink outline, shade band at the bottom, gradient face, highlight."""
    return (f'<defs>{grad(p + "f", light, face)}</defs>'
            f'<rect x="3" y="3" width="{CARD_W - 6}" height="{CARD_H - 6}" rx="30" fill="{shade}" '
            f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
            f'<rect x="6" y="6" width="{CARD_W - 12}" height="{CARD_H - 22}" rx="27" fill="url(#{p}f)"/>'
            f'<rect x="30" y="13" width="{CARD_W - 60}" height="9" rx="4.5" fill="#FFFFFF" fill-opacity=".4"/>')


def rounded_digit(d, p='r'):
    """Look 1: a cream card with a big rounded violet digit."""
    face_cy = 6 + (CARD_H - 22) / 2
    path = glyph_centered(str(d), 150, CARD_W / 2, face_cy + 1)
    body = card_frame(p, '#FFF6E5', '#FFFFFF', '#EFDDBE')
    body += f'<defs>{grad(p + "d", "#A38DF0", "#5B3CC4")}</defs>'
    body += f'<path d="{path}" transform="translate(0,6)" fill="{INK}" fill-opacity=".25"/>'
    body += f'<path d="{path}" fill="{INK}" stroke="{INK}" stroke-width="12" stroke-linejoin="round"/>'
    body += f'<path d="{path}" fill="url(#{p}d)"/>'
    return body


SEGMENTS = {0: 'abcdef', 1: 'bc', 2: 'abged', 3: 'abgcd', 4: 'fgbc', 5: 'afgcd', 6: 'afgedc', 7: 'abc',
            8: 'abcdefg', 9: 'abcdfg'}


def segment_shapes(cx, cy, w=94, h=150, t=20, gap=3.5):
    L, R, T, M, B = cx - w / 2, cx + w / 2, cy - h / 2, cy, cy + h / 2
    ht = t / 2

    def horiz(y):
        return [(L + gap, y), (L + gap + ht, y - ht), (R - gap - ht, y - ht), (R - gap, y),
                (R - gap - ht, y + ht), (L + gap + ht, y + ht)]

    def vert(x, y1, y2):
        return [(x, y1 + gap), (x + ht, y1 + gap + ht), (x + ht, y2 - gap - ht), (x, y2 - gap),
                (x - ht, y2 - gap - ht), (x - ht, y1 + gap + ht)]

    return {'a': horiz(T), 'g': horiz(M), 'd': horiz(B), 'f': vert(L, T, M), 'b': vert(R, T, M),
            'e': vert(L, M, B), 'c': vert(R, M, B)}


def pts(poly):
    return ' '.join(f'{x:.1f},{y:.1f}' for x, y in poly)


def segment_digit(d, p='s'):
    """Look 2: a violet-framed screen with a glowing seven-segment digit."""
    body = card_frame(p, '#7E62E0', '#A38DF0', '#5B3CC4')
    body += f'<defs>{grad(p + "scr", "#120B33", "#2A1E5C")}{grad(p + "seg", "#FFFFFF", "#35D6E8", "#95EEF7")}</defs>'
    body += (f'<rect x="19" y="20" width="{CARD_W - 38}" height="{CARD_H - 52}" rx="18" fill="url(#{p}scr)" '
             f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>')
    cy = 20 + (CARD_H - 52) / 2
    shapes = segment_shapes(CARD_W / 2, cy)
    lit = SEGMENTS[d]
    g = f'<g transform="translate({CARD_W / 2},{cy}) skewX(-7) translate({-CARD_W / 2},{-cy})" stroke-linejoin="round">'
    for name, poly in shapes.items():
        if name not in lit:
            g += f'<polygon points="{pts(poly)}" fill="#FFFFFF" fill-opacity=".08"/>'
    for name, poly in shapes.items():
        if name in lit:
            g += f'<polygon points="{pts(poly)}" fill="#35D6E8" fill-opacity=".35" stroke="#35D6E8" stroke-opacity=".35" stroke-width="9"/>'
    for name, poly in shapes.items():
        if name in lit:
            g += f'<polygon points="{pts(poly)}" fill="url(#{p}seg)" stroke="#95EEF7" stroke-width="1.5"/>'
    g += '</g>'
    body += g
    body += f'<rect x="30" y="27" width="{CARD_W - 60}" height="6" rx="3" fill="#FFFFFF" fill-opacity=".12"/>'
    return body


DOTS = {
    0: ['01110', '10001', '10011', '10101', '11001', '10001', '01110'],
    1: ['00100', '01100', '00100', '00100', '00100', '00100', '01110'],
    2: ['01110', '10001', '00001', '00010', '00100', '01000', '11111'],
    3: ['11111', '00010', '00100', '00010', '00001', '10001', '01110'],
    4: ['00010', '00110', '01010', '10010', '11111', '00010', '00010'],
    5: ['11111', '10000', '11110', '00001', '00001', '10001', '01110'],
    6: ['00110', '01000', '10000', '11110', '10001', '10001', '01110'],
    7: ['11111', '00001', '00010', '00100', '01000', '01000', '01000'],
    8: ['01110', '10001', '10001', '01110', '10001', '10001', '01110'],
    9: ['01110', '10001', '10001', '01111', '00001', '00010', '01100'],
}


def dot_digit(d, p='m'):
    """Look 3: a red marquee board with the digit in light bulbs."""
    body = card_frame(p, '#FF5A5F', '#FF9094', '#D23A48')
    body += (f'<defs><radialGradient id="{p}bulb" cx="0.4" cy="0.35" r="0.65"><stop offset="0" stop-color="#FFFFFF"/>'
             f'<stop offset="0.35" stop-color="#FFF1A0"/><stop offset="1" stop-color="#FFC93C"/></radialGradient></defs>')
    body += (f'<rect x="19" y="20" width="{CARD_W - 38}" height="{CARD_H - 52}" rx="18" fill="#2A1E5C" '
             f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>')
    cx0, cy0, pitch_x, pitch_y, r = CARD_W / 2 - 2 * 25, 20 + (CARD_H - 52) / 2 - 3 * 24.5, 25, 24.5, 10.5
    off, glow, lit = '', '', ''
    for row, line in enumerate(DOTS[d]):
        for col, on in enumerate(line):
            x, y = cx0 + col * pitch_x, cy0 + row * pitch_y
            if on == '1':
                glow += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r + 4}" fill="#FFC93C" fill-opacity=".28"/>'
                lit += (f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="url(#{p}bulb)" stroke="#E0990F" stroke-width="2"/>')
            else:
                off += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r - 1.5}" fill="#1E1446" stroke="#4A3A8C" stroke-width="2"/>'
    return body + off + glow + lit


LOOKS = [('nums1', 'round', rounded_digit), ('nums2', 'segment', segment_digit), ('nums3', 'bulbs', dot_digit)]


# ---- the board, pointers and backdrop ------------------------------------------------------------

BOARD_W, BOARD_H = 600, 300
SLOT_X = [BOARD_W / 2 - 190, BOARD_W / 2, BOARD_W / 2 + 190]


def crown(cx, cy, s=1.0, p='c'):
    pts_ = [(-46, 22), (-52, -22), (-24, 0), (0, -34), (24, 0), (52, -22), (46, 22)]
    poly = ' '.join(f'{cx + x * s:.1f},{cy + y * s:.1f}' for x, y in pts_)
    band = f'<rect x="{cx - 48 * s:.1f}" y="{cy + 16 * s:.1f}" width="{96 * s:.1f}" height="{18 * s:.1f}" rx="{8 * s:.1f}"'
    return (f'<defs>{grad(p + "g", "#FFE48F", "#FFC93C")}</defs>'
            f'<polygon points="{poly}" transform="translate(0,{4 * s:.1f})" fill="{INK}" fill-opacity=".45"/>'
            f'<polygon points="{poly}" fill="url(#{p}g)" stroke="{INK}" stroke-width="{5 * s:.1f}" stroke-linejoin="round"/>'
            f'{band} fill="#E0990F" stroke="{INK}" stroke-width="{5 * s:.1f}" stroke-linejoin="round"/>'
            + ''.join(f'<circle cx="{cx + x * s:.1f}" cy="{cy + y * s:.1f}" r="{6 * s:.1f}" fill="#FFFFFF" stroke="{INK}" stroke-width="{3 * s:.1f}"/>'
                      for x, y in [(-52, -22), (0, -34), (52, -22)])
            + f'<circle cx="{cx:.1f}" cy="{cy + 25 * s:.1f}" r="{5 * s:.1f}" fill="#FF5A5F" stroke="{INK}" stroke-width="{2.5 * s:.1f}"/>'
            f'<path d="M{cx - 30 * s:.1f},{cy + 6 * s:.1f} L{cx - 36 * s:.1f},{cy - 8 * s:.1f}" stroke="#FFFFFF" stroke-opacity=".6" stroke-width="{5 * s:.1f}" stroke-linecap="round"/>')


def board_body(p='b'):
    body = f'<defs>{grad(p + "f", "#A38DF0", "#7E62E0")}{grad(p + "slot", "#120B33", "#2A1E5C")}</defs>'
    body += (f'<rect x="4" y="4" width="{BOARD_W - 8}" height="{BOARD_H - 8}" rx="40" fill="#5B3CC4" '
             f'stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>')
    body += f'<rect x="7.5" y="7.5" width="{BOARD_W - 15}" height="{BOARD_H - 26}" rx="36" fill="url(#{p}f)"/>'
    body += f'<rect x="48" y="14" width="{BOARD_W - 96}" height="10" rx="5" fill="#FFFFFF" fill-opacity=".35"/>'
    for x in SLOT_X:
        body += (f'<rect x="{x - 89}" y="28" width="178" height="240" rx="30" fill="url(#{p}slot)" '
                 f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>')
        body += f'<rect x="{x - 74}" y="34" width="148" height="8" rx="4" fill="{INK}" fill-opacity=".5"/>'
    return body


def pointers_body(p='p'):
    cols = [('#FF5A5F', '#FF9094', -195), ('#3DDC84', '#86F2B6', 0), ('#3FA7FF', '#8FCDFF', 195)]
    body = ''
    for i, (face, light, dx) in enumerate(cols):
        cx = 300 + dx
        tri = f'M{cx - 30},14 Q{cx},6 {cx + 30},14 Q{cx + 34},18 {cx + 28},25 L{cx + 6},52 Q{cx},58 {cx - 6},52 L{cx - 28},25 Q{cx - 34},18 {cx - 30},14 Z'
        body += f'<defs>{grad(p + str(i), light, face)}</defs>'
        body += f'<path d="{tri}" transform="translate(0,4)" fill="{INK}" fill-opacity=".45"/>'
        body += f'<path d="{tri}" fill="url(#{p}{i})" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
        body += f'<path d="M{cx - 18},16 Q{cx},12 {cx + 18},16" fill="none" stroke="#FFFFFF" stroke-opacity=".5" stroke-width="4" stroke-linecap="round"/>'
    return body


def bg_body(p='g'):
    W, H = 720, 1400
    body = (f'<defs>{grad(p + "sky", "#2A1E5C", "#5B3CC4")}'
            f'<linearGradient id="{p}beam" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFF1A0" stop-opacity=".35"/>'
            f'<stop offset="1" stop-color="#FFF1A0" stop-opacity="0"/></linearGradient>'
            f'{grad(p + "floor", "#7E62E0", "#5B3CC4")}</defs>')
    body += f'<rect width="{W}" height="{H}" fill="url(#{p}sky)"/>'
    # Big soft digits float behind the stage: what the game is about, at a glance.
    floaters = [('7', 110, 250, 150, -12), ('2', 620, 330, 120, 10), ('9', 90, 760, 130, 8), ('4', 640, 840, 150, -8),
                ('1', 360, 180, 90, 4), ('5', 600, 1120, 110, 12), ('8', 130, 1130, 120, -10), ('3', 380, 1300, 100, 6)]
    for ch, x, y, h, rot in floaters:
        d = glyph_centered(ch, h, x, y)
        body += f'<path d="{d}" transform="rotate({rot},{x},{y})" fill="#A38DF0" fill-opacity=".16"/>'
    body += f'<path d="M120,0 L470,1000 L250,1000 Z" fill="url(#{p}beam)"/>'
    body += f'<path d="M600,0 L250,1000 L470,1000 Z" fill="url(#{p}beam)"/>'
    stars = [(60, 120, 3), (200, 70, 2), (300, 420, 2.5), (520, 140, 3), (680, 60, 2), (650, 520, 2.5), (40, 540, 2),
             (200, 980, 2.5), (520, 1000, 2), (690, 700, 3), (30, 940, 3), (410, 620, 2), (460, 80, 2.5)]
    for x, y, r in stars:
        body += f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFFFFF" fill-opacity=".7"/>'
    for x, y, s in [(250, 330, 1.0), (560, 660, 0.8), (150, 1010, 0.9)]:
        body += (f'<path d="M{x},{y - 14 * s} Q{x + 2 * s},{y - 2 * s} {x + 14 * s},{y} Q{x + 2 * s},{y + 2 * s} {x},{y + 14 * s} '
                 f'Q{x - 2 * s},{y + 2 * s} {x - 14 * s},{y} Q{x - 2 * s},{y - 2 * s} {x},{y - 14 * s} Z" fill="#FFE48F" fill-opacity=".8"/>')
    # The stage floor the board stands on.
    body += f'<path d="M0,1060 Q360,1020 720,1060 L720,1400 L0,1400 Z" fill="url(#{p}floor)" stroke="{INK}" stroke-width="6"/>'
    body += f'<path d="M40,1070 Q360,1036 680,1070" fill="none" stroke="#A38DF0" stroke-opacity=".6" stroke-width="6" stroke-linecap="round"/>'
    return body


# ---- guide pictures -------------------------------------------------------------------------------

def prefixed(svg_text, prefix):
    """The inside of an SVG file with its ids made unique for embedding."""
    inner = re.sub(r'^.*?<svg[^>]*>', '', svg_text, flags=re.S)
    inner = re.sub(r'</svg>\s*$', '', inner)
    ids = re.findall(r'id="([^"]+)"', inner)
    for i in ids:
        inner = inner.replace(f'id="{i}"', f'id="{prefix}{i}"').replace(f'url(#{i})', f'url(#{prefix}{i})')
    return inner


def place(inner, x, y, s):
    return f'<g transform="translate({x:.1f},{y:.1f}) scale({s})">{inner}</g>'


def button(colour, x, y, s, prefix, down=False):
    name = f'button_{colour}_down' if down else f'button_{colour}'
    with open(os.path.join(ROOT, 'content', 'pictures', 'ui', name + '.svg')) as f:
        return place(prefixed(f.read(), prefix), x, y, s)


def finger(x, y, angle, s=1.0):
    """A fingertip pressing down at (x, y), coming in at `angle` degrees from straight up."""
    shape = (f'<rect x="-20" y="0" width="40" height="150" rx="20" fill="#FFC68C" stroke="{INK}" stroke-width="5"/>'
             f'<rect x="-12" y="6" width="24" height="24" rx="10" fill="#FFF6E5" stroke="{INK}" stroke-width="3.5"/>'
             f'<path d="M-8,58 Q0,62 8,58" fill="none" stroke="#DD7420" stroke-width="3.5" stroke-linecap="round"/>'
             f'<path d="M-8,72 Q0,76 8,72" fill="none" stroke="#DD7420" stroke-width="3.5" stroke-linecap="round"/>')
    shadow = f'<rect x="-20" y="0" width="40" height="150" rx="20" fill="{INK}" fill-opacity=".45"/>'
    return (f'<g transform="translate({x},{y}) rotate({angle}) scale({s})"><g transform="translate(0,3)">{shadow}</g>{shape}</g>')


def burst(cx, cy, r0, r1, count=7, start=-150, end=-30):
    out = ''
    for i in range(count):
        import math
        a = math.radians(start + (end - start) * i / (count - 1))
        x0, y0 = cx + r0 * math.cos(a), cy + r0 * math.sin(a)
        x1, y1 = cx + r1 * math.cos(a), cy + r1 * math.sin(a)
        line = f'M{x0:.1f},{y0:.1f} L{x1:.1f},{y1:.1f}'
        out += (f'<path d="{line}" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>'
                f'<path d="{line}" stroke="#FFFFFF" stroke-width="4.5" stroke-linecap="round"/>')
    return out


def card(look, d, x, y, s, prefix):
    return place(look(d, prefix), x, y, s)


def label(text, cx, baseline, h, fill='#FFFFFF'):
    d = text_path(text, h, cx, baseline)
    return (f'<path d="{d}" transform="translate(0,3)" fill="{INK}" fill-opacity=".45"/>'
            f'<path d="{d}" fill="{INK}" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="{fill}"/>')


def guide_backdrop():
    return place(bg_body('gb'), -154, -360, 0.75)


def guide_one():
    """The largest digit sits over the middle: press the middle button."""
    W, H = 412, 272
    body = '<defs><clipPath id="frame"><rect width="412" height="272"/></clipPath></defs><g clip-path="url(#frame)">'
    body += guide_backdrop()
    s = 0.5
    top = 44
    body += place(board_body('gbd'), W / 2 - BOARD_W * s / 2, top, s)
    xs = [W / 2 + (sx - BOARD_W / 2) * s for sx in SLOT_X]
    for i, (x, d) in enumerate(zip(xs, [3, 8, 5])):
        body += card(rounded_digit, d, x - CARD_W * s / 2, top + (BOARD_H / 2) * s - CARD_H * s / 2, s, f'gc{i}')
    body += crown(xs[1], 34, 0.62, 'gcr')
    bs = 0.44
    for i, (colour, dx) in enumerate([('red', -101), ('green', 0), ('blue', 101)]):
        body += button(colour, W / 2 + dx - 90 * bs, 194, bs, f'gbt{i}', down=(i == 1))
    body += burst(W / 2, 234, 48, 62)
    body += finger(W / 2 + 6, 228, -26, 0.9)
    body += '</g>'
    write('guide/g2_1.svg', W, H, body)


def guide_two():
    """The digits change their look after rounds 7 and 14."""
    W, H = 412, 272
    body = '<defs><clipPath id="frame"><rect width="412" height="272"/></clipPath></defs><g clip-path="url(#frame)">'
    body += guide_backdrop()
    s = 0.56
    spans = ['1-7', '8-14', '15-20']
    for i, (look, x) in enumerate(zip([rounded_digit, segment_digit, dot_digit], [72, 206, 340])):
        body += card(look, 9, x - CARD_W * s / 2, 56, s, f'gl{i}')
        body += label(spans[i], x, 238, 30)
    for x in [139, 273]:
        arrow = f'M{x - 14},112 L{x + 6},112 L{x + 6},102 L{x + 20},121 L{x + 6},140 L{x + 6},130 L{x - 14},130 Z'
        body += (f'<path d="{arrow}" transform="translate(0,3)" fill="{INK}" fill-opacity=".45"/>'
                 f'<path d="{arrow}" fill="#FFFFFF" stroke="{INK}" stroke-width="4.5" stroke-linejoin="round"/>')
    body += '</g>'
    write('guide/g2_2.svg', W, H, body)


def main():
    for field, name, look in LOOKS:
        for d in range(10):
            write(f'pictures/{name}_{d}.svg', CARD_W, CARD_H, look(d))
    write('pictures/board.svg', BOARD_W, BOARD_H, board_body())
    write('pictures/pointers.svg', 600, 64, pointers_body())
    write('pictures/crown.svg', 120, 96, crown(60, 50, 1.0))
    write('pictures/bg.svg', 720, 1400, bg_body())
    guide_one()
    guide_two()


if __name__ == '__main__':
    main()
