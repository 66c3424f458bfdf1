#!/usr/bin/env python3
# Draws the same-or-different pictures: the theatre, its curtains and frame, the question boards,
# the bubbles, the cats, the yes and no buttons, and the guide pictures built from them.
# Words in the guide are the house face as outlines, through the quiz game's outline reader.
import os
import sys

HERE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "games", "g27_same_or_different"))  # the game's content folder
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'games', 'g11_two_choice_quiz'))
from outlines import Font  # noqa: E402

FONT = Font('/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf')
INK = '#1E1446'
C = {  # face, light, shade
    'red': ('#FF5A5F', '#FF9094', '#D23A48'),
    'green': ('#3DDC84', '#86F2B6', '#1FAA62'),
    'blue': ('#3FA7FF', '#8FCDFF', '#1F78D2'),
    'gold': ('#FFC93C', '#FFE48F', '#E0990F'),
    'orange': ('#FF9F43', '#FFC68C', '#DD7420'),
    'pink': ('#FF6FB5', '#FFA8D3', '#D8468E'),
    'violet': ('#7E62E0', '#A38DF0', '#5B3CC4'),
    'cream': ('#FFF6E5', '#FFFFFF', '#EFDDBE'),
    'grey': ('#B4B0CC', '#D8D5E8', '#8782A8'),
    'night': ('#3B2C7A', '#54429A', '#2A1E5C'),
}
OUTLINE = f'stroke="{INK}" stroke-linejoin="round" stroke-linecap="round"'


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def write(rel, w, h, body):
    path = os.path.join(HERE, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(svg(w, h, body))


def vgrad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')


def words(s, height, cx, baseline, fill='#FFFFFF'):
    scale = height / 782.0
    d = FONT.path(s, scale, cx - FONT.width(s, scale) / 2, baseline)[0]
    sw = max(3, height * 0.18)
    return (f'<path d="{d}" transform="translate(0,{height * 0.07:.1f})" fill="{INK}" fill-opacity=".45"/>'
            f'<path d="{d}" fill="{INK}" stroke="{INK}" stroke-width="{sw:.1f}" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="{fill}"/>')


def place(body, x, y, s=1.0, prefix=''):
    """Another picture's body at (x, y), scaled; ids prefixed so that pictures can share a page."""
    if prefix:
        body = body.replace('id="', f'id="{prefix}').replace('url(#', f'url(#{prefix}')
    return f'<g transform="translate({x:.1f},{y:.1f}) scale({s:.3f})">{body}</g>'


# --- cats (220 x 220) ---------------------------------------------------------------------
HEAD = dict(cx=110, cy=130, rx=86, ry=70)
EAR_L = '30,118 40,30 98,66'
EAR_R = '190,118 180,30 122,66'
INNER_L = '46,96 50,52 82,72'
INNER_R = '174,96 170,52 138,72'
# Each cat: fur (face, light, shade), inner ear, eye colour, markings clipped to the head,
# markings over the face (drawn after the eyes), ears of their own colours.
CATS = [
    # orange tabby: forehead stripes and cheek stripes
    dict(fur=C['orange'], ear='#FFA8D3', eye=INK,
         marks=('<path d="M110,64 v26 M88,68 l6,20 M132,68 l-6,20" stroke="#DD7420" stroke-width="9" fill="none"'
                ' stroke-linecap="round"/>'
                '<path d="M26,128 h26 M28,148 h22 M194,128 h-26 M192,148 h-22" stroke="#DD7420"'
                ' stroke-width="8" stroke-linecap="round"/>')),
    # grey with a white muzzle
    dict(fur=C['grey'], ear='#FFA8D3', eye=INK,
         marks='<ellipse cx="110" cy="164" rx="44" ry="30" fill="#FFFFFF"/>'),
    # black with gold eyes
    dict(fur=('#3D2F75', '#54429A', '#2A1E5C'), ear='#D8468E', eye='#FFC93C', pupil=True,
         marks=''),
    # white with a gold patch over one eye
    dict(fur=C['cream'], ear='#FFA8D3', eye='#3FA7FF', pupil=True,
         marks='<path d="M128,68 q50,-6 70,44 q-10,34 -50,26 q-26,-10 -20,-70z" fill="#FFC93C"/>'),
    # calico: white with orange and dark patches, odd ears
    dict(fur=C['cream'], ear='#FFA8D3', eye=INK, ears=('#FF9F43', '#3D2F75'),
         marks=('<path d="M20,100 q20,-44 70,-40 q6,40 -24,64 q-30,10 -46,-24z" fill="#FF9F43"/>'
                '<path d="M200,104 q-16,-46 -64,-44 q-8,30 14,52 q30,16 50,-8z" fill="#3D2F75"/>')),
    # pink with a blue bow
    dict(fur=C['pink'], ear='#FFE48F', eye=INK, marks='',
         top=(f'<path d="M150,58 l-22,-16 v32z M150,58 l22,-16 v32z" fill="#3FA7FF" {OUTLINE} stroke-width="5"/>'
              f'<circle cx="150" cy="58" r="8" fill="#8FCDFF" {OUTLINE} stroke-width="4"/>')),
]


def cat(k, coat):
    face, light, shade = coat['fur']
    h = HEAD
    ears = coat.get('ears', (face, face))
    body = (f'<defs>{vgrad(f"fur{k}", light, face)}'
            f'<clipPath id="head{k}"><ellipse cx="{h["cx"]}" cy="{h["cy"]}" rx="{h["rx"]}" ry="{h["ry"]}"/></clipPath>'
            '</defs>')
    # soft shadow under the head
    body += f'<ellipse cx="110" cy="206" rx="64" ry="9" fill="{INK}" fill-opacity=".25"/>'
    for pts, inner, col in ((EAR_L, INNER_L, ears[0]), (EAR_R, INNER_R, ears[1])):
        body += f'<polygon points="{pts}" fill="{col}" {OUTLINE} stroke-width="7"/>'
        body += f'<polygon points="{inner}" fill="{coat["ear"]}" stroke="{coat["ear"]}" stroke-width="4" stroke-linejoin="round"/>'
    body += (f'<ellipse cx="{h["cx"]}" cy="{h["cy"]}" rx="{h["rx"]}" ry="{h["ry"]}" fill="{shade}" {OUTLINE} stroke-width="7"/>'
             f'<g clip-path="url(#head{k})">'
             f'<ellipse cx="{h["cx"]}" cy="{h["cy"] - 6}" rx="{h["rx"] - 1}" ry="{h["ry"] - 5}" fill="url(#fur{k})"/>'
             f'{coat["marks"]}'
             f'<ellipse cx="84" cy="82" rx="30" ry="11" fill="#FFFFFF" fill-opacity=".35" transform="rotate(-14,84,82)"/>'
             '</g>')
    # cheeks, eyes, nose, mouth, whiskers
    body += ('<ellipse cx="62" cy="156" rx="14" ry="9" fill="#FF6FB5" fill-opacity=".3"/>'
             '<ellipse cx="158" cy="156" rx="14" ry="9" fill="#FF6FB5" fill-opacity=".3"/>')
    for ex in (78, 142):
        if coat.get('pupil'):
            body += (f'<ellipse cx="{ex}" cy="126" rx="13" ry="15" fill="{coat["eye"]}" {OUTLINE} stroke-width="4"/>'
                     f'<ellipse cx="{ex}" cy="127" rx="4.5" ry="11" fill="{INK}"/>')
        else:
            body += f'<ellipse cx="{ex}" cy="126" rx="9" ry="12" fill="{coat["eye"]}"/>'
        body += f'<circle cx="{ex + 3}" cy="120" r="3.6" fill="#FFFFFF"/>'
    body += (f'<path d="M100,148 h20 l-10,11z" fill="#D8468E" stroke="#D8468E" stroke-width="4" stroke-linejoin="round"/>'
             f'<path d="M96,166 q7,8 14,0 q7,8 14,0" fill="none" stroke="{INK}" stroke-width="4.5" stroke-linecap="round"/>')
    for sx in (-1, 1):
        x0 = 110 + sx * 46
        body += (f'<path d="M{x0},150 l{sx * 34},-6 M{x0},160 l{sx * 34},4" stroke="{INK}" stroke-width="3.5"'
                 ' stroke-linecap="round"/>')
    body += coat.get('top', '')
    return body


CAT_BODIES = [cat(k, s) for k, s in enumerate(CATS)]
for k, b in enumerate(CAT_BODIES):
    write(f'pictures/cat_{k}.svg', 220, 220, b)

# --- bubble (260 x 260) -------------------------------------------------------------------
BUBBLE = ('<defs><radialGradient id="bub" cx="0.5" cy="0.45" r="0.55">'
          '<stop offset="0" stop-color="#8FCDFF" stop-opacity=".10"/>'
          '<stop offset="0.8" stop-color="#8FCDFF" stop-opacity=".28"/>'
          '<stop offset="1" stop-color="#FFFFFF" stop-opacity=".6"/></radialGradient></defs>'
          f'<circle cx="130" cy="130" r="122" fill="url(#bub)" stroke="{INK}" stroke-opacity=".55" stroke-width="5"/>'
          '<circle cx="130" cy="130" r="114" fill="none" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="4"/>'
          '<path d="M52,92 A88,88 0 0 1 118,40" fill="none" stroke="#FFFFFF" stroke-opacity=".85" stroke-width="11"'
          ' stroke-linecap="round"/>'
          '<circle cx="146" cy="36" r="6" fill="#FFFFFF" fill-opacity=".8"/>'
          '<path d="M214,168 A90,90 0 0 1 176,212" fill="none" stroke="#FF6FB5" stroke-opacity=".45" stroke-width="7"'
          ' stroke-linecap="round"/>'
          '<path d="M66,206 A92,92 0 0 0 98,224" fill="none" stroke="#3DDC84" stroke-opacity=".4" stroke-width="6"'
          ' stroke-linecap="round"/>')
write('pictures/bubble.svg', 260, 260, BUBBLE)


# --- curtains (620 x 600; the left one, the right one is mirrored) ------------------------
def curtain(mirror):
    face, light, shade = C['red']
    w, h = 620, 600
    folds = ''.join(
        f'<rect x="{x}" y="0" width="46" height="{h}" fill="url(#fold)"/>' for x in range(14, 560, 78))
    hem = 'M0,560 ' + ''.join(f'q{39},{26} {78},0 ' for _ in range(8)) + f'V{h} H0Z'
    body = (f'<defs><linearGradient id="fold" x1="0" y1="0" x2="1" y2="0">'
            f'<stop offset="0" stop-color="{shade}"/><stop offset=".5" stop-color="{face}"/>'
            f'<stop offset="1" stop-color="{shade}"/></linearGradient>'
            f'<linearGradient id="sheen" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{light}" stop-opacity="0"/>'
            f'<stop offset=".5" stop-color="{light}" stop-opacity=".6"/><stop offset="1" stop-color="{light}" stop-opacity="0"/>'
            '</linearGradient>'
            f'<clipPath id="cloth"><path d="M-10,-10 H{w - 8} V556 ' +
            ''.join('q-39,26 -78,0 ' for _ in range(8)) + 'Z"/></clipPath></defs>')
    inner = (f'<rect x="-10" y="-10" width="{w + 20}" height="{h + 20}" fill="{face}"/>{folds}'
             + ''.join(f'<rect x="{x + 12}" y="0" width="20" height="{h}" fill="url(#sheen)"/>' for x in range(14, 560, 78))
             # the shade band along the hem, and the gold trim down the leading edge
             + f'<path d="M-10,536 ' + ''.join('q39,26 78,0 ' for _ in range(8)) + f'V620 H-10Z" fill="{shade}"/>'
             + f'<rect x="{w - 40}" y="-10" width="32" height="{h + 20}" fill="{C["gold"][0]}"/>'
             + f'<rect x="{w - 34}" y="-10" width="9" height="{h + 20}" fill="{C["gold"][1]}"/>'
             + f'<rect x="{w - 40}" y="-10" width="32" height="{h + 20}" fill="none" {OUTLINE} stroke-width="5"/>')
    edge = f'M-10,-10 H{w - 8} V556 ' + ''.join('q-39,26 -78,0 ' for _ in range(8)) + 'Z'
    body += (f'<g clip-path="url(#cloth)">{inner}</g>'
             f'<path d="{edge}" fill="none" {OUTLINE} stroke-width="7"/>')
    # tassels along the hem
    for i in range(8):
        x = w - 8 - 78 * i - 39
        body += (f'<path d="M{x - 8},{564} h16 l-2,22 h-12z" fill="{C["gold"][0]}" {OUTLINE} stroke-width="3.5"/>')
    if mirror:
        body = f'<g transform="translate({w},0) scale(-1,1)">{body}</g>'
    del hem
    return body


write('pictures/curtain_left.svg', 620, 610, curtain(False))
write('pictures/curtain_right.svg', 620, 610, curtain(True))


# --- the theatre behind (720 x 1400) and the frame in front (720 x 1400) ------------------
def background():
    # canvas 720 x 1400 centred on the 600 x 1140 play canvas: x + 60, y + 130
    def Y(y):  # play-canvas y (up, from the centre) to picture y
        return 700 - y
    stars = ''.join(
        f'<path d="M{x},{y - 9} L{x + 3},{y - 3} L{x + 9},{y} L{x + 3},{y + 3} L{x},{y + 9} L{x - 3},{y + 3} '
        f'L{x - 9},{y} L{x - 3},{y - 3}Z" fill="#FFE48F" fill-opacity="{o}"/>'
        for x, y, o in ((150, 480, .9), (560, 520, .7), (250, 640, .6), (470, 420, .8), (610, 760, .5),
                        (120, 820, .5), (380, 560, .45)))
    floor_top = Y(-236)
    body = (f'<defs>{vgrad("wall", "#2A1E5C", "#5B3CC4")}{vgrad("sky", "#1E1446", "#3B2C7A")}'
            f'{vgrad("boards", C["orange"][1], C["orange"][0])}'
            '<radialGradient id="spot" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFF1A0" stop-opacity=".5"/>'
            '<stop offset="1" stop-color="#FFF1A0" stop-opacity="0"/></radialGradient></defs>'
            '<rect width="720" height="1400" fill="url(#wall)"/>'
            # the stage's back wall, a night sky with stars and a moon
            f'<rect x="0" y="{Y(330)}" width="720" height="{floor_top - Y(330)}" fill="url(#sky)"/>{stars}'
            f'<circle cx="590" cy="{Y(250)}" r="34" fill="#FFE48F"/><circle cx="604" cy="{Y(262)}" r="30" fill="#3B2C7A"/>'
            # two pools of light where the bubbles float
            f'<ellipse cx="220" cy="{Y(-220)}" rx="150" ry="34" fill="url(#spot)"/>'
            f'<ellipse cx="500" cy="{Y(-220)}" rx="150" ry="34" fill="url(#spot)"/>'
            # the stage boards
            f'<rect x="-10" y="{floor_top}" width="740" height="{Y(-330) - floor_top}" fill="url(#boards)" {OUTLINE} stroke-width="6"/>'
            + ''.join(f'<path d="M{x},{floor_top + 6} L{x - 40 + (x - 360) * 0.25:.0f},{Y(-326)}" stroke="{C["orange"][2]}"'
                      ' stroke-width="4" stroke-linecap="round"/>' for x in range(60, 720, 100))
            + f'<rect x="-10" y="{Y(-306)}" width="740" height="40" fill="{C["orange"][2]}"/>'
            # the wall below the stage, behind the button tray
            f'<rect x="-10" y="{Y(-330)}" width="740" height="{1400 - Y(-330) + 10}" fill="#2A1E5C" {OUTLINE} stroke-width="6"/>')
    return body


def frame():
    def Y(y):
        return 700 - y
    face, light, shade = C['red']
    gf, gl, gs = C['gold']
    top = Y(360)
    # the pelmet: a scalloped band of velvet with a gold edge, above the curtains
    sc = ''.join('q30,34 60,0 ' for _ in range(13))
    pelmet = f'M-20,{top - 80} H740 V{Y(296)} ' + ''.join('q-30,34 -60,0 ' for _ in range(13)) + 'Z'
    body = (f'<defs>{vgrad("pel", light, face)}{vgrad("pill", gl, gf)}</defs>'
            f'<path d="{pelmet}" fill="url(#pel)" {OUTLINE} stroke-width="7"/>'
            f'<path d="M-20,{Y(312)} ' + ''.join('q30,34 60,0 ' for _ in range(13)) + '" fill="none"'
            f' stroke="{gf}" stroke-width="10" stroke-linecap="round"/>'
            f'<path d="M-20,{Y(312)} {sc}" fill="none" stroke="{INK}" stroke-width="2.5" stroke-opacity=".5"/>'
            f'<rect x="-20" y="{top - 80}" width="760" height="26" fill="{shade}" fill-opacity=".5"/>')
    # side drapes gathered with a gold rope, at both edges
    for side in (0, 1):
        x0 = 60 - 20 if side == 0 else 660 - 36
        drape = (f'<path d="M{x0},{Y(330)} h56 q-26,200 -10,300 q20,120 -8,300 h-38z"'
                 if side == 0 else
                 f'<path d="M{x0 + 56},{Y(330)} h-56 q26,200 10,300 q-20,120 8,300 h38z"')
        body += drape + f' fill="{face}" {OUTLINE} stroke-width="6"/>'
        rx = x0 + 22 if side == 0 else x0 + 34
        body += (f'<ellipse cx="{rx}" cy="{Y(20)}" rx="28" ry="11" fill="url(#pill)" {OUTLINE} stroke-width="5"/>'
                 f'<circle cx="{rx + (12 if side == 0 else -12)}" cy="{Y(-4)}" r="10" fill="{gf}" {OUTLINE} stroke-width="4"/>')
    # footlights along the front of the stage
    for i in range(9):
        x = 60 + 40 + i * 65
        body += (f'<path d="M{x - 18},{Y(-236) + 2} a18,14 0 0 1 36,0z" fill="{gl}" {OUTLINE} stroke-width="4"/>'
                 f'<ellipse cx="{x}" cy="{Y(-236) - 6}" rx="10" ry="5" fill="#FFFFFF" fill-opacity=".6"/>')
    return body


BG = background()
FRAME = frame()
write('pictures/bg.svg', 720, 1400, BG)
write('pictures/frame.svg', 720, 1400, FRAME)


# --- question boards (460 x 140) ----------------------------------------------------------
def board(colour):
    face, light, shade = C[colour]
    return (f'<defs>{vgrad("bf", light, face)}</defs>'
            f'<rect x="6" y="14" width="448" height="120" rx="36" fill="{INK}"/>'
            f'<rect x="6" y="6" width="448" height="120" rx="36" fill="{shade}" {OUTLINE} stroke-width="7"/>'
            f'<rect x="9.5" y="9.5" width="441" height="106" rx="33" fill="url(#bf)"/>'
            f'<rect x="44" y="18" width="300" height="12" rx="6" fill="#FFFFFF" fill-opacity=".4"/>'
            + ''.join(f'<circle cx="{x}" cy="66" r="7" fill="{C["gold"][1]}" {OUTLINE} stroke-width="3"/>' for x in (30, 430)))


write('pictures/board_same.svg', 460, 140, board('blue'))
write('pictures/board_different.svg', 460, 140, board('orange'))


# --- yes and no buttons (180 x 180), from the house's round game buttons --------------------
def button(colour, glyph, down):
    face, light, shade = C[colour]
    cy = 93 if down else 84
    top = f'<stop offset="0" stop-color="{face if down else light}"/>'
    body = (f'<defs><linearGradient id="face" x1="0" y1="0" x2="0" y2="1">{top}'
            f'<stop offset="{1 if down else 0.55}" stop-color="{shade if down else face}"/>'
            f'<stop offset="1" stop-color="{shade if down else face}"/></linearGradient></defs>'
            f'<circle cx="90" cy="96" r="79.5" fill="{INK}" {OUTLINE} stroke-width="7"/>'
            f'<circle cx="90" cy="{cy}" r="79.5" fill="{INK}" {OUTLINE} stroke-width="7"/>'
            f'<circle cx="90" cy="96" r="76" fill="{shade}"/>'
            f'<circle cx="90" cy="{cy}" r="76" fill="url(#face)"/>')
    if not down:
        body += '<ellipse cx="67.7" cy="42.7" rx="28.6" ry="13.5" fill="#FFFFFF" fill-opacity=".45" transform="rotate(-24,67.7,42.7)"/>'
    if glyph == 'yes':
        d = f'M58,{cy + 2} L80,{cy + 24} L124,{cy - 22}'
    else:
        d = f'M64,{cy - 26} L116,{cy + 26} M116,{cy - 26} L64,{cy + 26}'
    body += (f'<path d="{d}" transform="translate(0,3)" fill="none" stroke="{INK}" stroke-opacity=".45" stroke-width="30"'
             ' stroke-linecap="round" stroke-linejoin="round"/>'
             f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="30" stroke-linecap="round" stroke-linejoin="round"/>'
             f'<path d="{d}" fill="none" stroke="#FFFFFF" stroke-width="18" stroke-linecap="round" stroke-linejoin="round"/>')
    return body


BUTTONS = {}
for colour, glyph in (('red', 'no'), ('green', 'yes')):
    for down in (False, True):
        name = f'button_{glyph}' + ('_down' if down else '')
        BUTTONS[name] = button(colour, glyph, down)
        write(f'pictures/{name}.svg', 180, 180, BUTTONS[name])


# --- guide pictures (412 x 272) ------------------------------------------------------------
def guide(n, question, left, right, answer, badge=None):
    colour = 'blue' if question == 'SAME?' else 'orange'
    face, light, shade = C[colour]
    body = (f'<defs>{vgrad("gsky", "#1E1446", "#3B2C7A")}{vgrad("gb", light, face)}</defs>'
            f'<rect x="3" y="3" width="406" height="266" rx="30" fill="url(#gsky)" {OUTLINE} stroke-width="6"/>'
            # the board and its question
            f'<rect x="96" y="14" width="220" height="52" rx="18" fill="{shade}" {OUTLINE} stroke-width="5"/>'
            f'<rect x="98.5" y="16.5" width="215" height="44" rx="16" fill="url(#gb)"/>'
            + words(question, 26 if len(question) < 7 else 22, 206, 52))
    # the two cats in their bubbles
    for i, (k, x) in enumerate(((left, 70), (right, 232))):
        body += place(BUBBLE, x, 70, 0.42, f'b{i}')
        body += place(CAT_BODIES[k], x + 10, 80, 0.4, f'c{i}')
    # the buttons: the right one large under a tap mark, the other small and dim
    for glyph, cx in (('no', 150), ('yes', 262)):
        pick = glyph == answer
        s = 0.44 if pick else 0.32
        body += (f'<g opacity="{1 if pick else 0.45}">'
                 + place(BUTTONS[f'button_{glyph}'], cx - 90 * s, 226 - 90 * s, s, f'k{glyph}') + '</g>')
        if pick:
            body += (f'<circle cx="{cx}" cy="226" r="42" fill="none" stroke="#FFFFFF" stroke-opacity=".7"'
                     ' stroke-width="5" stroke-dasharray="10 9" stroke-linecap="round"/>')
    if badge:
        body += (f'<rect x="324" y="20" width="78" height="40" rx="20" fill="{C["gold"][0]}" {OUTLINE} stroke-width="4"/>'
                 + words(badge, 17, 363, 48))
    write(f'guide/g27_{n}.svg', 412, 272, body)


guide(1, 'SAME?', 0, 0, 'yes')
guide(2, 'SAME?', 1, 3, 'no')
guide(3, 'DIFFERENT?', 2, 4, 'yes', badge='8/20')
