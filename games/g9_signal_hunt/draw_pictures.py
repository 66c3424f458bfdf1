#!/usr/bin/env python3
# Draws the signal hunt's pictures (the evening sky, five blocks of street, the hunter, the arrows,
# the four signal badges, the burst, the status pill, the street's end barrier and its place
# stones), its two guide pictures, and writes its template, whose fifteen place stones sit where
# the game's steps take the street. Run from anywhere; writes into the game's content folder.
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
OUT = os.path.join(ROOT, 'content', 'games', 'g9_signal_hunt')

INK = '#1E1446'
C = {
    'violet': ('#7E62E0', '#A38DF0', '#5B3CC4'),
    'red': ('#FF5A5F', '#FF9094', '#D23A48'),
    'green': ('#3DDC84', '#86F2B6', '#1FAA62'),
    'blue': ('#3FA7FF', '#8FCDFF', '#1F78D2'),
    'gold': ('#FFC93C', '#FFE48F', '#E0990F'),
    'orange': ('#FF9F43', '#FFC68C', '#DD7420'),
    'pink': ('#FF6FB5', '#FFA8D3', '#D8468E'),
    'cream': ('#FFF6E5', '#FFFFFF', '#EFDDBE'),
    'grey': ('#B4B0CC', '#D8D5E8', '#8782A8'),
    'cyan': ('#35D6E8', '#95EEF7', '#1AA3B8'),
}

# The street's geometry, shared with the game: 15 places, place 8 in the middle, the street
# scrolled by bgLimit / 7 a place.
PLACES, MIDDLE, BG_LIMIT = 15, 8, 1150.0
STEP = BG_LIMIT / 7
BLOCK_W, BLOCK_H = 600, 640
BLOCK_Y = -10          # layout y of a block's centre: it spans -330 .. 310
GROUND = 470           # block SVG y of the building line (layout -160)
FEET = -252            # layout y of the hunter's feet and the place stones


def svg(w, h, body):
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}</svg>\n'


def write(rel, w, h, body):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(svg(w, h, body))


def grad(gid, top, bottom, mid=None, at=0.55):
    stops = f'<stop offset="0" stop-color="{top}"/>'
    if mid:
        stops += f'<stop offset="{at}" stop-color="{mid}"/>'
    stops += f'<stop offset="1" stop-color="{bottom}"/>'
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{stops}</linearGradient>'


def rrect(x, y, w, h, r, fill, stroke=INK, sw=5, extra=''):
    s = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"' if stroke else ''
    return f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{r:.1f}" fill="{fill}"{s}{extra}/>\n'


def raised(p, x, y, w, h, r, colour, sw=5, band=10):
    """A raised rounded piece: light-to-face gradient, a shade band at the bottom, a highlight."""
    face, light, shade = C[colour]
    gid = f'{p}{colour}{int(x)}{int(y)}'
    out = f'<defs>{grad(gid, light, face, face, 0.45)}</defs>\n'
    out += rrect(x, y, w, h, r, shade, None)
    out += rrect(x, y, w, h - band, r, f'url(#{gid})', None)
    out += rrect(x, y, w, h, r, 'none', INK, sw)
    hw = w * 0.62
    out += rrect(x + (w - hw) / 2, y + min(7, h * 0.08), hw, max(4, min(9, h * 0.07)), 4, '#FFFFFF', None,
                 extra=' fill-opacity=".38"')
    return out


# ---- the evening sky --------------------------------------------------------------------------

def sky():
    w, h = 720, 1400
    b = f'<defs>{grad("sky", "#2A1E5C", "#A38DF0", "#5B3CC4", 0.42)}</defs>\n'
    b += f'<rect width="{w}" height="{h}" fill="url(#sky)"/>\n'
    b += '<circle cx="560" cy="250" r="120" fill="#FFE48F" fill-opacity=".10"/>\n'
    b += (f'<path d="M585,205 A52,52 0 1 0 600,300 A42,42 0 1 1 585,205 Z" fill="#FFE48F" stroke="{INK}" '
          'stroke-width="5" stroke-linejoin="round"/>\n')
    stars = [(80, 180, 4), (170, 120, 3), (260, 210, 5), (360, 140, 3), (440, 90, 4), (120, 300, 3),
             (300, 330, 3), (660, 130, 3), (680, 360, 4), (40, 420, 3), (220, 430, 4), (470, 300, 3)]
    for x, y, r in stars:
        b += (f'<path d="M{x},{y - r * 2} Q{x},{y} {x + r * 2},{y} Q{x},{y} {x},{y + r * 2} Q{x},{y} {x - r * 2},{y} '
              f'Q{x},{y} {x},{y - r * 2} Z" fill="#FFF6E5" fill-opacity=".8"/>\n')
    # Clouds drifting over the far town.
    for cx, cy, s in [(150, 520, 1.0), (520, 470, 0.8)]:
        b += (f'<g transform="translate({cx},{cy}) scale({s})" fill="#A38DF0" fill-opacity=".55">'
              '<ellipse cx="0" cy="0" rx="90" ry="26"/><ellipse cx="-30" cy="-20" rx="40" ry="30"/>'
              '<ellipse cx="26" cy="-26" rx="46" ry="36"/></g>\n')
    # The far town, and a mast whose beacon says what this street is about.
    far = [(0, 640, 90), (80, 600, 70), (140, 660, 110), (240, 560, 60), (290, 620, 100), (380, 590, 80),
           (450, 650, 90), (530, 600, 70), (590, 630, 130)]
    for x, top, fw in far:
        b += rrect(x, top, fw, 900 - top, 10, '#5B3CC4', None)
        for wy in range(top + 24, 760, 44):
            for wx in range(x + 16, x + fw - 20, 30):
                if (wx * 7 + wy * 3) % 5 < 2:
                    b += rrect(wx, wy, 12, 16, 3, '#FFE48F', None, extra=' fill-opacity=".55"')
    b += f'<path d="M330,560 L346,440 L362,560" fill="none" stroke="#5B3CC4" stroke-width="8" stroke-linejoin="round"/>\n'
    b += '<circle cx="346" cy="436" r="9" fill="#FF9094"/>\n'
    for r in (22, 36):
        b += (f'<path d="M{346 - r * 0.7:.1f},{436 - r * 0.7:.1f} A{r},{r} 0 0 1 {346 + r * 0.7:.1f},{436 - r * 0.7:.1f}" '
              'fill="none" stroke="#FFA8D3" stroke-opacity=".7" stroke-width="5" stroke-linecap="round"/>\n')
    b += rrect(0, 880, w, h - 880, 0, '#5B3CC4', None)
    write('pictures/bg.svg', w, h, b)


# ---- the street -------------------------------------------------------------------------------

def window(x, y, w, h, lit, kind='square'):
    fill = '#FFE48F' if lit else '#8FCDFF'
    r = w / 2 if kind == 'round' else 7
    out = rrect(x, y, w, h, r, fill, INK, 4)
    if kind != 'round':
        out += f'<path d="M{x + w / 2:.1f},{y + 3:.1f} L{x + w / 2:.1f},{y + h - 3:.1f}" stroke="{INK}" stroke-width="3"/>\n'
    out += rrect(x + 5, y + 5, w * 0.3, 5, 2.5, '#FFFFFF', None, extra=' fill-opacity=".5"')
    return out


def awning(x, y, w, colour, scallops=6):
    face, light, shade = C[colour]
    sw = w / scallops
    d = f'M{x},{y} L{x + w},{y} L{x + w},{y + 26}'
    for i in range(scallops, 0, -1):
        d += f' Q{x + (i - 0.5) * sw:.1f},{y + 46} {x + (i - 1) * sw:.1f},{y + 26}'
    d += ' Z'
    out = f'<path d="{d}" fill="{face}"/>\n'
    for i in range(0, scallops, 2):
        sx = x + i * sw
        out += (f'<path d="M{sx:.1f},{y} L{sx + sw:.1f},{y} L{sx + sw:.1f},{y + 26} Q{sx + sw / 2:.1f},{y + 46} '
                f'{sx:.1f},{y + 26} Z" fill="#FFF6E5"/>\n')
    out += f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
    out += rrect(x - 6, y - 10, w + 12, 16, 8, shade, INK, 5)
    return out


def door(x, w, h, colour):
    face, light, shade = C[colour]
    out = rrect(x, GROUND - h, w, h + 4, w / 2.6, shade, INK, 5)
    out += rrect(x + 8, GROUND - h + 10, w - 16, h - 18, w / 3.4, face, None)
    out += f'<circle cx="{x + w - 14:.1f}" cy="{GROUND - h / 2:.1f}" r="4" fill="#FFE48F" stroke="{INK}" stroke-width="2.5"/>\n'
    return out


def building(p, x, w, top, colour, roof='flat', rows=3, cols=2, lit=(), kind='square', shop=None):
    """One house of the street from the building line up to `top`."""
    out = raised(p, x, top, w, GROUND - top + 6, 14, colour, sw=6, band=12)
    face, light, shade = C[colour]
    if roof == 'gable':
        out += (f'<path d="M{x - 12},{top + 8} L{x + w / 2},{top - 70} L{x + w + 12},{top + 8} Z" fill="{shade}" '
                f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>\n')
        out += window(x + w / 2 - 16, top - 40, 32, 32, True, 'round')
    elif roof == 'dome':
        out += (f'<path d="M{x + 14},{top + 6} Q{x + w / 2},{top - 80} {x + w - 14},{top + 6} Z" fill="{shade}" '
                f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>\n')
    else:
        out += rrect(x - 10, top - 14, w + 20, 24, 10, shade, INK, 6)
    ww, wh = 46, 56
    upper_bottom = GROUND - 150
    gap_y = wh + 18
    for r in range(rows):
        for c in range(cols):
            cx = x + (c + 0.5) * w / cols
            wy = top + 26 + r * gap_y
            if wy + wh > upper_bottom:
                continue
            out += window(cx - ww / 2, wy, ww, wh, (r, c) in lit, kind)
    if shop:
        aw_colour, door_colour = shop
        out += awning(x + 14, GROUND - 140, w - 28, aw_colour)
        out += door(x + w * 0.58, 60, 96, door_colour)
        out += rrect(x + 24, GROUND - 92, w * 0.58 - 40, 60, 9, '#FFE48F', INK, 5)
        out += rrect(x + 30, GROUND - 86, (w * 0.58 - 40) * 0.3, 6, 3, '#FFFFFF', None, extra=' fill-opacity=".6"')
    else:
        out += door(x + w / 2 - 30, 60, 100, 'violet')
    return out


def tree(x, h=150):
    out = rrect(x - 9, GROUND - h * 0.45, 18, h * 0.45 + 6, 8, '#DD7420', INK, 5)
    out += f'<circle cx="{x}" cy="{GROUND - h * 0.62:.1f}" r="{h * 0.3:.1f}" fill="#1FAA62" stroke="{INK}" stroke-width="5"/>\n'
    out += f'<circle cx="{x - h * 0.16:.1f}" cy="{GROUND - h * 0.74:.1f}" r="{h * 0.22:.1f}" fill="#3DDC84" stroke="{INK}" stroke-width="5"/>\n'
    out += f'<circle cx="{x + h * 0.14:.1f}" cy="{GROUND - h * 0.8:.1f}" r="{h * 0.2:.1f}" fill="#3DDC84" stroke="{INK}" stroke-width="5"/>\n'
    out += f'<ellipse cx="{x - h * 0.2:.1f}" cy="{GROUND - h * 0.86:.1f}" rx="{h * 0.07:.1f}" ry="{h * 0.04:.1f}" fill="#FFFFFF" fill-opacity=".45"/>\n'
    return out


def bench(x):
    out = ''.join(rrect(x + lx, GROUND - 30, 8, 32, 3, '#5B3CC4', INK, 3.5) for lx in (10, 52))
    out += rrect(x, GROUND - 60, 70, 14, 7, '#DD7420', INK, 4)
    out += rrect(x - 4, GROUND - 36, 78, 12, 6, '#FF9F43', INK, 4)
    return out


def lamp(x):
    out = rrect(x - 6, GROUND - 210, 12, 214, 6, '#5B3CC4', INK, 4)
    out += f'<circle cx="{x}" cy="{GROUND - 222}" r="18" fill="#FFE48F" stroke="{INK}" stroke-width="5"/>\n'
    out += f'<circle cx="{x}" cy="{GROUND - 222}" r="34" fill="#FFE48F" fill-opacity=".18"/>\n'
    out += rrect(x - 16, GROUND - 246, 32, 12, 6, '#7E62E0', INK, 4)
    return out


def pavement(p):
    face, light, shade = C['grey']
    out = f'<defs>{grad(p + "pave", light, face)}</defs>\n'
    out += f'<rect x="0" y="{GROUND}" width="{BLOCK_W}" height="{BLOCK_H - GROUND}" fill="url(#{p}pave)"/>\n'
    for x in range(0, BLOCK_W, 75):
        out += f'<path d="M{x},{GROUND + 4} L{x - 16},{600}" stroke="{shade}" stroke-width="3" stroke-opacity=".6"/>\n'
    out += f'<path d="M0,{GROUND + 62} L{BLOCK_W},{GROUND + 62}" stroke="{shade}" stroke-width="3" stroke-opacity=".5"/>\n'
    out += f'<rect x="0" y="600" width="{BLOCK_W}" height="16" fill="{shade}"/>\n'
    out += f'<path d="M0,600 L{BLOCK_W},600" stroke="{INK}" stroke-width="5"/>\n'
    out += f'<path d="M0,616 L{BLOCK_W},616" stroke="{INK}" stroke-width="5"/>\n'
    out += f'<rect x="0" y="618" width="{BLOCK_W}" height="22" fill="#5B3CC4"/>\n'
    out += f'<path d="M0,{GROUND} L{BLOCK_W},{GROUND}" stroke="{INK}" stroke-width="6"/>\n'
    return out


BLOCKS = [
    # a park at the left end
    lambda p: (tree(70, 170) + tree(200, 140) + building(p, 300, 250, 200, 'green', 'gable', 2, 2, {(0, 1)})
               + bench(110)
               + lamp(570)),
    # a cafe and a tall block
    lambda p: (building(p, 20, 260, 170, 'orange', 'flat', 3, 2, {(0, 0), (1, 1)}, shop=('red', 'orange'))
               + building(p, 310, 250, 110, 'blue', 'flat', 4, 3, {(0, 2), (2, 0), (3, 1)}) + lamp(295)),
    # the middle of the street: bakery and a house with a gable
    lambda p: (building(p, 30, 250, 190, 'pink', 'dome', 2, 2, {(0, 0)}, 'round', shop=('gold', 'pink'))
               + building(p, 320, 250, 150, 'violet', 'gable', 3, 2, {(1, 0), (0, 1)})),
    # a bookshop and a flat-roofed house
    lambda p: (building(p, 24, 250, 130, 'cyan', 'flat', 4, 2, {(0, 1), (2, 0)}, shop=('green', 'blue'))
               + lamp(300) + building(p, 330, 240, 200, 'gold', 'gable', 2, 2, {(1, 1)})),
    # a shop with a blue awning, then the park again at the right end
    lambda p: (building(p, 20, 260, 160, 'red', 'flat', 3, 2, {(0, 0), (2, 1)}, shop=('blue', 'violet'))
               + tree(380, 150) + tree(520, 170)
               + bench(420)),
]


def blocks():
    for i, draw in enumerate(BLOCKS):
        p = f'b{i}'
        body = draw(p) + pavement(p)
        write(f'pictures/block_{i}.svg', BLOCK_W, BLOCK_H, body)


def stone():
    w, h = 104, 34
    b = f'<ellipse cx="52" cy="17" rx="48" ry="13" fill="#B4B0CC" stroke="{INK}" stroke-width="4"/>\n'
    b += '<ellipse cx="52" cy="14" rx="36" ry="7" fill="#FFF6E5" fill-opacity=".7"/>\n'
    write('pictures/stone.svg', w, h, b)


def barrier():
    w, h = 150, 124
    b = ''
    for x in (26, 124):
        b += rrect(x - 7, 44, 14, 76, 6, '#8782A8', INK, 4)
        b += rrect(x - 18, 110, 36, 12, 6, '#5B3CC4', INK, 4)
    b += '<defs><clipPath id="bar"><rect x="6" y="24" width="138" height="40" rx="12"/></clipPath></defs>\n'
    b += rrect(6, 24, 138, 40, 12, '#FFF6E5', None)
    b += '<g clip-path="url(#bar)">' + ''.join(
        f'<path d="M{x},24 L{x + 22},24 L{x + 2},64 L{x - 20},64 Z" fill="#FF5A5F"/>' for x in range(0, 170, 44)) + '</g>\n'
    b += rrect(6, 24, 138, 40, 12, 'none', INK, 5)
    b += rrect(40, 30, 70, 6, 3, '#FFFFFF', None, extra=' fill-opacity=".5"')
    for x in (26, 124):
        b += f'<circle cx="{x}" cy="14" r="10" fill="#FFC93C" stroke="{INK}" stroke-width="4"/>\n'
    write('pictures/barrier.svg', w, h, b)


# ---- the hunter -------------------------------------------------------------------------------

def hunter_body(p):
    """The hunter facing right, feet at the bottom middle of a 150 x 210 box."""
    b = f'<defs>{grad(p + "hood", "#8FCDFF", "#3FA7FF")}{grad(p + "skin", "#FFE48F", "#FFC68C")}</defs>\n'
    # legs and shoes
    for x in (56, 84):
        b += rrect(x - 9, 150, 18, 46, 8, '#5B3CC4', INK, 4)
        b += rrect(x - 13, 190, 32, 16, 8, '#FF5A5F', INK, 4)
    # body
    b += (f'<path d="M40,160 Q36,112 52,100 L98,100 Q114,112 110,160 Z" fill="url(#{p}hood)" stroke="{INK}" '
          'stroke-width="5" stroke-linejoin="round"/>\n')
    b += f'<path d="M40,150 L110,150" stroke="#1F78D2" stroke-width="8"/>\n'
    b += (f'<path d="M40,160 Q36,112 52,100 L98,100 Q114,112 110,160 Z" fill="none" stroke="{INK}" '
          'stroke-width="5" stroke-linejoin="round"/>\n')
    b += rrect(62, 118, 26, 14, 6, '#1F78D2', None)
    # back arm
    b += f'<path d="M52,112 Q40,132 50,150" fill="none" stroke="{INK}" stroke-width="16" stroke-linecap="round"/>\n'
    b += f'<path d="M52,112 Q40,132 50,150" fill="none" stroke="#3FA7FF" stroke-width="8" stroke-linecap="round"/>\n'
    # head
    b += f'<circle cx="76" cy="62" r="40" fill="url(#{p}skin)" stroke="{INK}" stroke-width="5"/>\n'
    b += (f'<path d="M38,56 Q40,20 78,20 Q112,20 116,50 Q100,40 84,42 Q66,30 38,56 Z" fill="#5B3CC4" '
          f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n')
    b += rrect(88, 38, 36, 10, 5, '#FF5A5F', INK, 4)
    b += f'<ellipse cx="88" cy="64" rx="5" ry="7" fill="{INK}"/><circle cx="90" cy="61" r="2" fill="#FFFFFF"/>\n'
    b += f'<ellipse cx="64" cy="64" rx="5" ry="7" fill="{INK}"/><circle cx="66" cy="61" r="2" fill="#FFFFFF"/>\n'
    b += f'<path d="M70,80 Q80,88 92,80" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>\n'
    b += '<ellipse cx="100" cy="78" rx="6" ry="4" fill="#FF6FB5" fill-opacity=".5"/>\n'
    b += '<ellipse cx="54" cy="78" rx="6" ry="4" fill="#FF6FB5" fill-opacity=".5"/>\n'
    b += '<ellipse cx="62" cy="36" rx="10" ry="5" fill="#FFFFFF" fill-opacity=".35" transform="rotate(-20,62,36)"/>\n'
    # front arm holding the phone up
    b += f'<path d="M96,112 Q122,118 124,96" fill="none" stroke="{INK}" stroke-width="16" stroke-linecap="round"/>\n'
    b += f'<path d="M96,112 Q122,118 124,96" fill="none" stroke="#3FA7FF" stroke-width="8" stroke-linecap="round"/>\n'
    b += rrect(114, 66, 24, 38, 6, INK, INK, 3)
    b += rrect(118, 71, 16, 24, 3, '#35D6E8', None)
    b += f'<circle cx="124" cy="102" r="7" fill="#FFC68C" stroke="{INK}" stroke-width="3.5"/>\n'
    return b


def hunter():
    write('pictures/hunter.svg', 150, 210, hunter_body('h'))
    b = f'<ellipse cx="60" cy="14" rx="56" ry="11" fill="{INK}" fill-opacity=".28"/>\n'
    write('pictures/shadow.svg', 120, 28, b)


# ---- arrows, badges, burst, status ------------------------------------------------------------

def arrow_body(p, colour, left):
    face, light, shade = C[colour]
    d = 'M12,48 L46,14 Q52,8 56,16 L56,32 L80,32 Q86,32 86,38 L86,58 Q86,64 80,64 L56,64 L56,80 Q52,88 46,82 Z'
    t = '' if left else ' transform="translate(96,0) scale(-1,1)"'
    b = f'<defs>{grad(p + "ar", light, face)}</defs>\n'
    b += f'<g{t}>'
    b += f'<path d="{d}" fill="{INK}" fill-opacity=".45" transform="translate(0,4)"/>'
    b += f'<path d="{d}" fill="url(#{p}ar)" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
    b += f'<path d="M58,40 L80,40" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="5" stroke-linecap="round"/>'
    b += f'<path d="M24,46 L46,24" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="5" stroke-linecap="round"/>'
    b += '</g>\n'
    return b


def arrows():
    write('pictures/arrow_l.svg', 96, 96, arrow_body('l', 'red', True))
    write('pictures/arrow_r.svg', 96, 96, arrow_body('r', 'green', False))


LEVEL_COLOURS = ['red', 'orange', 'gold', 'green']


def badge_body(p, level):
    """The signal badge: a dot and three arcs, lit up to `level` (0 only the dot, 3 every arc)."""
    colour = LEVEL_COLOURS[level]
    face, light, shade = C[colour]
    b = f'<defs>{grad(p + "cr", "#FFFFFF", "#FFF6E5")}</defs>\n'
    b += f'<circle cx="110" cy="114" r="100" fill="{INK}" fill-opacity=".35"/>\n'
    b += f'<circle cx="110" cy="110" r="100" fill="{shade}" stroke="{INK}" stroke-width="6"/>\n'
    b += f'<circle cx="110" cy="106" r="84" fill="url(#{p}cr)" stroke="{INK}" stroke-width="5"/>\n'
    b += '<ellipse cx="110" cy="40" rx="44" ry="9" fill="#FFFFFF" fill-opacity=".6"/>\n'
    cx, cy = 110, 152
    for i, r in enumerate((36, 62, 88)):
        on = i < level
        col = face if on else C['grey'][1]
        a = math.radians(44)
        x0, y0 = cx - r * math.sin(a), cy - r * math.cos(a)
        x1 = cx + r * math.sin(a)
        arc = f'M{x0:.1f},{y0:.1f} A{r},{r} 0 0 1 {x1:.1f},{y0:.1f}'
        b += f'<path d="{arc}" fill="none" stroke="{INK}" stroke-width="24" stroke-linecap="round"/>\n'
        b += f'<path d="{arc}" fill="none" stroke="{col}" stroke-width="14" stroke-linecap="round"/>\n'
        if on:
            hr = r + 2
            hx0, hy0 = cx - hr * math.sin(math.radians(30)), cy - hr * math.cos(math.radians(30))
            hx1 = cx - hr * math.sin(math.radians(6))
            hy1 = cy - hr * math.cos(math.radians(6))
            b += (f'<path d="M{hx0:.1f},{hy0:.1f} A{hr},{hr} 0 0 1 {hx1:.1f},{hy1:.1f}" fill="none" stroke="#FFFFFF" '
                  'stroke-opacity=".55" stroke-width="4" stroke-linecap="round"/>\n')
    b += f'<circle cx="{cx}" cy="{cy}" r="15" fill="{face}" stroke="{INK}" stroke-width="5"/>\n'
    b += f'<circle cx="{cx - 4}" cy="{cy - 5}" r="4" fill="#FFFFFF" fill-opacity=".6"/>\n'
    if level == 3:
        for sx, sy, s in ((36, 58, 9), (186, 62, 11), (176, 168, 7)):
            b += (f'<path d="M{sx},{sy - s * 2} Q{sx},{sy} {sx + s * 2},{sy} Q{sx},{sy} {sx},{sy + s * 2} '
                  f'Q{sx},{sy} {sx - s * 2},{sy} Q{sx},{sy} {sx},{sy - s * 2} Z" fill="#FFC93C" stroke="{INK}" '
                  'stroke-width="3" stroke-linejoin="round"/>\n')
    return b


def badges():
    for level in range(4):
        write(f'pictures/signal_{level}.svg', 220, 224, badge_body(f's{level}', level))


def burst_body():
    b = ''
    n = 14
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        col = '#FFC93C' if i % 2 else '#3DDC84'
        pts = [(150, 150), (150 + 146 * math.cos(a0), 150 + 146 * math.sin(a0)),
               (150 + 146 * math.cos(a1), 150 + 146 * math.sin(a1))]
        b += (f'<path d="M{pts[0][0]},{pts[0][1]} L{pts[1][0]:.1f},{pts[1][1]:.1f} L{pts[2][0]:.1f},{pts[2][1]:.1f} Z" '
              f'fill="{col}" fill-opacity=".85"/>\n')
    b += '<circle cx="150" cy="150" r="120" fill="none" stroke="#86F2B6" stroke-width="10" stroke-opacity=".8"/>\n'
    return b


def burst():
    write('pictures/burst.svg', 300, 300, burst_body())


def status():
    write('pictures/status.svg', 360, 84, raised('st', 3, 3, 354, 76, 30, 'violet', sw=6, band=10))


# ---- guide pictures ---------------------------------------------------------------------------

def embed(body, x, y, s, flip=False):
    t = f'translate({x},{y}) scale({-s if flip else s},{s})'
    return f'<g transform="{t}">{body}</g>\n'


def button(x, y, colour, left):
    face, light, shade = C[colour]
    b = f'<circle cx="{x}" cy="{y + 4}" r="34" fill="{shade}" stroke="{INK}" stroke-width="5"/>\n'
    b += f'<circle cx="{x}" cy="{y}" r="30" fill="{face}"/>\n'
    b += f'<circle cx="{x}" cy="{y + 4}" r="34" fill="none" stroke="{INK}" stroke-width="5"/>\n'
    b += f'<ellipse cx="{x - 8}" cy="{y - 16}" rx="12" ry="6" fill="#FFFFFF" fill-opacity=".5"/>\n'
    return b


def finger(x, y):
    return (f'<g transform="translate({x},{y})"><path d="M0,0 Q-6,-4 -8,6 L-4,30 Q-14,26 -16,34 Q-10,48 6,52 '
            f'L22,52 Q30,40 28,26 L26,14 Q20,8 14,12 Q10,6 4,10 L4,2 Q2,-4 0,0 Z" fill="#FFF6E5" stroke="{INK}" '
            'stroke-width="4" stroke-linejoin="round"/></g>\n')


def frame():
    return (f'<defs><clipPath id="gframe"><rect width="412" height="272"/></clipPath></defs>'
            '<g clip-path="url(#gframe)">\n')


def guide_street(p, dx=-120, dy=-230, s=0.66):
    b = embed(open_body('pictures/bg.svg'), -60, -300, 0.8)
    b += embed(BLOCKS[2](p) + pavement(p), dx, dy, s)
    b += embed(BLOCKS[3](p + 'n') + pavement(p + 'n'), dx + BLOCK_W * s, dy, s)
    return b


def open_body(rel):
    with open(os.path.join(OUT, rel)) as f:
        text = f.read()
    return text[text.index('>') + 1:text.rindex('</svg>')]


def guides():
    # 1: the two buttons walk the hunter left and right along the street.
    b = frame() + guide_street('g1', -120, -215)
    b += embed(hunter_body('g1h'), 206 - 150 * 0.56 / 2, 176 - 210 * 0.56, 0.56)
    b += embed(arrow_body('g1l', 'red', True), 96, 92, 0.62)
    b += embed(arrow_body('g1r', 'green', False), 256, 92, 0.62)
    b += rrect(0, 206, 412, 66, 0, '#5B3CC4', None)
    b += f'<path d="M0,206 L412,206" stroke="{INK}" stroke-width="5"/>\n'
    b += button(126, 238, 'red', True) + button(286, 238, 'green', False)
    b += embed(arrow_body('g1bl', 'red', True), 110, 222, 0.34).replace('url(#g1blar)', '#FFFFFF')
    b += embed(arrow_body('g1br', 'green', False), 270, 222, 0.34).replace('url(#g1brar)', '#FFFFFF')
    b += finger(296, 236)
    b += embed(badge_body('g1s', 2), 206 - 33, 2, 0.3)
    b += '</g>\n'
    write('guide/g9_1.svg', 412, 272, b)

    # 2: more arcs, nearer; stepping onto the hotspot lights them all.
    b = frame() + guide_street('g2', -260, -150)
    for x in (70, 170, 300):
        b += embed(open_body('pictures/stone.svg'), x - 40, 222, 0.8)
    for i, (x, level) in enumerate(((70, 1), (170, 2))):
        b += embed(open_body('pictures/shadow.svg'), x - 30, 224, 0.5)
        b += f'<g opacity=".55">' + embed(hunter_body(f'g2g{i}'), x - 150 * 0.4 / 2, 236 - 210 * 0.4, 0.4) + '</g>'
        b += embed(badge_body(f'g2s{i}', level), x - 36, 74, 0.33)
        b += embed(arrow_body(f'g2a{i}', 'green', False), x + 34, 176, 0.36)
    b += embed(burst_body(), 300 - 84, -8, 0.56)
    b += embed(badge_body('g2s3', 3), 300 - 52, 24, 0.47)
    b += embed(open_body('pictures/shadow.svg'), 300 - 36, 230, 0.6)
    b += embed(hunter_body('g2h'), 300 - 150 * 0.58 / 2, 240 - 210 * 0.58, 0.58)
    b += '</g>\n'
    write('guide/g9_2.svg', 412, 272, b)


# ---- the template -----------------------------------------------------------------------------

def image(name, pic, pos, size, pivot=None, color=None, anchor='center'):
    rect = {'anchor': anchor, 'pos': pos, 'size': size}
    if pivot:
        rect['pivot'] = pivot
    comp = {'type': 'Image', 'picture': f'games/g9/{pic}', 'raycastTarget': False}
    if color:
        comp['color'] = color
    return {'name': name, 'rect': rect, 'components': [comp]}


def template():
    street = {'name': 'Street', 'rect': {'anchor': 'center', 'pos': [0, 0], 'size': [0, 0]}, 'children': []}
    for i in range(len(BLOCKS)):
        street['children'].append(image(f'Block{i}', f'block_{i}', [(i - 2) * BLOCK_W, BLOCK_Y], [BLOCK_W, BLOCK_H]))
    for place in range(1, PLACES + 1):
        x = round((place - MIDDLE) * STEP, 2)
        street['children'].append(image(f'Place{place}', 'stone', [x, FEET + 2], [104, 34]))
    end = round((MIDDLE - 1) * STEP + 150, 2)
    street['children'].append(image('EndL', 'barrier', [-end, FEET - 4], [150, 124], pivot=[0.5, 0]))
    street['children'].append(image('EndR', 'barrier', [end, FEET - 4], [150, 124], pivot=[0.5, 0]))

    hunter_obj = {'name': 'Hunter', 'rect': {'anchor': 'center', 'pos': [0, FEET], 'size': [0, 0]},
                  'children': [image('Shadow', 'shadow', [0, 0], [120, 28]),
                               image('Body', 'hunter', [0, 0], [150, 210], pivot=[0.5, 0])]}
    burst_obj = image('Burst', 'burst', [0, 205], [330, 330], color='#FFFFFF00')
    burst_obj['components'].append({'type': 'Animator', 'animation': {
        'default': 'Idle',
        'states': [
            {'name': 'Idle', 'loop': True, 'tracks': [{'property': 'alpha', 'keys': [{'t': 0, 'v': 0}]}]},
            {'name': 'Burst', 'length': 0.6, 'next': 'Idle', 'tracks': [
                {'property': 'scale', 'keys': [{'t': 0, 'v': 0.5, 'ease': 'easeOutCubic'}, {'t': 0.3, 'v': 1.1},
                                               {'t': 0.6, 'v': 1.2}]},
                {'property': 'rotation', 'keys': [{'t': 0, 'v': -10}, {'t': 0.6, 'v': 16}]},
                {'property': 'alpha', 'keys': [{'t': 0, 'v': 1}, {'t': 0.35, 'v': 1}, {'t': 0.6, 'v': 0}]}]}],
        'transitions': [{'from': '*', 'trigger': 'Connect', 'to': 'Burst'}]}})
    status_obj = image('Status', 'status', [0, 372], [360, 84])
    status_obj['children'] = [{'name': 'Message', 'rect': {'anchor': 'stretch', 'pos': [0, 4], 'size': [-40, -16]},
                               'components': [{'type': 'Text', 'text': 'SEARCHING', 'fontSize': 42,
                                               'shrinkToFit': True, 'shadow': '#1E144699'}]}]
    root = {
        'name': 'G9',
        'rect': {'anchor': 'stretch', 'size': [0, 0]},
        'components': [{'type': 'G9', 'background': 'Street', 'message': 'Status/Message',
                        'arrowL': 'ArrowL', 'arrowR': 'ArrowR', 'signal': 'Signal',
                        'radius': [f'games/g9/signal_{i}' for i in range(4)],
                        'hunter': 'Hunter/Body', 'burst': 'Burst', 'bgLimit': BG_LIMIT}],
        'children': [
            image('BG', 'bg', [0, 0], [720, 1400]),
            street,
            hunter_obj,
            image('ArrowL', 'arrow_l', [-118, FEET + 105], [96, 96]),
            image('ArrowR', 'arrow_r', [118, FEET + 105], [96, 96]),
            burst_obj,
            image('Signal', 'signal_0', [0, 205], [250, 255]),
            status_obj,
        ],
    }
    with open(os.path.join(OUT, 'template.json'), 'w') as f:
        json.dump(root, f, indent=1)
        f.write('\n')


if __name__ == '__main__':
    sky()
    blocks()
    stone()
    barrier()
    hunter()
    arrows()
    badges()
    burst()
    status()
    guides()
    template()
