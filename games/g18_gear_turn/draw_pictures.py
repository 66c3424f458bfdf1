#!/usr/bin/env python3
"""Draws the gear pictures and lays out the forty puzzles of the template.

For each of the twenty places there is one puzzle whose asked gear turns left (anticlockwise) and
one whose asked gear turns right; later places have longer trains and more side branches. The
layouts come from a fixed seed, so running this again gives the same files.
  python3 draw.py   (writes pictures/, guide/ and template.json beside this file, and every card
                     side by side in /tmp/g18_cards.svg for a look over the set)
"""
import json
import math
import os
import random

HERE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "games", "g18_gear_turn"))  # the game's content folder
INK = "#1E1446"
TOOTH = 7          # addendum and dedendum around the pitch circle
SIZES = (36, 48, 60, 72)   # pitch radii; teeth = radius / 4, so every pair meshes
CARD = 540
ASKED = (-150.0, 150.0)    # where the asked gear sits on every card (card units, y up), clear of the judgement mark
ASKED_R = 60
INNER = 226                # gears stay inside +-INNER on the card
GAP = 30                   # clearance between gears that do not mesh


def write(rel, text):
    path = os.path.join(HERE, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<defs>{defs}</defs>\n{body}\n</svg>\n')


def gear_outline(cx, cy, r, n):
    pts, P = [], 2 * math.pi / n
    for k in range(n):
        c = k * P
        for rad, a in ((r - TOOTH, c - 0.33 * P), (r + TOOTH, c - 0.16 * P),
                       (r + TOOTH, c + 0.16 * P), (r - TOOTH, c + 0.33 * P)):
            pts.append(f"{cx + rad * math.cos(a):.1f},{cy + rad * math.sin(a):.1f}")
    return " ".join(pts)


METALS = {"steel": ("#D8D5E8", "#B4B0CC", "#8782A8"), "gold": ("#FFE48F", "#FFC93C", "#E0990F")}


def gear_svg(r, metal, tag):
    light, face, shade = METALS[metal]
    half = r + TOOTH + 4
    c = half
    hole = max(4.0, r * 0.12)
    ring = r - TOOTH - 6
    body = (f'<polygon points="{gear_outline(c, c, r, r // 4)}" fill="url(#{tag}f)" stroke="{INK}" '
            f'stroke-width="4.5" stroke-linejoin="round"/>'
            f'<circle cx="{c}" cy="{c}" r="{ring:.1f}" fill="none" stroke="{shade}" stroke-width="5"/>'
            f'<circle cx="{c}" cy="{c}" r="{r * 0.3:.1f}" fill="{shade}" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="{c}" cy="{c}" r="{hole:.1f}" fill="{INK}"/>')
    defs = (f'<radialGradient id="{tag}f" cx="0.5" cy="0.5" r="0.5"><stop offset="0.3" stop-color="{light}"/>'
            f'<stop offset="1" stop-color="{face}"/></radialGradient>')
    return svg(2 * half, 2 * half, body, defs)


def arc_arrow(cx, cy, R, clockwise, colour, width):
    """A 270-degree arc with its head, in SVG coordinates (y down)."""
    a0, a1 = math.radians(150), math.radians(150 + 250)
    p0 = (cx + R * math.cos(a0), cy + R * math.sin(a0))
    p1 = (cx + R * math.cos(a1), cy + R * math.sin(a1))
    t = (-math.sin(a1), math.cos(a1))
    nrm = (math.cos(a1), math.sin(a1))
    h, w = width * 1.7, width * 1.45
    tip = (p1[0] + t[0] * h, p1[1] + t[1] * h)
    b1 = (p1[0] + nrm[0] * w, p1[1] + nrm[1] * w)
    b2 = (p1[0] - nrm[0] * w, p1[1] - nrm[1] * w)
    arc = f"M{p0[0]:.1f},{p0[1]:.1f} A{R},{R} 0 1 1 {p1[0]:.1f},{p1[1]:.1f}"
    head = f"{tip[0]:.1f},{tip[1]:.1f} {b1[0]:.1f},{b1[1]:.1f} {b2[0]:.1f},{b2[1]:.1f}"
    flip = "" if clockwise else f' transform="translate({2 * cx},0) scale(-1,1)"'
    return (f'<g{flip}><path d="{arc}" fill="none" stroke="{INK}" stroke-width="{width + 8}" stroke-linecap="round"/>'
            f'<polygon points="{head}" fill="{INK}" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>'
            f'<path d="{arc}" fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round"/>'
            f'<polygon points="{head}" fill="{colour}" stroke="{colour}" stroke-width="1" stroke-linejoin="round"/></g>')


def question_mark(cx, cy, s):
    hook = (f"M{cx - 14 * s:.1f},{cy - 12 * s:.1f} Q{cx - 14 * s:.1f},{cy - 30 * s:.1f} {cx:.1f},{cy - 30 * s:.1f} "
            f"Q{cx + 15 * s:.1f},{cy - 30 * s:.1f} {cx + 15 * s:.1f},{cy - 15 * s:.1f} "
            f"Q{cx + 15 * s:.1f},{cy - 4 * s:.1f} {cx + 3 * s:.1f},{cy + 1 * s:.1f} L{cx:.1f},{cy + 8 * s:.1f}")
    dot = cy + 24 * s
    return (f'<path d="{hook}" fill="none" stroke="{INK}" stroke-width="{22 * s:.1f}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<circle cx="{cx}" cy="{dot:.1f}" r="{11 * s:.1f}" fill="{INK}"/>'
            f'<path d="{hook}" fill="none" stroke="#FFFFFF" stroke-width="{11 * s:.1f}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<circle cx="{cx}" cy="{dot:.1f}" r="{5.5 * s:.1f}" fill="#FFFFFF"/>')


def disc(cx, cy, r, light, face, shade, tag):
    band = r * 0.12
    return (f'<circle cx="{cx}" cy="{cy + band:.1f}" r="{r}" fill="{shade}" stroke="{INK}" stroke-width="6"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r - 3}" fill="url(#{tag})"/>'
            f'<ellipse cx="{cx}" cy="{cy - r * 0.62:.1f}" rx="{r * 0.5:.1f}" ry="{r * 0.13:.1f}" fill="#FFFFFF" fill-opacity=".4"/>'), \
        (f'<linearGradient id="{tag}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{light}"/>'
         f'<stop offset="1" stop-color="{face}"/></linearGradient>')


def pictures():
    for r in SIZES:
        write(f"pictures/gear_{r}.svg", gear_svg(r, "steel", "s"))
        write(f"pictures/gold_{r}.svg", gear_svg(r, "gold", "g"))
    for name, cw, colour in (("turn_left", False, "#FF5A5F"), ("turn_right", True, "#3DDC84"),
                             ("drive_left", False, "#FFFFFF"), ("drive_right", True, "#FFFFFF")):
        write(f"pictures/{name}.svg", svg(100, 100, arc_arrow(50, 50, 31, cw, colour, 10)))
    body, defs = disc(80, 76, 70, "#A38DF0", "#7E62E0", "#5B3CC4", "cv")
    write("pictures/cover.svg", svg(160, 160, body + question_mark(80, 78, 1.45), defs))
    for name, cw, col in (("badge_left", False, ("#FF9094", "#FF5A5F", "#D23A48")),
                          ("badge_right", True, ("#86F2B6", "#3DDC84", "#1FAA62"))):
        body, defs = disc(40, 37, 33, *col, "bd")
        write(f"pictures/{name}.svg", svg(80, 84, body + arc_arrow(40, 38, 17, cw, "#FFFFFF", 6), defs))
    write("pictures/pointer.svg", svg(72, 80,
          f'<path d="M24,6 L48,6 Q52,6 52,10 L52,38 L64,38 Q70,38 66,43 L39,73 Q36,76 33,73 L6,43 Q2,38 8,38 L20,38 '
          f'L20,10 Q20,6 24,6 Z" fill="url(#pf)" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
          f'<rect x="28" y="12" width="8" height="22" rx="4" fill="#FFFFFF" fill-opacity=".45"/>',
          '<linearGradient id="pf" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFE48F"/>'
          '<stop offset="1" stop-color="#FFC93C"/></linearGradient>'))
    pegs = "".join(f'<circle cx="{x}" cy="{y}" r="4" fill="#EFDDBE"/>'
                   for x in range(60, CARD - 40, 44) for y in range(60, CARD - 40, 44))
    bolts = "".join(f'<circle cx="{x}" cy="{y}" r="9" fill="#D8D5E8" stroke="{INK}" stroke-width="3"/>'
                    f'<path d="M{x - 4},{y - 4} L{x + 4},{y + 4}" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
                    for x in (26, CARD - 26) for y in (26, CARD - 26))
    write("pictures/board.svg", svg(CARD, CARD,
          f'<rect x="4" y="4" width="{CARD - 8}" height="{CARD - 8}" rx="52" fill="#5B3CC4" stroke="{INK}" stroke-width="7"/>'
          f'<rect x="7" y="7" width="{CARD - 14}" height="{CARD - 24}" rx="48" fill="url(#bf)"/>'
          f'<rect x="80" y="14" width="{CARD - 160}" height="8" rx="4" fill="#FFFFFF" fill-opacity=".35"/>'
          f'<rect x="40" y="40" width="{CARD - 80}" height="{CARD - 84}" rx="30" fill="#FFF6E5" stroke="{INK}" stroke-width="5"/>'
          f'{pegs}{bolts}',
          '<linearGradient id="bf" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#A38DF0"/>'
          '<stop offset="1" stop-color="#7E62E0"/></linearGradient>'))
    ghosts = ""
    for cx, cy, r in ((60, 200, 120), (690, 330, 90), (40, 1180, 110), (700, 1060, 140), (600, 60, 70)):
        ghosts += (f'<polygon points="{gear_outline(cx, cy, r, max(8, r // 8))}" fill="#FFFFFF" fill-opacity=".06"/>'
                   f'<circle cx="{cx}" cy="{cy}" r="{r * 0.3:.0f}" fill="#2A1E5C" fill-opacity=".5"/>')
    sparkles = "".join(f'<circle cx="{x}" cy="{y}" r="{s}" fill="#FFFFFF" fill-opacity=".5"/>'
                       for x, y, s in ((150, 420, 4), (560, 520, 3), (110, 900, 3), (620, 800, 4), (360, 150, 3)))
    write("pictures/bg.svg", svg(720, 1400, f'<rect width="720" height="1400" fill="url(#bg)"/>{ghosts}{sparkles}',
          '<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2A1E5C"/>'
          '<stop offset="1" stop-color="#5B3CC4"/></linearGradient>'))


# ---- puzzles -------------------------------------------------------------------------------

# Gears from the driver to the asked gear, and side branches, for each place.
PATH = [2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 7]
BRANCH = [0, 1, 0, 1, 1, 1, 1, 2, 2, 1, 2, 2, 2, 3, 2, 2, 3, 3, 3, 3]


def fits(gears, x, y, r, parent):
    if abs(x) + r + TOOTH > INNER or abs(y) + r + TOOTH > INNER:
        return False
    for i, (gx, gy, gr, *_rest) in enumerate(gears):
        if i != parent and math.hypot(gx - x, gy - y) < gr + r + 2 * TOOTH + GAP:
            return False
    return True


def attach(rng, gears, parent, sizes, downward=False):
    px, py, pr = gears[parent][:3]
    for _ in range(60):
        r = rng.choice(sizes)
        # The train winds down the card, away from the asked gear at the top.
        a = rng.uniform(-math.pi - 0.5, 0.5) if downward else rng.uniform(0, 2 * math.pi)
        x, y = px + (pr + r) * math.cos(a), py + (pr + r) * math.sin(a)
        if fits(gears, x, y, r, parent):
            gears.append([x, y, r, parent, a])
            return True
    return False


def layout(rng, place):
    sizes = SIZES[2:] if PATH[place] <= 2 else SIZES[1:] if PATH[place] <= 3 else SIZES if PATH[place] <= 5 else SIZES[:3]
    while True:
        gears = [[ASKED[0], ASKED[1], ASKED_R, -1, 0.0]]   # x, y, r, parent, angle from parent
        ok = all(attach(rng, gears, len(gears) - 1, sizes, True) for _ in range(PATH[place] - 1))
        driver = len(gears) - 1
        ok = ok and gears[driver][2] >= SIZES[1]   # room on the driver for its arrow
        # Branches hang off the path (never off the driver, which would hint at the path's end).
        for _ in range(BRANCH[place] if ok else 0):
            ok = ok and attach(rng, gears, rng.randrange(0, driver), sizes[:2])
        # A driver at the far side of the card makes the player follow the whole train.
        if ok and gears[driver][1] < (0 if PATH[place] >= 3 else 100):
            return gears, driver


def depth(gears, i):
    d = 0
    while gears[i][3] >= 0:
        i, d = gears[i][3], d + 1
    return d


def phases(rng, gears):
    """Rotations (degrees, anticlockwise) that put each tooth into its neighbour's gap."""
    phase = [rng.uniform(0, 360)]
    for x, y, r, parent, a in gears[1:]:
        pr = gears[parent][2]
        P_p, P_c = 2 * math.pi / (pr // 4), 2 * math.pi / (r // 4)
        f = ((a - math.radians(phase[parent])) / P_p) % 1.0
        phase.append(math.degrees((a + math.pi - (f + 0.5) * P_c) % P_c))
    return phase


def node(name, pos, size, picture=None, rotation=0, children=None, extra=None, active=True):
    n = {"name": name, "rect": {"anchor": "center", "pos": [round(pos[0], 1), round(pos[1], 1)], "size": size}}
    if rotation:
        n["rect"]["rotation"] = round(rotation, 2)
    if not active:
        n["active"] = False
    comps = []
    if picture:
        comps.append({"type": "Image", "picture": f"games/g18/{picture}", "raycastTarget": False})
    comps += extra or []
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def puzzle(rng, place, answer):
    """answer: +1 the asked gear turns left (anticlockwise), -1 right."""
    gears, driver = layout(rng, place)
    # Meshed neighbours turn opposite ways: the driver's turn follows from the asked gear's.
    turn = [answer * (-1) ** depth(gears, i) for i in range(len(gears))]
    rot = phases(rng, gears)
    parts, arrows = [], []
    for i, (x, y, r, *_rest) in enumerate(gears):
        if i == 0:
            continue  # the asked gear is drawn last, under its cover
        parts.append(node(f"Gear{i}", (x, y), [2 * (r + TOOTH + 4)] * 2,
                          f"{'gold' if i == driver else 'gear'}_{r}", rot[i]))
    x, y, r = gears[0][:3]
    parts.append(node("Asked", (x, y), [2 * (r + TOOTH + 4)] * 2, f"gear_{r}", rot[0]))
    dr = gears[driver][2]
    parts.append(node("Drive", gears[driver][:2], [dr * 1.45] * 2,
                      "drive_left" if turn[driver] > 0 else "drive_right"))
    for i, (x, y, r, *_rest) in enumerate(gears):
        arrows.append(node(f"Turn{i}", (x, y), [r * 1.45] * 2, "turn_left" if turn[i] > 0 else "turn_right"))
    side = "L" if answer > 0 else "R"
    return node(f"{side}{place + 1:02d}", (0, 0), [CARD, CARD], "board", children=parts + [
        node("Queue", (0, 900), [CARD, CARD], children=arrows),
        node("Question", (0, 0), [CARD, CARD], children=[node("Cover", ASKED, [164, 164], "cover")]),
    ], extra=[{"type": "RectMask"}], active=False), (gears, driver, turn, rot)


def template():
    rng = random.Random(1807)
    lefts, rights, previews = [], [], []
    for place in range(20):
        for answer, out in ((1, lefts), (-1, rights)):
            p, drawn = puzzle(rng, place, answer)
            out.append(p)
            previews.append((p["name"], *drawn))
    root = {
        "name": "G18",
        "rect": {"anchor": "stretch", "size": [0, 0]},
        "components": [{"type": "G18", "quizzes": "Stage/Quizzes", "arrow": "Stage/ArrowHolder/Arrow",
                        "turnLeft": [f"TurnLeft/{p['name']}" for p in lefts],
                        "turnRight": [f"TurnRight/{p['name']}" for p in rights]}],
        "children": [
            node("BG", (0, 0), [720, 1400], "bg"),
            {"name": "Stage", "rect": {"anchor": "bottom", "pos": [0, 594], "size": [0, 0]}, "children": [
                node("Quizzes", (0, 0), [0, 0]),
                node("ArrowHolder", (ASKED[0], ASKED[1] + 323), [0, 0], children=[node("Arrow", (0, -175), [64, 72], "pointer")]),
            ]},
            {"name": "Legend", "rect": {"anchor": "bottom", "pos": [0, 292], "size": [0, 0]}, "children": [
                node("Left", (-97.5, 0), [62, 65], "badge_left"), node("Right", (97.5, 0), [62, 65], "badge_right")]},
            {"name": "TurnLeft", "rect": {"anchor": "center", "size": [0, 0]}, "active": False, "children": lefts},
            {"name": "TurnRight", "rect": {"anchor": "center", "size": [0, 0]}, "active": False, "children": rights},
        ],
    }
    write("template.json", json.dumps(root, indent=1) + "\n")
    return previews


def nested(rel, x, y, w, h, extra=""):
    """One of our pictures placed in a guide picture."""
    with open(os.path.join(HERE, rel)) as f:
        text = f.read()
    vb = text.split('viewBox="')[1].split('"')[0]
    inner = text.split(">", 1)[1].rsplit("</svg>", 1)[0]
    tag = os.path.basename(rel)[:-4].replace("_", "")
    inner = inner.replace('id="', f'id="{tag}').replace("url(#", f"url(#{tag}")
    return f'<svg x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" viewBox="{vb}" overflow="visible"{extra}>{inner}</svg>'


def card_svg(gears, driver, turn, rot, scale, ox, oy, revealed):
    """A card drawn from the game's pictures, as the game shows it (y down for SVG)."""
    out = [nested("pictures/board.svg", ox, oy, CARD * scale, CARD * scale)]
    cx, cy = ox + CARD * scale / 2, oy + CARD * scale / 2
    for i, (x, y, r, *_rest) in list(enumerate(gears))[1:] + [(0, gears[0])]:
        s = 2 * (r + TOOTH + 4) * scale
        name = f"{'gold' if i == driver else 'gear'}_{r}"
        gx, gy = cx + x * scale, cy - y * scale
        out.append(f'<g transform="rotate({-rot[i]:.2f},{gx:.1f},{gy:.1f})">' +
                   nested(f"pictures/{name}.svg", gx - s / 2, gy - s / 2, s, s) + "</g>")
    for i, (x, y, r, *_rest) in enumerate(gears):
        if i == driver or revealed:
            s = r * 1.45 * scale
            name = ("turn_" if revealed else "drive_") + ("left" if turn[i] > 0 else "right")
            out.append(nested(f"pictures/{name}.svg", cx + x * scale - s / 2, cy - y * scale - s / 2, s, s))
    if not revealed:
        s = 164 * scale
        out.append(nested("pictures/cover.svg", cx + ASKED[0] * scale - s / 2, cy - ASKED[1] * scale - s / 2, s, s))
    return "".join(out)


def guides(previews):
    bg = nested("pictures/bg.svg", -10, -300, 432, 840)
    _, gears, driver, turn, rot = previews[6]
    one = bg + card_svg(gears, driver, turn, rot, 0.44, 87, 20, False)
    one += nested("pictures/pointer.svg", 193, 2, 26, 29)
    for i, (name, cw) in enumerate((("badge_left", False), ("badge_right", True))):
        one += nested(f"pictures/{name}.svg", 40 + i * 292, 150, 40, 42)
        one += (f'<ellipse cx="{60 + i * 292}" cy="240" rx="30" ry="15" fill="{("#FF5A5F", "#3DDC84")[i]}" '
                f'stroke="{INK}" stroke-width="4"/>')
    write("guide/g18_1.svg", svg(412, 272, one))
    two = bg + card_svg(gears, driver, turn, rot, 0.44, 87, 20, True)
    left = turn[0] > 0
    x = 40 if left else 332
    two += (f'<ellipse cx="{x + 20}" cy="250" rx="30" ry="15" fill="{"#D23A48" if left else "#1FAA62"}" '
            f'stroke="{INK}" stroke-width="4"/>')
    two += nested(f"pictures/badge_{'left' if left else 'right'}.svg", x, 150, 40, 42)
    two += nested("pictures/pointer.svg", x + 6, 200, 28, 31)
    write("guide/g18_2.svg", svg(412, 272, two))
    # Every card side by side, for a look over the whole set.
    sheet = []
    for k, (name, gears, driver, turn, rot) in enumerate(previews):
        sheet.append(card_svg(gears, driver, turn, rot, 0.5, (k % 8) * 280, (k // 8) * 560, False))
        sheet.append(card_svg(gears, driver, turn, rot, 0.5, (k % 8) * 280, (k // 8) * 560 + 280, True))
    with open("/tmp/g18_cards.svg", "w") as f:
        f.write(svg(8 * 280, 5 * 560, "".join(sheet)))


if __name__ == "__main__":
    pictures()
    guides(template())
