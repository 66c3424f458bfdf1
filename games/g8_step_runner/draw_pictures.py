#!/usr/bin/env python3
# Draws the step runner's pictures: the sky, the little round world with its running track, the
# light that stays put while the world turns, the runner's stride (six frames and a ready pose),
# the two foot badges, the speed lines and the two guide pictures. Run from anywhere; writes into
# the game's content folder.
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
OUT = os.path.join(ROOT, 'content', 'games', 'g8_step_runner')

INK = '#1E1446'
SKIN, SKIN_SHADE = '#FFC68C', '#FF9F43'
SHIRT, SHIRT_LIGHT, SHIRT_SHADE = '#3FA7FF', '#8FCDFF', '#1F78D2'
SHORTS, SHORTS_SHADE = '#7E62E0', '#5B3CC4'
SHOE, SHOE_SHADE = '#FF5A5F', '#D23A48'
BAND = '#FF6FB5'

WORLD_R = 232      # the world's rim, where the runner's feet touch
TRACK_IN = 190     # the track's inner edge
WORLD_SIZE = 472  # the disc and its outline; what stands on the rim is drawn apart

RUN_W, RUN_H = 200, 220
GROUND = 212       # the runner's feet, in his frame
FRAMES = 6

SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}</svg>\n'


def write(rel, w, h, body):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(SVG.format(w=w, h=h, body=body))


def grad(gid, top, bottom, mid=None, at=0.55):
    stops = f'<stop offset="0" stop-color="{top}"/>'
    if mid:
        stops += f'<stop offset="{at}" stop-color="{mid}"/>'
    stops += f'<stop offset="1" stop-color="{bottom}"/>'
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{stops}</linearGradient>'


def f(v):
    return f'{v:.1f}'.rstrip('0').rstrip('.')


def limb(points, width, colour, outline=4):
    """A thick round-capped limb through the points, outlined in ink."""
    d = 'M' + ' L'.join(f'{f(x)},{f(y)}' for x, y in points)
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{width + 2 * outline}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>')


def star(cx, cy, r, fill='#FFC93C', stroke=4):
    pts = []
    for i in range(10):
        a = math.pi / 5 * i - math.pi / 2
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f'{f(cx + rr * math.cos(a))},{f(cy + rr * math.sin(a))}')
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" stroke="{INK}" stroke-width="{stroke}" stroke-linejoin="round"/>'


# ---- the runner ------------------------------------------------------------------------------

def leg_points(hip, q):
    """Hip, knee and ankle of a leg at stride phase q (0..1): the knee tucks as the leg swings
    forward and straightens while the foot pushes back."""
    a = math.radians(38 * math.sin(2 * math.pi * q))
    b = math.radians(14 + 78 * max(0.0, math.cos(2 * math.pi * q)) ** 1.3)
    hx, hy = hip
    kx, ky = hx + 34 * math.sin(a), hy + 34 * math.cos(a)
    s = a - b
    ax, ay = kx + 36 * math.sin(s), ky + 36 * math.cos(s)
    return (hx, hy), (kx, ky), (ax, ay), math.degrees(s)


def shoe(ankle, shin_deg, fill, sole='#FFFFFF'):
    ax, ay = ankle
    rot = -shin_deg
    return (f'<g transform="translate({f(ax)},{f(ay)}) rotate({f(rot)})">'
            f'<path d="M-9,-6 Q-10,8 0,9 L16,9 Q24,9 23,2 Q21,-4 12,-6 Z" fill="{fill}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M-7,6 L20,6" stroke="{sole}" stroke-width="3" stroke-linecap="round"/></g>')


def arm_points(shoulder, q):
    a = math.radians(-40 * math.sin(2 * math.pi * q))
    sx, sy = shoulder
    ex, ey = sx + 24 * math.sin(a), sy + 24 * math.cos(a)
    fa = a + math.radians(95)
    hx, hy = ex + 22 * math.sin(fa), ey + 22 * math.cos(fa)
    return (sx, sy), (ex, ey), (hx, hy)


def head(cx, cy, tail_phase, face='run'):
    out = []
    # The headband's tails stream out behind.
    w = 6 * math.sin(2 * math.pi * tail_phase)
    out.append(f'<path d="M{f(cx - 26)},{f(cy - 14)} Q{f(cx - 50)},{f(cy - 22 + w)} {f(cx - 66)},{f(cy - 10 - w)} '
               f'L{f(cx - 62)},{f(cy + 2 - w)} Q{f(cx - 46)},{f(cy - 6 + w)} {f(cx - 28)},{f(cy - 2)} Z" '
               f'fill="{BAND}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    out.append(f'<path d="M{f(cx - 28)},{f(cy - 8)} Q{f(cx - 44)},{f(cy + 6 - w)} {f(cx - 54)},{f(cy + 18 + w)} '
               f'L{f(cx - 46)},{f(cy + 22 + w)} Q{f(cx - 36)},{f(cy + 10)} {f(cx - 24)},{f(cy + 2)} Z" '
               f'fill="{BAND}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="34" fill="url(#skin)" stroke="{INK}" stroke-width="5"/>')
    # Hair over the crown and the back of the head; the face stays open.
    out.append(f'<path d="M{f(cx - 33)},{f(cy + 8)} Q{f(cx - 40)},{f(cy - 28)} {f(cx - 8)},{f(cy - 35)} '
               f'Q{f(cx + 14)},{f(cy - 38)} {f(cx + 22)},{f(cy - 24)} Q{f(cx + 2)},{f(cy - 24)} {f(cx - 14)},{f(cy - 10)} '
               f'Q{f(cx - 22)},{f(cy)} {f(cx - 33)},{f(cy + 8)} Z" fill="{INK}"/>')
    out.append(f'<path d="M{f(cx - 32)},{f(cy - 14)} Q{f(cx)},{f(cy - 31)} {f(cx + 30)},{f(cy - 17)} L{f(cx + 32)},{f(cy - 8)} '
               f'Q{f(cx)},{f(cy - 22)} {f(cx - 34)},{f(cy - 4)} Z" fill="{BAND}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    # Ear, eye, blush, mouth: he looks where he runs.
    out.append(f'<path d="M{f(cx - 16)},{f(cy + 2)} q-9,2 -8,10 q2,6 9,3" fill="{SKIN_SHADE}" stroke="{INK}" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>')
    if face == 'oops':
        out.append(f'<path d="M{f(cx + 12)},{f(cy - 2)} l9,7 M{f(cx + 21)},{f(cy - 2)} l-9,7" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
        out.append(f'<ellipse cx="{f(cx + 20)}" cy="{f(cy + 18)}" rx="5" ry="6" fill="{INK}"/>')
    else:
        out.append(f'<ellipse cx="{f(cx + 17)}" cy="{f(cy + 1)}" rx="5.5" ry="7.5" fill="{INK}"/>')
        out.append(f'<circle cx="{f(cx + 19)}" cy="{f(cy - 2)}" r="2.2" fill="#FFFFFF"/>')
        if face == 'ready':
            out.append(f'<path d="M{f(cx + 12)},{f(cy + 17)} Q{f(cx + 20)},{f(cy + 22)} {f(cx + 27)},{f(cy + 15)}" fill="none" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>')
        else:
            out.append(f'<path d="M{f(cx + 12)},{f(cy + 15)} Q{f(cx + 21)},{f(cy + 27)} {f(cx + 29)},{f(cy + 13)} Z" fill="{INK}" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')
    out.append(f'<ellipse cx="{f(cx + 8)}" cy="{f(cy + 14)}" rx="6" ry="3.5" fill="#FF6FB5" fill-opacity=".6"/>')
    out.append(f'<ellipse cx="{f(cx - 14)}" cy="{f(cy - 20)}" rx="10" ry="4.5" fill="#FFFFFF" fill-opacity=".4" transform="rotate(-25,{f(cx - 14)},{f(cy - 20)})"/>')
    return ''.join(out)


def torso(hip, shoulder):
    hx, hy = hip
    sx, sy = shoulder
    out = []
    # The shirt: a rounded body between hip and shoulder, leaning the way he runs.
    lean = math.degrees(math.atan2(sx - hx, hy - sy))
    cx, cy = (hx + sx) / 2, (hy + sy) / 2
    length = math.hypot(sx - hx, sy - hy)
    out.append(f'<g transform="translate({f(cx)},{f(cy)}) rotate({f(lean)})">')
    out.append(f'<rect x="-20" y="{f(-length / 2 - 10)}" width="40" height="{f(length + 16)}" rx="18" fill="url(#shirt)" stroke="{INK}" stroke-width="5"/>')
    out.append(f'<rect x="-9" y="{f(-length / 2 + 6)}" width="24" height="22" rx="6" fill="#FFFFFF" stroke="{INK}" stroke-width="3"/>')
    out.append(star(3, -length / 2 + 17, 7, stroke=2.5))
    out.append(f'<path d="M-20,{f(length / 2 - 6)} L20,{f(length / 2 - 6)} L21,{f(length / 2 + 10)} Q0,{f(length / 2 + 18)} -21,{f(length / 2 + 10)} Z" '
               f'fill="{SHORTS}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>')
    out.append(f'<path d="M-12,{f(-length / 2 - 4)} L-12,{f(-length / 2 + 16)}" stroke="#FFFFFF" stroke-opacity=".4" stroke-width="5" stroke-linecap="round"/>')
    out.append('</g>')
    return ''.join(out)


RUNNER_DEFS = (grad('skin', SKIN, SKIN_SHADE, SKIN, 0.6) + grad('shirt', SHIRT_LIGHT, SHIRT, SHIRT, 0.5))


def runner_body(p, face='run', ox=0, oy=0):
    """The runner at stride phase p, feet near GROUND, facing right; offset by (ox, oy)."""
    bob = 5 * math.cos(4 * math.pi * p)
    hip = (92 + ox, 131 + bob + oy)
    shoulder = (hip[0] + 12, hip[1] - 44)
    head_c = (shoulder[0] + 10, shoulder[1] - 36)
    out = []
    # Far arm and leg first, a shade darker.
    _, fk, fa, fs = leg_points(hip, p + 0.5)
    out.append(limb([hip, fk, fa], 14, SKIN_SHADE))
    out.append(shoe(fa, fs, SHOE_SHADE))
    s, e, h = arm_points(shoulder, p)
    out.append(limb([s, e, h], 12, SKIN_SHADE))
    out.append(torso(hip, shoulder))
    out.append(head(*head_c, p, face))
    _, nk, na, ns = leg_points(hip, p)
    out.append(limb([hip, nk, na], 14, SKIN))
    out.append(f'<path d="M{f(hip[0] - 9)},{f(hip[1] - 4)} L{f(hip[0] + 11)},{f(hip[1] - 4)} L{f(nk[0] * 0.3 + hip[0] * 0.7 + 10)},{f(nk[1] * 0.3 + hip[1] * 0.7 + 4)} '
               f'L{f(nk[0] * 0.3 + hip[0] * 0.7 - 10)},{f(nk[1] * 0.3 + hip[1] * 0.7 + 4)} Z" fill="{SHORTS}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    out.append(shoe(na, ns, SHOE))
    s, e, h = arm_points(shoulder, p + 0.5)
    out.append(limb([s, e, h], 12, SKIN))
    return ''.join(out)


def runner_ready(ox=0, oy=0):
    """Standing on the line, weight forward, waiting for the first step."""
    hip = (92 + ox, 136 + oy)
    shoulder = (hip[0] + 10, hip[1] - 44)
    head_c = (shoulder[0] + 8, shoulder[1] - 36)
    out = []
    out.append(limb([hip, (hip[0] - 10, hip[1] + 34), (hip[0] - 18, hip[1] + 66)], 14, SKIN_SHADE))
    out.append(shoe((hip[0] - 18, hip[1] + 66), 0, SHOE_SHADE))
    out.append(limb([shoulder, (shoulder[0] + 10, shoulder[1] + 20), (shoulder[0] + 26, shoulder[1] + 12)], 12, SKIN_SHADE))
    out.append(torso(hip, shoulder))
    out.append(head(*head_c, 0.2, 'ready'))
    out.append(limb([hip, (hip[0] + 16, hip[1] + 28), (hip[0] + 14, hip[1] + 64)], 14, SKIN))
    out.append(f'<path d="M{f(hip[0] - 9)},{f(hip[1] - 4)} L{f(hip[0] + 11)},{f(hip[1] - 4)} L{f(hip[0] + 16)},{f(hip[1] + 12)} L{f(hip[0] - 2)},{f(hip[1] + 14)} Z" '
               f'fill="{SHORTS}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    out.append(shoe((hip[0] + 14, hip[1] + 64), 0, SHOE))
    out.append(limb([shoulder, (shoulder[0] - 14, shoulder[1] + 20), (shoulder[0] - 2, shoulder[1] + 36)], 12, SKIN))
    return ''.join(out)


def draw_runner():
    for i in range(FRAMES):
        write(f'pictures/run_{i}.svg', RUN_W, RUN_H, f'<defs>{RUNNER_DEFS}</defs>\n{runner_body(i / FRAMES)}\n')
    write('pictures/runner_ready.svg', RUN_W, RUN_H, f'<defs>{RUNNER_DEFS}</defs>\n{runner_ready()}\n')


# ---- the world -------------------------------------------------------------------------------

def polar(cx, cy, r, deg):
    """A point at `deg` degrees clockwise from the top."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


# What turns with the world: trees and flags round the rim, the start and finish line and the
# lane marks. Each is a small picture of its own, placed round the world's centre, so that only
# small pieces are drawn turned; the disc itself looks the same at any turn and stays put.
PROP_COLOURS = ['#FFC93C', '#3FA7FF', '#FF6FB5', '#FF9F43']
PROPS = [(40, 'tree'), (80, 'flag_0'), (125, 'tree'), (165, 'flag_1'), (200, 'tree'), (240, 'flag_2'), (280, 'tree'), (320, 'flag_3')]
TREE_W, TREE_H = 44, 62
FLAG_W, FLAG_H = 48, 60
TRACK_BAND = WORLD_R - TRACK_IN
MARK_W, MARK_H = 16, 5
MARK_LANES = ((WORLD_R + TRACK_IN) / 2 - 7, (WORLD_R + TRACK_IN) / 2 + 7)
MARK_STEP = 15  # degrees between lane marks


def tree_svg():
    # The trunk's foot at the bottom centre, a little sunk into the rim.
    cx = TREE_W / 2
    return (f'<rect x="{f(cx - 5)}" y="{TREE_H - 32}" width="10" height="30" rx="4" fill="#DD7420" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="{f(cx)}" cy="22" r="17" fill="#1FAA62" stroke="{INK}" stroke-width="4.5"/>'
            f'<circle cx="{f(cx - 5)}" cy="17" r="6" fill="#86F2B6" fill-opacity=".7"/>')


def flag_svg(colour):
    x = 8
    return (f'<path d="M{x},{FLAG_H - 4} L{x},6" stroke="{INK}" stroke-width="9" stroke-linecap="round"/>'
            f'<path d="M{x},{FLAG_H - 4} L{x},6" stroke="#FFF6E5" stroke-width="3.5" stroke-linecap="round"/>'
            f'<path d="M{x + 3},4 L{x + 38},15 L{x + 3},28 Z" fill="{colour}" stroke="{INK}" stroke-width="4.5" stroke-linejoin="round"/>')


def finish_svg():
    sq = TRACK_BAND / 4
    out = []
    for row in range(4):
        for col in range(2):
            fill = INK if (row + col) % 2 == 0 else '#FFFFFF'
            out.append(f'<rect x="{f(col * sq)}" y="{f(row * sq)}" width="{f(sq)}" height="{f(sq)}" fill="{fill}"/>')
    out.append(f'<rect x="1.5" y="1.5" width="{f(2 * sq - 3)}" height="{f(TRACK_BAND - 3)}" fill="none" stroke="{INK}" stroke-width="3"/>')
    return ''.join(out)


def mark_svg():
    return f'<rect width="{MARK_W}" height="{MARK_H}" rx="2.5" fill="#FFFFFF" fill-opacity=".9"/>'


def world_pieces():
    """Every turning piece: (picture, width, height, degrees clockwise from the top, radius of its centre)."""
    pieces = []
    for a in range(0, 360, MARK_STEP):
        if a == 0:
            continue  # the finish line sits there
        for r in MARK_LANES:
            pieces.append(('mark', MARK_W, MARK_H, a + (MARK_STEP / 2 if r == MARK_LANES[1] else 0), r))
    pieces.append(('finish', 2 * TRACK_BAND / 4, TRACK_BAND, 0, (WORLD_R + TRACK_IN) / 2))
    for deg, kind in PROPS:
        w, h = (TREE_W, TREE_H) if kind == 'tree' else (FLAG_W, FLAG_H)
        # Flags stand on their pole, at the left of their picture.
        pieces.append((kind, w, h, deg, WORLD_R - 4 + h / 2))
    return pieces


def piece_svg(kind):
    if kind == 'tree':
        return tree_svg()
    if kind == 'finish':
        return finish_svg()
    if kind == 'mark':
        return mark_svg()
    return flag_svg(PROP_COLOURS[int(kind[-1])])


def piece_offset(kind, w):
    # Flags stand on their pole, not their middle.
    return w / 2 - 8 if kind.startswith('flag') else 0


def world_disc(cx, cy, uid=''):
    out = [f'<defs><radialGradient id="grass{uid}" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#86F2B6"/>'
           f'<stop offset="1" stop-color="#3DDC84"/></radialGradient></defs>']
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{WORLD_R}" fill="#FF5A5F" stroke="{INK}" stroke-width="7"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{TRACK_IN}" fill="url(#grass{uid})" stroke="{INK}" stroke-width="5"/>')
    # The field is mown in rings round the hub, the same at any turn.
    for r in range(TRACK_IN - 24, 70, -30):
        out.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="#FFFFFF" stroke-opacity=".16" stroke-width="14"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="62" fill="none" stroke="#FFFFFF" stroke-opacity=".8" stroke-width="6"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="40" fill="#FFF6E5" stroke="{INK}" stroke-width="5"/>')
    out.append(star(cx, cy + 2, 28, stroke=4))
    return ''.join(out)


def world_body(cx, cy, uid=''):
    """The whole world at no turn, drawn as the game draws it: the disc, then what turns with it."""
    out = [world_disc(cx, cy, uid)]
    for kind, w, h, deg, r in world_pieces():
        dx = piece_offset(kind, w)
        out.append(f'<g transform="rotate({f(deg)},{cx},{cy}) translate({f(cx - w / 2 + dx)},{f(cy - r - h / 2)})">{piece_svg(kind)}</g>')
    return ''.join(out)


def world_template():
    """The turning pieces as children of the world's object: placed round its centre, turned to stand out from it."""
    kids = []
    names = {}
    for kind, w, h, deg, r in world_pieces():
        n = names[kind] = names.get(kind, -1) + 1
        d = math.radians(deg)
        dx = piece_offset(kind, w)
        x = r * math.sin(d) + dx * math.cos(d)
        y = r * math.cos(d) - dx * math.sin(d)
        kids.append({"name": f"{kind}_{n}", "rect": {"anchor": "center", "pos": [round(x, 2), round(y, 2)], "size": [round(w, 2), round(h, 2)],
                                                   "rotation": round(-deg, 2)},
                     "components": [{"type": "Image", "picture": "games/g8/" + kind, "raycastTarget": False}]})
    return kids


def world_light(cx, cy, uid=''):
    """The sun's light and the world's shade: they stay where they are while the world turns."""
    out = [f'<defs><radialGradient id="lit{uid}" cx="0.35" cy="0.3" r="0.75">'
           f'<stop offset="0" stop-color="#FFFFFF" stop-opacity=".22"/><stop offset="0.55" stop-color="#FFFFFF" stop-opacity="0"/>'
           f'<stop offset="0.8" stop-color="{INK}" stop-opacity=".05"/><stop offset="1" stop-color="{INK}" stop-opacity=".32"/></radialGradient></defs>']
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{WORLD_R - 3.5}" fill="url(#lit{uid})"/>')
    out.append(f'<path d="M{f(polar(cx, cy, WORLD_R - 16, -60)[0])},{f(polar(cx, cy, WORLD_R - 16, -60)[1])} '
               f'A{WORLD_R - 16},{WORLD_R - 16} 0 0 1 {f(polar(cx, cy, WORLD_R - 16, -20)[0])},{f(polar(cx, cy, WORLD_R - 16, -20)[1])}" '
               f'fill="none" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="8" stroke-linecap="round"/>')
    return ''.join(out)


def draw_world():
    c = WORLD_SIZE // 2
    write('pictures/world.svg', WORLD_SIZE, WORLD_SIZE, world_disc(c, c) + '\n')
    write('pictures/world_light.svg', WORLD_SIZE, WORLD_SIZE, world_light(c, c) + '\n')
    write('pictures/tree.svg', TREE_W, TREE_H, tree_svg() + '\n')
    for i, colour in enumerate(PROP_COLOURS):
        write(f'pictures/flag_{i}.svg', FLAG_W, FLAG_H, flag_svg(colour) + '\n')
    write('pictures/finish.svg', f(2 * TRACK_BAND / 4), TRACK_BAND, finish_svg() + '\n')
    write('pictures/mark.svg', MARK_W, MARK_H, mark_svg() + '\n')


# ---- sky, badges, lines ----------------------------------------------------------------------

def cloud(x, y, s, opacity=1):
    return (f'<g transform="translate({x},{y}) scale({s})" opacity="{opacity}">'
            f'<path d="M-60,20 Q-78,20 -76,4 Q-74,-12 -54,-10 Q-50,-36 -22,-34 Q-6,-54 20,-40 Q46,-48 52,-20 Q76,-20 74,2 Q72,20 54,20 Z" '
            f'fill="#FFFFFF" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="M-58,12 L52,12" stroke="#D8D5E8" stroke-width="8" stroke-linecap="round"/></g>')


def draw_sky():
    # 720 x 1400, its bottom on the canvas bottom; the world's centre sits 500 up, at y 900.
    body = ['<defs>', grad('sky', '#5B3CC4', '#FFE48F', '#A38DF0', 0.45),
            '<radialGradient id="sun" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFF1A0" stop-opacity=".95"/>'
            '<stop offset="0.5" stop-color="#FFE48F" stop-opacity=".45"/><stop offset="1" stop-color="#FFE48F" stop-opacity="0"/></radialGradient>',
            '</defs>',
            '<rect width="720" height="1400" fill="url(#sky)"/>',
            '<circle cx="360" cy="860" r="420" fill="url(#sun)"/>']
    for x, y, r in [(70, 120, 3), (180, 60, 2), (300, 150, 2.5), (470, 90, 3), (620, 170, 2), (660, 60, 3), (120, 260, 2),
                    (560, 300, 2.5), (40, 380, 2), (680, 420, 2.5), (250, 330, 2), (420, 230, 2)]:
        body.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFFFFF" fill-opacity=".75"/>')
    body.append(cloud(110, 560, 0.8, 0.9))
    body.append(cloud(610, 470, 0.65, 0.9))
    body.append(cloud(90, 1080, 0.7, 0.85))
    body.append(cloud(650, 1000, 0.85, 0.85))
    # Distant hills at the foot of the sky, under the button tray on most screens.
    body.append(f'<path d="M0,1250 Q120,1170 260,1230 Q400,1150 540,1220 Q640,1180 720,1210 L720,1400 L0,1400 Z" fill="#A38DF0" stroke="{INK}" stroke-width="5"/>')
    write('pictures/bg.svg', 720, 1400, '\n'.join(body) + '\n')


def foot_glyph(cx, cy, s, mirror=False):
    """A white footprint: the sole and five toes."""
    sx = -s if mirror else s
    return (f'<g transform="translate({cx},{cy}) scale({f(sx)},{f(s)})" fill="#FFFFFF" stroke="{INK}" stroke-width="{f(4 / s)}" stroke-linejoin="round">'
            f'<path d="M-4,-8 Q-16,-6 -15,10 Q-14,24 -8,34 Q-2,44 6,40 Q12,36 8,26 Q6,18 11,8 Q16,-4 10,-8 Q4,-11 -4,-8 Z"/>'
            f'<circle cx="-12" cy="-18" r="5"/><circle cx="-3" cy="-22" r="4.5"/><circle cx="5" cy="-21" r="4"/>'
            f'<circle cx="11" cy="-16" r="3.5"/><circle cx="15" cy="-10" r="3"/></g>')


def badge(cx, cy, r, face, light, shade, mirror, uid):
    return (f'<defs>{grad("bf" + uid, light, face, face, 0.6)}</defs>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{shade}" stroke="{INK}" stroke-width="6"/>'
            f'<circle cx="{cx}" cy="{cy - 5}" r="{r - 8}" fill="url(#bf{uid})"/>'
            f'<ellipse cx="{cx}" cy="{cy - r + 16}" rx="{r * 0.5}" ry="7" fill="#FFFFFF" fill-opacity=".4"/>'
            f'<g opacity=".45" transform="translate(0,3)">{foot_glyph(cx, cy - 2, r / 42, mirror).replace("#FFFFFF", INK)}</g>'
            + foot_glyph(cx, cy - 4, r / 42, mirror))


def draw_badges():
    write('pictures/foot_l.svg', 110, 110, badge(55, 55, 50, '#FF5A5F', '#FF9094', '#D23A48', True, 'l') + '\n')
    write('pictures/foot_r.svg', 110, 110, badge(55, 55, 50, '#3DDC84', '#86F2B6', '#1FAA62', False, 'r') + '\n')


def speed_lines(x=0, y=0):
    out = []
    for i, (ly, length, w) in enumerate([(20, 110, 10), (52, 150, 12), (84, 120, 10), (112, 80, 8)]):
        x1 = 160 - length
        out.append(f'<path d="M{x + x1},{y + ly} L{x + 150},{y + ly}" stroke="{INK}" stroke-width="{w + 8}" stroke-linecap="round"/>')
        out.append(f'<path d="M{x + x1},{y + ly} L{x + 150},{y + ly}" stroke="#FFFFFF" stroke-width="{w}" stroke-linecap="round"/>')
    return ''.join(out)


def draw_lines():
    write('pictures/speed_lines.svg', 170, 130, speed_lines(0, 0) + '\n')


def draw_shadow():
    write('pictures/shadow.svg', 130, 30, f'<ellipse cx="65" cy="15" rx="60" ry="11" fill="{INK}" fill-opacity=".3"/>\n')


# ---- guide pictures --------------------------------------------------------------------------

def button(cx, cy, r, face, light, shade, pressed=False):
    drop = 4 if pressed else 9
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{shade}" stroke="{INK}" stroke-width="5"/>'
            f'<circle cx="{cx}" cy="{cy - drop}" r="{r - 4}" fill="{face}" stroke="{INK}" stroke-width="4"/>'
            f'<ellipse cx="{cx - r * 0.3}" cy="{cy - drop - r * 0.4}" rx="{r * 0.32}" ry="{r * 0.18}" fill="{light}" fill-opacity=".8" transform="rotate(-25,{cx - r * 0.3},{cy - drop - r * 0.4})"/>')


def guide_frame(inner):
    return (f'<defs><clipPath id="frame"><rect width="412" height="272" rx="24"/></clipPath>{grad("gsky", "#7E62E0", "#FFE48F", "#A38DF0", 0.5)}'
            f'{RUNNER_DEFS}</defs>'
            f'<g clip-path="url(#frame)"><rect width="412" height="272" fill="url(#gsky)"/>{inner}</g>'
            f'<rect x="3" y="3" width="406" height="266" rx="22" fill="none" stroke="{INK}" stroke-width="6"/>')


def tick(cx, cy, s=1):
    d = f'M{cx - 14 * s},{cy} L{cx - 4 * s},{cy + 11 * s} L{cx + 16 * s},{cy - 12 * s}'
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{14 * s}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="#3DDC84" stroke-width="{7 * s}" stroke-linecap="round" stroke-linejoin="round"/>')


def cross(cx, cy, s=1):
    d = f'M{cx - 12 * s},{cy - 12 * s} L{cx + 12 * s},{cy + 12 * s} M{cx + 12 * s},{cy - 12 * s} L{cx - 12 * s},{cy + 12 * s}'
    return (f'<path d="{d}" stroke="{INK}" stroke-width="{14 * s}" stroke-linecap="round"/>'
            f'<path d="{d}" stroke="#FF5A5F" stroke-width="{7 * s}" stroke-linecap="round"/>')


def arrow(x1, y1, x2, y2):
    return (f'<path d="M{x1},{y1} L{x2},{y2}" stroke="{INK}" stroke-width="11" stroke-linecap="round"/>'
            f'<path d="M{x1},{y1} L{x2},{y2}" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M{x2 - 9},{y2 - 9} L{x2 + 1},{y2} L{x2 - 9},{y2 + 9}" fill="none" stroke="{INK}" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M{x2 - 9},{y2 - 9} L{x2 + 1},{y2} L{x2 - 9},{y2 + 9}" fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')


RED = ('#FF5A5F', '#FF9094', '#D23A48')
GREEN = ('#3DDC84', '#86F2B6', '#1FAA62')


def draw_guides():
    # 1: left, right, left, right in turn, and the runner speeds round the world.
    g = []
    g.append(f'<g transform="translate(206,238) scale(0.62)">{world_body(0, 0, "g1")}{world_light(0, 0, "g1")}</g>')
    g.append(f'<g transform="translate(112,44) scale(0.46)">{speed_lines()}</g>')
    g.append(f'<g transform="translate(160,-4) scale(0.5)">{runner_body(0.1)}</g>')
    g.append(f'<rect x="12" y="178" width="388" height="84" rx="20" fill="{INK}" fill-opacity=".55"/>')
    xs = [52, 148, 244, 340]
    for i, x in enumerate(xs):
        face = RED if i % 2 == 0 else GREEN
        g.append(button(x, 222, 26, *face, pressed=(i == 3)))
        if i < 3:
            g.append(arrow(x + 34, 218, x + 60, 218))
    g.append(tick(370, 186, 0.8))
    write('guide/g8_1.svg', 412, 272, guide_frame(''.join(g)) + '\n')

    # 2: the same button twice is a wrong step; ten laps round the world end the run.
    g = []
    g.append(f'<g transform="translate(300,262) scale(0.5)">{world_body(0, 0, "g2")}{world_light(0, 0, "g2")}</g>')
    g.append(f'<g transform="translate(255,52) scale(0.44)">{runner_body(0.55, "oops")}</g>')
    # A round arrow: one turn of the world is one lap.
    g.append(f'<path d="M{300 - 150},{262 - 40} A154,154 0 0 1 {300 - 70},{262 - 140}" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round"/>'
             f'<path d="M{300 - 150},{262 - 40} A154,154 0 0 1 {300 - 70},{262 - 140}" fill="none" stroke="#FFC93C" stroke-width="6" stroke-linecap="round"/>'
             f'<path d="M{300 - 86},{262 - 152} L{300 - 66},{262 - 141} L{300 - 82},{262 - 124}" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
             f'<path d="M{300 - 86},{262 - 152} L{300 - 66},{262 - 141} L{300 - 82},{262 - 124}" fill="none" stroke="#FFC93C" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')
    g.append(f'<rect x="14" y="20" width="170" height="92" rx="20" fill="{INK}" fill-opacity=".55"/>')
    g.append(button(56, 70, 28, *RED))
    g.append(arrow(90, 66, 114, 66))
    g.append(button(146, 70, 28, *RED, pressed=True))
    g.append(cross(170, 36, 0.9))
    write('guide/g8_2.svg', 412, 272, guide_frame(''.join(g)) + '\n')


def place_pieces():
    # The template's world object carries the turning pieces; they are placed here, beside the
    # pictures they are drawn from.
    import json
    path = os.path.join(OUT, 'template.json')
    t = json.load(open(path))
    stage = next(c for c in t['children'] if c['name'] == 'Stage')
    orbit = next(c for c in stage['children'] if c['name'] == 'Orbit')
    orbit['children'] = world_template()
    with open(path, 'w') as out:
        json.dump(t, out, indent=1)
        out.write('\n')


if __name__ == '__main__':
    place_pieces()
    draw_runner()
    draw_world()
    draw_sky()
    draw_badges()
    draw_lines()
    draw_shadow()
    draw_guides()
