#!/usr/bin/env python3
# Draws the two-choice quiz's pictures: the backdrop, the question board and its badge, the two
# answer bubbles, and the guide pictures built from them. Run from anywhere; writes into the
# game's content folder. Words in the guide are the house face converted to outlines.
import os
import math
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
OUT = os.path.join(ROOT, 'content', 'games', 'g11_two_choice_quiz')
FONT = '/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf'
sys.path.insert(0, HERE)
from outlines import Font  # noqa: E402

INK = '#1E1446'
SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
       '{body}</svg>\n')
COLOURS = {  # face, light, shade
    'red': ('#FF5A5F', '#FF9094', '#D23A48'),
    'green': ('#3DDC84', '#86F2B6', '#1FAA62'),
    'blue': ('#3FA7FF', '#8FCDFF', '#1F78D2'),
    'gold': ('#FFC93C', '#FFE48F', '#E0990F'),
    'violet': ('#7E62E0', '#A38DF0', '#5B3CC4'),
}
_FONT = Font(FONT)


def write(rel, w, h, body):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(SVG.format(w=w, h=h, body=body))


def grad(gid, top, bottom, mid=None, y2=1):
    stops = f'<stop offset="0" stop-color="{top}"/>'
    if mid:
        stops += f'<stop offset="0.55" stop-color="{mid}"/>'
    stops += f'<stop offset="1" stop-color="{bottom}"/>'
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="{y2}">{stops}</linearGradient>'


def text_path(s, height, cx, baseline):
    """House-face outlines of s, capitals `height` tall, centred on cx."""
    scale = height / 782.0
    return _FONT.path(s, scale, cx - _FONT.width(s, scale) / 2, baseline)[0]


def words(s, height, cx, baseline, fill='#FFFFFF', stroke=INK, sw=None):
    d = text_path(s, height, cx, baseline)
    sw = sw or max(3, height * 0.16)
    return (f'<path d="{d}" transform="translate(0,{height * 0.06:.1f})" fill="{INK}" fill-opacity=".45"/>'
            f'<path d="{d}" fill="{stroke}" stroke="{stroke}" stroke-width="{sw:.1f}" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="{fill}"/>')


def embed(body, w, h, x, y, scale=1.0, prefix='e'):
    """Another picture's body placed at (x, y) and scaled; its ids renamed so they do not clash."""
    ids = set(re.findall(r'id="([^"]+)"', body))
    for i in sorted(ids, key=len, reverse=True):
        body = re.sub(r'(id="|url\(#)' + re.escape(i) + r'(["\)])', r'\g<1>' + prefix + i + r'\g<2>', body)
    return (f'<svg x="{x:.1f}" y="{y:.1f}" width="{w * scale:.1f}" height="{h * scale:.1f}" '
            f'viewBox="0 0 {w} {h}" overflow="visible">{body}</svg>')


# ---- the backdrop: a quiz show stage ---------------------------------------------------------

BG_W, BG_H = 720, 1400


def backdrop():
    b = '<defs>'
    b += grad('sky', '#2A1E5C', '#5B3CC4', '#4A31A8')
    b += grad('curtain', '#FF6FB5', '#D8468E')
    b += grad('floor', '#A38DF0', '#7E62E0', y2=0.4)
    b += grad('front', '#5B3CC4', '#2A1E5C')
    b += ('<radialGradient id="spot" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFF1A0" stop-opacity=".5"/>'
          '<stop offset="0.6" stop-color="#FFE14D" stop-opacity=".12"/><stop offset="1" stop-color="#FFE14D" stop-opacity="0"/></radialGradient>')
    b += ('<linearGradient id="beam" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF" stop-opacity=".16"/>'
          '<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>')
    b += '</defs>'
    b += f'<rect width="{BG_W}" height="{BG_H}" fill="url(#sky)"/>'
    # Two spotlight beams on the board and the bubbles.
    b += '<path d="M150,160 L250,160 L470,1000 L130,1000 Z" fill="url(#beam)"/>'
    b += '<path d="M470,160 L570,160 L590,1000 L250,1000 Z" fill="url(#beam)"/>'
    b += '<ellipse cx="360" cy="460" rx="330" ry="230" fill="url(#spot)"/>'
    # Sparkles on the back wall.
    for x, y, r in [(120, 330, 5), (600, 300, 4), (95, 620, 4), (628, 640, 5), (170, 710, 3), (560, 540, 3),
                    (205, 250, 3), (520, 245, 3)]:
        b += (f'<path d="M{x},{y - 3 * r} Q{x},{y} {x + 3 * r},{y} Q{x},{y} {x},{y + 3 * r} Q{x},{y} {x - 3 * r},{y} '
              f'Q{x},{y} {x},{y - 3 * r} Z" fill="#FFFFFF" fill-opacity=".55"/>')
    # Curtains at the sides, drawn back, with a scalloped pelmet above.
    for side in (0, 1):
        sx = -1 if side else 1
        x0 = 0 if side == 0 else BG_W
        path = (f'M{x0},120 L{x0 + sx * 150},120 Q{x0 + sx * 120},420 {x0 + sx * 96},560 '
                f'Q{x0 + sx * 140},640 {x0 + sx * 120},760 Q{x0 + sx * 70},900 {x0 + sx * 40},1010 L{x0},1010 Z')
        b += f'<path d="{path}" fill="url(#curtain)" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
        for k in range(1, 4):
            fx = x0 + sx * (25 + 26 * k)
            b += (f'<path d="M{fx},140 Q{fx - sx * 8},420 {x0 + sx * (k * 16 + 30)},{560 + 30 * k}" fill="none" '
                  f'stroke="#D8468E" stroke-width="7" stroke-linecap="round"/>')
        b += (f'<path d="M{x0 + sx * 70},140 Q{x0 + sx * 60},360 {x0 + sx * 78},520" fill="none" stroke="#FFFFFF" '
              f'stroke-opacity=".35" stroke-width="8" stroke-linecap="round"/>')
        # The tie-back.
        b += (f'<rect x="{min(x0, x0 + sx * 132) - 4}" y="548" width="136" height="26" rx="13" fill="#FFC93C" '
              f'stroke="{INK}" stroke-width="5" transform="rotate({-8 * sx},{x0 + sx * 64},561)"/>')
    pel = 'M0,70 L720,70 L720,150'
    for k in range(8):
        x1 = 720 - k * 90
        pel += f' Q{x1 - 45},200 {x1 - 90},150'
    pel += ' Z'
    b += f'<path d="{pel}" fill="#D8468E" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
    b += '<path d="M0,70 L720,70 L720,126 L0,126 Z" fill="#FF6FB5"/>'
    b += f'<path d="M0,126 L720,126" stroke="{INK}" stroke-width="5"/>'
    for k in range(8):
        b += f'<circle cx="{45 + 90 * k}" cy="98" r="9" fill="#FFE48F" stroke="{INK}" stroke-width="3"/>'
    # The stage floor under the bubbles, its front edge with footlights.
    b += (f'<path d="M-10,900 Q360,830 730,900 L730,1030 L-10,1030 Z" fill="url(#floor)" stroke="{INK}" '
          f'stroke-width="7" stroke-linejoin="round"/>')
    b += '<path d="M60,892 Q360,840 660,892" fill="none" stroke="#FFFFFF" stroke-opacity=".3" stroke-width="8" stroke-linecap="round"/>'
    b += f'<path d="M-10,990 L730,990 L730,1400 L-10,1400 Z" fill="url(#front)" stroke="{INK}" stroke-width="7"/>'
    for k in range(9):
        x = 40 + 80 * k
        b += f'<ellipse cx="{x}" cy="960" rx="22" ry="10" fill="#FFE48F" stroke="{INK}" stroke-width="4"/>'
        b += f'<ellipse cx="{x}" cy="940" rx="34" ry="26" fill="#FFE14D" fill-opacity=".18"/>'
    # Soft pools of light where each bubble bobs.
    b += '<ellipse cx="210" cy="905" rx="120" ry="20" fill="#1E1446" fill-opacity=".25"/>'
    b += '<ellipse cx="510" cy="905" rx="120" ry="20" fill="#1E1446" fill-opacity=".25"/>'
    return b


# ---- the question board ------------------------------------------------------------------------

BOARD_W, BOARD_H = 560, 300


def board():
    b = f'<defs>{grad("bf", "#A38DF0", "#7E62E0")}{grad("scr", "#FFFFFF", "#FFF6E5")}'
    b += ('<radialGradient id="bulb" cx="0.4" cy="0.35" r="0.65"><stop offset="0" stop-color="#FFFFFF"/>'
          '<stop offset="0.4" stop-color="#FFF1A0"/><stop offset="1" stop-color="#FFC93C"/></radialGradient></defs>')
    b += (f'<rect x="4" y="4" width="{BOARD_W - 8}" height="{BOARD_H - 8}" rx="48" fill="#5B3CC4" '
          f'stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>')
    b += f'<rect x="7.5" y="7.5" width="{BOARD_W - 15}" height="{BOARD_H - 27}" rx="44" fill="url(#bf)"/>'
    b += f'<rect x="60" y="13" width="{BOARD_W - 120}" height="9" rx="4.5" fill="#FFFFFF" fill-opacity=".35"/>'
    # Marquee bulbs round the frame.
    bulbs = []
    for k in range(11):
        x = 52 + k * (BOARD_W - 104) / 10
        bulbs += [(x, 20), (x, BOARD_H - 30)]
    for k in range(1, 5):
        y = 20 + k * (BOARD_H - 50) / 5
        bulbs += [(20, y), (BOARD_W - 20, y)]
    for x, y in bulbs:
        b += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="12" fill="#FFC93C" fill-opacity=".3"/>'
        b += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="7.5" fill="url(#bulb)" stroke="{INK}" stroke-width="3"/>'
    # The screen the question is written on.
    b += (f'<rect x="40" y="40" width="{BOARD_W - 80}" height="{BOARD_H - 90}" rx="30" fill="url(#scr)" '
          f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    b += f'<rect x="46" y="{BOARD_H - 66}" width="{BOARD_W - 92}" height="10" rx="5" fill="#EFDDBE"/>'
    b += f'<rect x="70" y="50" width="{BOARD_W - 140}" height="8" rx="4" fill="#FFFFFF"/>'
    return b


def badge():
    """A gold medallion with a question mark, on top of the board."""
    d = text_path('?', 56, 48, 70)
    b = f'<defs>{grad("gf", "#FFE48F", "#FFC93C")}</defs>'
    b += f'<circle cx="48" cy="50" r="42" fill="#E0990F" stroke="{INK}" stroke-width="6"/>'
    b += f'<circle cx="48" cy="46" r="37" fill="url(#gf)"/>'
    b += '<ellipse cx="36" cy="22" rx="16" ry="6" fill="#FFFFFF" fill-opacity=".45"/>'
    b += f'<path d="{d}" transform="translate(0,3)" fill="{INK}" fill-opacity=".45"/>'
    b += f'<path d="{d}" fill="{INK}" stroke="{INK}" stroke-width="9" stroke-linejoin="round"/>'
    b += f'<path d="{d}" fill="#FFFFFF"/>'
    return b


# ---- the answer bubbles -------------------------------------------------------------------------

BUB_W, BUB_H = 250, 230


def bubble_shape(dx=0, dy=0, bottom=176):
    L, T, R, B, r = 12 + dx, 22 + dy, 230 + dx, bottom + dy, 46
    cx = (L + R) / 2
    return (f'M{L + r},{T} L{R - r},{T} Q{R},{T} {R},{T + r} L{R},{B - r} Q{R},{B} {R - r},{B} '
            f'L{cx + 24},{B} L{cx + 2},{B + 40} L{cx - 22},{B} L{L + r},{B} Q{L},{B} {L},{B - r} '
            f'L{L},{T + r} Q{L},{T} {L + r},{T} Z')


def tick(cx, cy, s, colour):
    d = f'M{cx - 11 * s},{cy + 1 * s} L{cx - 3 * s},{cy + 9 * s} L{cx + 12 * s},{cy - 9 * s}'
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{12 * s}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{6 * s}" stroke-linecap="round" stroke-linejoin="round"/>')


def cross(cx, cy, s, colour):
    d = f'M{cx - 9 * s},{cy - 9 * s} L{cx + 9 * s},{cy + 9 * s} M{cx + 9 * s},{cy - 9 * s} L{cx - 9 * s},{cy + 9 * s}'
    return (f'<path d="{d}" stroke="{INK}" stroke-width="{12 * s}" stroke-linecap="round"/>'
            f'<path d="{d}" stroke="{colour}" stroke-width="{6 * s}" stroke-linecap="round"/>')


def bubble(colour, mark):
    face, light, shade = COLOURS[colour]
    b = f'<defs>{grad("f", light, face, y2=0.7)}<clipPath id="c"><path d="{bubble_shape()}"/></clipPath></defs>'
    b += f'<path d="{bubble_shape(0, 5)}" fill="{INK}" fill-opacity=".35"/>'
    b += f'<path d="{bubble_shape()}" fill="{shade}" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
    b += f'<path d="{bubble_shape(0, 0, 164)}" fill="url(#f)" clip-path="url(#c)"/>'
    b += '<rect x="60" y="32" width="110" height="12" rx="6" fill="#FFFFFF" fill-opacity=".45"/>'
    b += '<circle cx="40" cy="52" r="7" fill="#FFFFFF" fill-opacity=".45"/>'
    # The badge that says which answer this is, whatever its word.
    b += f'<circle cx="214" cy="34" r="28" fill="#FFFFFF" stroke="{INK}" stroke-width="5"/>'
    b += f'<path d="M196,26 Q204,12 218,10" fill="none" stroke="#EFDDBE" stroke-width="5" stroke-linecap="round"/>'
    b += (tick if mark == 'tick' else cross)(214, 35, 1.15, face)
    return b


# ---- the guide pictures -------------------------------------------------------------------------

GUIDE_W, GUIDE_H = 412, 272


def button_face(colour, cx, cy, r, pressed=False):
    face, light, shade = COLOURS[colour]
    top = cy - r + (r * 0.12 if pressed else 0)
    return (f'<ellipse cx="{cx}" cy="{cy + 4}" rx="{r}" ry="{r * 0.62}" fill="{shade}" stroke="{INK}" stroke-width="5"/>'
            f'<ellipse cx="{cx}" cy="{top + r * 0.52}" rx="{r - 4}" ry="{r * 0.5}" fill="{face}"/>'
            f'<ellipse cx="{cx}" cy="{top + r * 0.36}" rx="{r * 0.55}" ry="{r * 0.16}" fill="{light}"/>')


def tap(cx, cy):
    """A burst of lines round the button the finger presses."""
    b = ''
    for ang in range(0, 360, 45):
        a = math.radians(ang)
        x1, y1 = cx + 32 * math.cos(a), cy + 22 * math.sin(a)
        x2, y2 = cx + 46 * math.cos(a), cy + 32 * math.sin(a)
        b += f'<path d="M{x1:.1f},{y1:.1f} L{x2:.1f},{y2:.1f}" stroke="#FFE14D" stroke-width="5" stroke-linecap="round"/>'
    return b


def finger(cx, cy):
    """A pointing hand, fingertip at (cx, cy)."""
    return (f'<g transform="translate({cx},{cy}) rotate(-18)">'
            f'<path d="M-9,2 L-9,-36 Q-9,-46 0,-46 Q9,-46 9,-36 L9,-14 Q22,-18 26,-8 Q36,-12 38,0 Q48,0 46,14 '
            f'L44,34 Q40,52 22,54 L2,54 Q-14,52 -20,38 L-30,14 Q-34,4 -24,0 Q-16,-2 -9,8 Z" '
            f'transform="translate(0,46) scale(0.9)" fill="#FFC68C" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="M-3,14 L-3,-2" transform="translate(0,46) scale(0.9)" stroke="#FFFFFF" stroke-opacity=".6" stroke-width="5" stroke-linecap="round"/>'
            f'</g>')


def swap_sign(cx, cy, r=24):
    """Two arrows chasing round a white disc: the bubbles changed places."""
    b = f'<circle cx="{cx}" cy="{cy + 3}" r="{r}" fill="{INK}" fill-opacity=".45"/>'
    b += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#FFFFFF" stroke="{INK}" stroke-width="5"/>'
    a = r * 0.55
    for sgn in (1, -1):
        d = f'M{cx - sgn * a},{cy - sgn * 3} Q{cx - sgn * a},{cy - sgn * a} {cx},{cy - sgn * a} L{cx + sgn * a * 0.5},{cy - sgn * a}'
        head = (f'M{cx + sgn * a * 0.3},{cy - sgn * a - 7} L{cx + sgn * a * 0.95},{cy - sgn * a} '
                f'L{cx + sgn * a * 0.3},{cy - sgn * a + 7} Z')
        colour = '#3DDC84' if sgn == 1 else '#FF5A5F'
        b += f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="5" stroke-linecap="round"/>'
        b += f'<path d="{head}" fill="{colour}" stroke="{colour}" stroke-width="2" stroke-linejoin="round"/>'
    return b


def stopwatch(cx, cy, r):
    face, light, shade = COLOURS['gold']
    b = f'<rect x="{cx - 9}" y="{cy - r - 20}" width="18" height="16" rx="5" fill="{shade}" stroke="{INK}" stroke-width="4"/>'
    b += f'<rect x="{cx - 18}" y="{cy - r - 30}" width="36" height="14" rx="7" fill="{face}" stroke="{INK}" stroke-width="4"/>'
    b += (f'<rect x="{cx + r * 0.62}" y="{cy - r * 0.95}" width="16" height="12" rx="5" fill="{face}" stroke="{INK}" '
          f'stroke-width="4" transform="rotate(45,{cx + r * 0.62 + 8},{cy - r * 0.95 + 6})"/>')
    b += f'<circle cx="{cx}" cy="{cy + 5}" r="{r}" fill="{shade}" stroke="{INK}" stroke-width="6"/>'
    b += f'<circle cx="{cx}" cy="{cy}" r="{r - 3}" fill="{face}"/>'
    b += f'<circle cx="{cx}" cy="{cy}" r="{r - 14}" fill="#FFF6E5" stroke="{INK}" stroke-width="4"/>'
    # The time left, a wedge, as the bonus it earns.
    rr = r - 20
    b += (f'<path d="M{cx},{cy} L{cx},{cy - rr} A{rr},{rr} 0 0 1 {cx + rr * math.sin(math.radians(130)):.1f},'
          f'{cy - rr * math.cos(math.radians(130)):.1f} Z" fill="#86F2B6"/>')
    for k in range(12):
        a = math.radians(k * 30)
        x1, y1 = cx + (r - 18) * math.sin(a), cy - (r - 18) * math.cos(a)
        x2, y2 = cx + (r - 24) * math.sin(a), cy - (r - 24) * math.cos(a)
        b += f'<path d="M{x1:.1f},{y1:.1f} L{x2:.1f},{y2:.1f}" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
    b += f'<path d="M{cx},{cy} L{cx},{cy - rr + 4}" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>'
    b += f'<circle cx="{cx}" cy="{cy}" r="6" fill="{INK}"/>'
    b += f'<ellipse cx="{cx - r * 0.45}" cy="{cy - r * 0.62}" rx="{r * 0.22}" ry="{r * 0.1}" fill="#FFFFFF" fill-opacity=".5" transform="rotate(-35,{cx - r * 0.45},{cy - r * 0.62})"/>'
    return b


def guide_points():
    """Points come at the end: every right answer, and the time left."""
    bg = embed(backdrop(), BG_W, BG_H, 206 - BG_W * 0.3, 226 - 990 * 0.6, 0.6, 'pbg')
    b = f'<defs><clipPath id="pframe"><rect width="{GUIDE_W}" height="{GUIDE_H}"/></clipPath></defs>'
    b += f'<g clip-path="url(#pframe)">{bg}'
    b += embed(bubble('green', 'tick'), BUB_W, BUB_H, 112 - 0.6 * BUB_W / 2, 40, 0.6, 'pb')
    b += words('YES', 34, 112 - 3, 40 + 0.6 * 112, sw=6)
    b += words('+25', 40, 112, 218, fill='#FFE14D', sw=8)
    b += stopwatch(300, 122, 70)
    b += words('+', 54, 300, 250, fill='#FFE14D', sw=9)
    b += '</g>'
    return b


def guide_scene(question, left, right, press, arrows=False, prefix='g'):
    """The stage as the player sees it: the board with a question, the bubbles over their buttons,
    and a finger on the button to press. left/right: (colour, mark, word)."""
    bg = embed(backdrop(), BG_W, BG_H, 206 - BG_W * 0.3, 226 - 990 * 0.6, 0.6, prefix + 'bg')
    b = f'<defs><clipPath id="{prefix}frame"><rect width="{GUIDE_W}" height="{GUIDE_H}" rx="0"/></clipPath></defs>'
    b += f'<g clip-path="url(#{prefix}frame)">{bg}'
    b += embed(board(), BOARD_W, BOARD_H, 206 - 0.46 * BOARD_W / 2, 4, 0.46, prefix + 'bd')
    b += words(question, 21, 206, 4 + 0.46 * 145 + 8, fill=INK, stroke=INK, sw=1)
    sides = [(left, 206 - 78), (right, 206 + 78)]
    for k, ((colour, mark, word), x) in enumerate(sides):
        b += embed(bubble(colour, mark), BUB_W, BUB_H, x - 0.42 * BUB_W / 2, 138, 0.42, f'{prefix}b{k}')
        b += words(word, 24, x - 2, 138 + 0.42 * 112, sw=5)
    if arrows:
        b += swap_sign(206, 186)
    for k, x in enumerate([206 - 78, 206 + 78]):
        colour = 'red' if k == 0 else 'green'
        b += button_face(colour, x, 250, 24, pressed=(k == press))
    px = 206 - 78 if press == 0 else 206 + 78
    b += tap(px, 246)
    b += finger(px + 8, 244)
    b += '</g>'
    return b


NO = ('red', 'cross', 'NO')
YES = ('green', 'tick', 'YES')


def main():
    write('pictures/bg.svg', BG_W, BG_H, backdrop())
    write('pictures/board.svg', BOARD_W, BOARD_H, board())
    write('pictures/badge.svg', 96, 96, badge())
    write('pictures/bubble_no.svg', BUB_W, BUB_H, bubble('red', 'cross'))
    write('pictures/bubble_yes.svg', BUB_W, BUB_H, bubble('green', 'tick'))
    # Press the side the right answer stands on ...
    write('guide/g11_1.svg', GUIDE_W, GUIDE_H, guide_scene('Is fire hot?', NO, YES, press=1, prefix='a'))
    # ... also once the bubbles have changed places.
    write('guide/g11_2.svg', GUIDE_W, GUIDE_H, guide_scene('Is fire hot?', YES, NO, press=0, arrows=True, prefix='c'))
    # Points at the end: each right answer, and the time left.
    write('guide/g11_3.svg', GUIDE_W, GUIDE_H, guide_points())


if __name__ == '__main__':
    main()
