#!/usr/bin/env python3
"""Draws the key and lock pictures: 16 keys, 16 locks (lock i shows the emblem of key i), the
shackle, the background and the two guide pictures. Run from the repository root; writes into
content/games/g14_key_and_lock/."""
import math
import os

OUT = "content/games/g14_key_and_lock"
INK = "#1E1446"
COLOURS = {  # face, light, shade
    "red": ("#FF5A5F", "#FF9094", "#D23A48"),
    "green": ("#3DDC84", "#86F2B6", "#1FAA62"),
    "blue": ("#3FA7FF", "#8FCDFF", "#1F78D2"),
    "gold": ("#FFC93C", "#FFE48F", "#E0990F"),
    "pink": ("#FF6FB5", "#FFA8D3", "#D8468E"),
}
# Four sets of four: by colour, by shape, then both at once.
KEYS = [
    ("circle", "red"), ("circle", "green"), ("circle", "blue"), ("circle", "gold"),
    ("star", "pink"), ("heart", "pink"), ("diamond", "pink"), ("triangle", "pink"),
    ("star", "red"), ("heart", "red"), ("star", "blue"), ("heart", "blue"),
    ("diamond", "green"), ("triangle", "green"), ("diamond", "gold"), ("triangle", "gold"),
]
SILVER = ("#DDE3EA", "#FFFFFF", "#A9B3BF")
BRASS = ("#FFD43B", "#FFF09A", "#E0A10C")


def shape_path(shape, cx, cy, s):
    """The emblem outline, about 2s across, centred on (cx, cy)."""
    if shape == "circle":
        return f"M{cx - s},{cy} a{s},{s} 0 1 0 {2 * s},0 a{s},{s} 0 1 0 {-2 * s},0 Z"
    if shape == "star":
        pts = []
        for i in range(10):
            r = s * 1.18 if i % 2 == 0 else s * 0.58
            a = -math.pi / 2 + i * math.pi / 5
            pts.append(f"{cx + r * math.cos(a):.1f},{cy + 0.06 * s + r * math.sin(a):.1f}")
        return "M" + " L".join(pts) + " Z"
    if shape == "heart":
        k = s / 50
        def p(x, y):
            return f"{cx + x * k:.1f},{cy + y * k:.1f}"
        return (f"M{p(0, 48)} C{p(-30, 26)} {p(-56, 8)} {p(-56, -16)} C{p(-56, -40)} {p(-36, -52)} {p(-22, -52)} "
                f"C{p(-10, -52)} {p(-2, -44)} {p(0, -34)} C{p(2, -44)} {p(10, -52)} {p(22, -52)} "
                f"C{p(36, -52)} {p(56, -40)} {p(56, -16)} C{p(56, 8)} {p(30, 26)} {p(0, 48)} Z")
    if shape == "diamond":
        return f"M{cx},{cy - s * 1.12} L{cx + s * 0.9},{cy} L{cx},{cy + s * 1.12} L{cx - s * 0.9},{cy} Z"
    if shape == "triangle":
        return f"M{cx},{cy - s * 1.05} L{cx + s * 1.1},{cy + s * 0.85} L{cx - s * 1.1},{cy + s * 0.85} Z"
    raise ValueError(shape)


def emblem(uid, shape, colour, cx, cy, s, stroke=6, hole=False):
    """A raised emblem: gradient face, shade band at its bottom, highlight near its top, ink outline."""
    face, light, shade = COLOURS[colour]
    d = shape_path(shape, cx, cy, s)
    out = [f'<defs><linearGradient id="{uid}_g" x1="0" y1="0" x2="0" y2="1">'
           f'<stop offset="0" stop-color="{light}"/><stop offset="0.45" stop-color="{face}"/></linearGradient>'
           f'<clipPath id="{uid}_c"><path d="{d}"/></clipPath></defs>',
           f'<path d="{d}" fill="url(#{uid}_g)"/>',
           f'<g clip-path="url(#{uid}_c)"><rect x="{cx - 2 * s}" y="{cy + s * 0.72}" width="{4 * s}" height="{2 * s}" fill="{shade}"/>'
           f'<ellipse cx="{cx - s * 0.2}" cy="{cy - s * 0.55}" rx="{s * 0.5}" ry="{s * 0.2}" fill="#FFFFFF" fill-opacity=".45"/></g>']
    if hole:
        out.append(f'<circle cx="{cx}" cy="{cy + s * 0.1}" r="{s * 0.2}" fill="{INK}" fill-opacity=".85"/>')
    out.append(f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{stroke}" stroke-linejoin="round"/>')
    return "".join(out)


def key_body(uid, index):
    """A key 130 x 300, blade up, its bow the emblem of its lock."""
    shape, colour = KEYS[index]
    # Each key of a set has its own bit pattern, as real keys do.
    bits = [(30, 50, 96), (62, 80, 92)] if index % 2 == 0 else [(28, 44, 92), (52, 68, 98), (76, 90, 90)]
    blade = "M58,14 H72 Q79,14 79,22"
    for top, bottom, reach in bits:
        blade += f" V{top} H{reach} V{bottom} H79"
    blade += " V186 H51 V22 Q51,14 58,14 Z"
    return (f'<defs><linearGradient id="{uid}_m" x1="0" y1="0" x2="1" y2="0">'
            f'<stop offset="0" stop-color="{SILVER[1]}"/><stop offset="0.6" stop-color="{SILVER[0]}"/>'
            f'<stop offset="1" stop-color="{SILVER[2]}"/></linearGradient></defs>'
            f'<path d="{blade}" fill="url(#{uid}_m)" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<rect x="56" y="24" width="6" height="150" rx="3" fill="#FFFFFF" fill-opacity=".6"/>'
            f'<rect x="40" y="172" width="50" height="22" rx="9" fill="url(#{uid}_m)" stroke="{INK}" stroke-width="5"/>'
            + emblem(uid + "_e", shape, colour, 65, 240, 46, stroke=6, hole=True))


def lock_body(uid, index, opened=False):
    """A padlock body 250 x 220 with the emblem of key `index` on a dark plate, keyhole at its foot."""
    shape, colour = KEYS[index]
    return (f'<defs><linearGradient id="{uid}_b" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{BRASS[1]}"/><stop offset="0.35" stop-color="{BRASS[0]}"/></linearGradient>'
            f'<clipPath id="{uid}_c"><rect x="8" y="8" width="234" height="204" rx="44"/></clipPath></defs>'
            f'<rect x="8" y="8" width="234" height="204" rx="44" fill="url(#{uid}_b)"/>'
            f'<g clip-path="url(#{uid}_c)"><rect x="0" y="196" width="250" height="30" fill="{BRASS[2]}"/>'
            f'<rect x="40" y="18" width="170" height="14" rx="7" fill="#FFFFFF" fill-opacity=".45"/></g>'
            f'<rect x="8" y="8" width="234" height="204" rx="44" fill="none" stroke="{INK}" stroke-width="7"/>'
            + "".join(f'<circle cx="{x}" cy="{y}" r="7" fill="{BRASS[2]}" stroke="{INK}" stroke-width="3"/>'
                      for x, y in ((36, 40), (214, 40), (36, 176), (214, 176)))
            + f'<circle cx="125" cy="104" r="66" fill="#2A1E5C" stroke="{INK}" stroke-width="6"/>'
            f'<circle cx="125" cy="104" r="57" fill="none" stroke="#5B3CC4" stroke-width="5"/>'
            + emblem(uid + "_e", shape, colour, 125, 104, 40, stroke=6)
            + f'<rect x="113" y="184" width="24" height="26" rx="10" fill="{INK}"/>'
            f'<rect x="121" y="200" width="8" height="14" rx="3" fill="{INK}"/>')


def shackle_body(uid):
    """The shackle 180 x 200: a steel hoop whose legs go down into the body."""
    d = "M30,206 V90 A60,60 0 0 1 150,90 V206"
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="42"/>'
            f'<path d="{d}" fill="none" stroke="{SILVER[2]}" stroke-width="30"/>'
            f'<path d="M26,206 V90 A64,64 0 0 1 154,90 V206" fill="none" stroke="{SILVER[0]}" stroke-width="20"/>'
            f'<path d="M22,150 V92 A68,68 0 0 1 70,27" fill="none" stroke="#FFFFFF" stroke-opacity=".7" '
            f'stroke-width="6" stroke-linecap="round"/>')


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}\n</svg>\n')


def background(uid):
    """720 x 1400: a vault wall in the house violet with a studded door; the hasp sits where the
    shackle hangs (the lock's body centre is 590 from the top, its hoop top 365)."""
    parts = [f'<defs><linearGradient id="{uid}_sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2A1E5C"/>'
             f'<stop offset="1" stop-color="#5B3CC4"/></linearGradient>'
             f'<linearGradient id="{uid}_door" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#7E62E0"/>'
             f'<stop offset="1" stop-color="#5B3CC4"/></linearGradient>'
             f'<radialGradient id="{uid}_glow" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFE14D" stop-opacity=".35"/>'
             f'<stop offset="1" stop-color="#FFE14D" stop-opacity="0"/></radialGradient></defs>',
             f'<rect width="720" height="1400" fill="url(#{uid}_sky)"/>']
    # Wall bricks, faint.
    for row in range(0, 24):
        y = 40 + row * 58
        off = 0 if row % 2 == 0 else 60
        for col in range(-1, 7):
            x = off + col * 120
            parts.append(f'<rect x="{x + 4}" y="{y}" width="112" height="50" rx="12" fill="#FFFFFF" fill-opacity=".04"/>')
    # The door: arched, planks, iron bands with studs.
    door = "M130,1120 V330 A230,230 0 0 1 590,330 V1120 Z"
    parts.append(f'<defs><clipPath id="{uid}_dc"><path d="{door}"/></clipPath></defs>')
    parts.append(f'<path d="{door}" fill="url(#{uid}_door)"/>')
    parts.append(f'<g clip-path="url(#{uid}_dc)">')
    for x in range(130, 590, 92):
        parts.append(f'<path d="M{x},80 V1120" stroke="{INK}" stroke-opacity=".35" stroke-width="5"/>')
        parts.append(f'<path d="M{x + 12},120 V1120" stroke="#FFFFFF" stroke-opacity=".08" stroke-width="8"/>')
    for y in (250, 760, 1000):
        parts.append(f'<rect x="120" y="{y}" width="480" height="44" fill="#2A1E5C" stroke="{INK}" stroke-width="5"/>')
        parts.append(f'<rect x="120" y="{y + 6}" width="480" height="7" fill="#FFFFFF" fill-opacity=".12"/>')
        for x in range(160, 580, 70):
            parts.append(f'<circle cx="{x}" cy="{y + 22}" r="7" fill="#8782A8" stroke="{INK}" stroke-width="3"/>')
    parts.append('</g>')
    parts.append(f'<path d="{door}" fill="none" stroke="{INK}" stroke-width="7"/>')
    parts.append(f'<path d="M112,1120 V330 A248,248 0 0 1 608,330 V1120" fill="none" stroke="#2A1E5C" stroke-width="22"/>')
    parts.append(f'<path d="M100,1120 V330 A260,260 0 0 1 620,330 V1120" fill="none" stroke="{INK}" stroke-width="5"/>')
    # Glow around the lock, and the hasp the shackle passes through.
    parts.append(f'<ellipse cx="360" cy="560" rx="250" ry="250" fill="url(#{uid}_glow)"/>')
    parts.append(f'<rect x="300" y="330" width="120" height="140" rx="22" fill="#8782A8" stroke="{INK}" stroke-width="6"/>')
    parts.append(f'<rect x="312" y="340" width="96" height="10" rx="5" fill="#FFFFFF" fill-opacity=".35"/>')
    parts.append(f'<path d="M336,420 V392 A24,24 0 0 1 384,392 V420" fill="none" stroke="{INK}" stroke-width="22" stroke-linecap="round"/>')
    parts.append(f'<path d="M336,420 V392 A24,24 0 0 1 384,392 V420" fill="none" stroke="#B4B0CC" stroke-width="12" stroke-linecap="round"/>')
    for x, y in ((318, 350), (402, 350), (318, 450), (402, 450)):
        parts.append(f'<circle cx="{x}" cy="{y}" r="5" fill="#D8D5E8" stroke="{INK}" stroke-width="3"/>')
    # A few sparkles in the dark.
    for x, y, r in ((60, 200, 3), (660, 260, 2), (40, 700, 2), (680, 820, 3), (70, 1040, 2), (650, 560, 2)):
        parts.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFFFFF" fill-opacity=".6"/>')
    return "".join(parts)


def lintel(uid):
    """720 x 150: the stone beam over the door, in front of a padlock that has left upwards."""
    parts = [f'<defs><linearGradient id="{uid}_g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2A1E5C"/>'
             f'<stop offset="1" stop-color="#4A31A8"/></linearGradient></defs>',
             '<rect x="0" y="0" width="720" height="138" fill="url(#{0}_g)"/>'.format(uid)]
    for row, y in enumerate((6, 52, 98)):
        off = 0 if row % 2 == 0 else 70
        for col in range(-1, 6):
            x = off + col * 140
            parts.append(f'<rect x="{x + 5}" y="{y}" width="130" height="38" rx="12" fill="#FFFFFF" fill-opacity=".06"/>')
    parts.append(f'<rect x="0" y="126" width="720" height="12" fill="#2A1E5C"/>')
    parts.append(f'<path d="M0,138 H720" stroke="{INK}" stroke-width="7"/>')
    parts.append(f'<rect x="0" y="141" width="720" height="9" fill="{INK}" fill-opacity=".3"/>')
    return "".join(parts)


def placed(body, x, y, scale=1.0, rotate=0.0, pivot=(0, 0)):
    t = f"translate({x},{y})"
    if rotate:
        t += f" rotate({rotate},{pivot[0]},{pivot[1]})"
    if scale != 1:
        t += f" scale({scale})"
    return f'<g transform="{t}">{body}</g>'


def button(cx, cy, colour, glyph="", lit=False):
    face, light, shade = COLOURS[colour]
    out = ""
    if lit:
        for i in range(8):
            a = i * math.pi / 4
            x0, y0 = cx + 46 * math.cos(a), cy + 46 * math.sin(a)
            x1, y1 = cx + 58 * math.cos(a), cy + 58 * math.sin(a)
            out += f'<path d="M{x0:.1f},{y0:.1f} L{x1:.1f},{y1:.1f}" stroke="#FFE14D" stroke-width="6" stroke-linecap="round"/>'
    drop = 2 if lit else 8
    out += (f'<circle cx="{cx}" cy="{cy + 2}" r="34" fill="{shade}" stroke="{INK}" stroke-width="5"/>'
            f'<circle cx="{cx}" cy="{cy + 2 - drop}" r="34" fill="{face}" stroke="{INK}" stroke-width="5"/>'
            f'<ellipse cx="{cx - 8}" cy="{cy - 12 - drop}" rx="14" ry="8" fill="#FFFFFF" fill-opacity=".45"/>')
    y = cy - drop + 2
    if glyph == "left":
        out += (f'<path d="M{cx + 8},{y - 14} L{cx - 10},{y} L{cx + 8},{y + 14}" fill="none" stroke="{INK}" '
                f'stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
                f'<path d="M{cx + 8},{y - 14} L{cx - 10},{y} L{cx + 8},{y + 14}" fill="none" stroke="#FFFFFF" '
                f'stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')
    elif glyph == "right":
        out += (f'<path d="M{cx - 8},{y - 14} L{cx + 10},{y} L{cx - 8},{y + 14}" fill="none" stroke="{INK}" '
                f'stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
                f'<path d="M{cx - 8},{y - 14} L{cx + 10},{y} L{cx - 8},{y + 14}" fill="none" stroke="#FFFFFF" '
                f'stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')
    elif glyph == "up":
        out += (f'<path d="M{cx - 14},{y + 8} L{cx},{y - 10} L{cx + 14},{y + 8}" fill="none" stroke="{INK}" '
                f'stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
                f'<path d="M{cx - 14},{y + 8} L{cx},{y - 10} L{cx + 14},{y + 8}" fill="none" stroke="#FFFFFF" '
                f'stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')
    return out


def guide(uid, scene, buttons, badge, hasp):
    """412 x 272: the play field, the hasp of the door at `hasp`, above a strip of the buttons."""
    k = 0.55
    return (f'<defs><clipPath id="{uid}_f"><rect width="412" height="272" rx="22"/></clipPath></defs>'
            f'<g clip-path="url(#{uid}_f)"><rect width="412" height="272" fill="#2A1E5C"/>'
            + placed(background(uid + "_bg"), hasp[0] - 360 * k, hasp[1] - 400 * k, k)
            + scene
            + f'<rect x="0" y="206" width="412" height="66" fill="#2A1E5C"/><path d="M0,206 H412" stroke="{INK}" stroke-width="5"/>'
            + buttons + badge + '</g>'
            f'<rect x="2.5" y="2.5" width="407" height="267" rx="22" fill="none" stroke="{INK}" stroke-width="5"/>')


def badge_check(cx, cy):
    return (f'<circle cx="{cx}" cy="{cy}" r="24" fill="#3DDC84" stroke="{INK}" stroke-width="5"/>'
            f'<path d="M{cx - 11},{cy + 1} L{cx - 3},{cy + 9} L{cx + 12},{cy - 8}" fill="none" stroke="#FFFFFF" '
            f'stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>')


def padlock(uid, index, cx, cy, k, open_by=0.0):
    """The shackle and body as the game stacks them: the hoop 125 above the body's centre."""
    return (placed(shackle_body(uid + "_s"), cx - 90 * k, cy - (125 + open_by + 100) * k, k)
            + placed(lock_body(uid + "_l", index), cx - 125 * k, cy - 110 * k, k))


def arrow(d, head):
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round"/>'
            f'<path d="{head}" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="#FFE14D" stroke-width="6" stroke-linecap="round"/>'
            f'<path d="{head}" fill="none" stroke="#FFE14D" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>')


def guide_leaf():
    # The lock wants the blue circle; left and right turn the ring of keys to it.
    k = 0.55
    fan = ""
    for index, turn, fade in ((1, -16, ".6"), (2, 16, ".6"), (0, 0, "1")):
        body = placed(key_body(f"gl_k{index}", index), 290 - 65 * k, 30, k, rotate=turn, pivot=(65 * k, 420 * k))
        fan += f'<g opacity="{fade}">{body}</g>'
    scene = (padlock("gl_p", 2, 104, 118, k) + fan
             + arrow("M226,48 Q290,14 354,48", "M342,34 L356,50 L338,58")
             + arrow("M354,48 Q290,14 226,48", "M238,34 L224,50 L242,58"))
    buttons = button(94, 240, "red", "left", lit=True) + button(206, 240, "green", "up") + button(318, 240, "blue", "right", lit=True)
    return guide("gl", scene, buttons, "", (104, 118 - 190 * k))


def guide_try():
    # The key that matches goes in with the middle button and the shackle springs open.
    k = 0.38
    scene = (placed(key_body("gt_k", 10), 206 - 65 * k, 84, k)
             + padlock("gt_p", 10, 206, 110, k, open_by=130)
             + "".join(f'<path d="M{206 + 70 * math.cos(a):.1f},{70 + 50 * math.sin(a):.1f} '
                       f'L{206 + 90 * math.cos(a):.1f},{70 + 64 * math.sin(a):.1f}" stroke="#FFE14D" stroke-width="6" '
                       f'stroke-linecap="round"/>' for a in (math.pi * 0.9, math.pi * 1.1, math.pi * 1.9, math.pi * 2.1)))
    buttons = button(94, 240, "red", "left") + button(206, 240, "green", "up", lit=True) + button(318, 240, "blue", "right")
    return guide("gt", scene, buttons, badge_check(330, 50), (206, 110 - 190 * k))


def main():
    os.makedirs(f"{OUT}/pictures", exist_ok=True)
    os.makedirs(f"{OUT}/guide", exist_ok=True)
    for i in range(16):
        with open(f"{OUT}/pictures/key_{i}.svg", "w") as f:
            f.write(svg(130, 300, key_body("k", i)))
        with open(f"{OUT}/pictures/lock_{i}.svg", "w") as f:
            f.write(svg(250, 220, lock_body("l", i)))
    with open(f"{OUT}/pictures/shackle.svg", "w") as f:
        f.write(svg(180, 200, shackle_body("s")))
    with open(f"{OUT}/pictures/lintel.svg", "w") as f:
        f.write(svg(720, 150, lintel("li")))
    with open(f"{OUT}/pictures/bg.svg", "w") as f:
        f.write(svg(720, 1400, background("bg")))
    with open(f"{OUT}/guide/g14_1.svg", "w") as f:
        f.write(svg(412, 272, guide_leaf()))
    with open(f"{OUT}/guide/g14_2.svg", "w") as f:
        f.write(svg(412, 272, guide_try()))


if __name__ == "__main__":
    main()
