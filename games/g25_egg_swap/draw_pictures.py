#!/usr/bin/env python3
"""Draws the egg swap pictures: the barn, the three nests, the egg (shell and lid drawn apart so the
lid can lift), the chick and the two guide pictures. Run from anywhere; writes beside this file."""
import math
import os

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "games", "g25_egg_swap"))  # the game's content folder
INK = "#1E1446"
RED = ("#FF5A5F", "#FF9094", "#D23A48")
GREEN = ("#3DDC84", "#86F2B6", "#1FAA62")
BLUE = ("#3FA7FF", "#8FCDFF", "#1F78D2")
GOLD = ("#FFC93C", "#FFE48F", "#E0990F")
ORANGE = ("#FF9F43", "#FFC68C", "#DD7420")
CREAM = ("#FFF6E5", "#FFFFFF", "#EFDDBE")
BUTTONS = [RED, GREEN, BLUE]

# The egg, in a 150 x 200 picture whose centre is the egg's origin: an upper half ellipse over a
# rounder lower one, cracked along a zigzag a little above its widest line.
EGG_W, EGG_H = 150, 200
CX, WIDE, RX, RY_TOP, RY_BOTTOM = 75, 118, 68, 104, 76
CRACK, TEETH, TOOTH = 100, 7, 9


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            + body + '</svg>\n')


def write(rel, text):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def grad(uid, light, face, stop=0.45):
    return (f'<linearGradient id="{uid}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{light}"/>'
            f'<stop offset="{stop}" stop-color="{face}"/></linearGradient>')


def stroke(w):
    return f'stroke="{INK}" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round"'


def crack_points(ox=0, oy=0, s=1.0):
    x0 = RX * math.sqrt(1 - ((WIDE - CRACK) / RY_TOP) ** 2)
    pts = []
    for i in range(2 * TEETH + 1):
        x = CX - x0 + 2 * x0 * i / (2 * TEETH)
        y = CRACK + (TOOTH / 2 if i % 2 == 0 else -TOOTH / 2)
        pts.append((ox + x * s, oy + y * s))
    return pts, x0


def lid_path(ox=0, oy=0, s=1.0):
    pts, x0 = crack_points(ox, oy, s)
    d = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    lx, ly = pts[0]
    return d + f" A{RX * s},{RY_TOP * s} 0 0 0 {lx:.1f},{ly:.1f} Z"


def body_path(ox=0, oy=0, s=1.0):
    pts, x0 = crack_points(ox, oy, s)
    d = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    right, left = (ox + (CX + RX) * s, oy + WIDE * s), (ox + (CX - RX) * s, oy + WIDE * s)
    bottom = (ox + CX * s, oy + (WIDE + RY_BOTTOM) * s)
    lx, ly = pts[0]
    return (d + f" A{RX * s},{RY_TOP * s} 0 0 1 {right[0]:.1f},{right[1]:.1f}"
            f" A{RX * s},{RY_BOTTOM * s} 0 0 1 {bottom[0]:.1f},{bottom[1]:.1f}"
            f" A{RX * s},{RY_BOTTOM * s} 0 0 1 {left[0]:.1f},{left[1]:.1f}"
            f" A{RX * s},{RY_TOP * s} 0 0 1 {lx:.1f},{ly:.1f} Z")


SPOTS_LID = [(58, 78, 6), (92, 34, 5), (102, 70, 8), (76, 56, 4)]
SPOTS_BODY = [(46, 130, 8), (84, 118, 5), (108, 146, 9), (70, 166, 6), (38, 160, 4)]


def shell(uid, path, spots, band, ox=0, oy=0, s=1.0, w=6):
    """A cream shell piece: gradient face, blue spots, a shade band at its foot, a highlight, ink."""
    face, light, shade = CREAM
    out = [f'<defs>{grad(uid + "g", light, face, 0.5)}<clipPath id="{uid}c"><path d="{path}"/></clipPath></defs>',
           f'<path d="{path}" fill="url(#{uid}g)"/>', f'<g clip-path="url(#{uid}c)">']
    for x, y, r in spots:
        out.append(f'<circle cx="{ox + x * s:.1f}" cy="{oy + y * s:.1f}" r="{r * s:.1f}" fill="{BLUE[1]}"/>')
    if band:
        out.append(f'<ellipse cx="{ox + CX * s:.1f}" cy="{oy + (WIDE + RY_BOTTOM + 2) * s:.1f}" rx="{RX * 1.1 * s:.1f}" '
                   f'ry="{30 * s:.1f}" fill="{shade}"/>')
        pts, _ = crack_points(ox, oy + 9 * s, s)
        rim = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)
        out.append(f'<path d="{rim}" fill="none" stroke="{shade}" stroke-width="{9 * s:.1f}" stroke-linejoin="round"/>')
    else:
        out.append(f'<ellipse cx="{ox + 50 * s:.1f}" cy="{oy + 40 * s:.1f}" rx="{13 * s:.1f}" ry="{22 * s:.1f}" '
                   f'fill="#FFFFFF" fill-opacity=".45" transform="rotate(28,{ox + 50 * s:.1f},{oy + 40 * s:.1f})"/>')
    out.append('</g>')
    out.append(f'<path d="{path}" fill="none" {stroke(w)}/>')
    return "".join(out)


def egg_body(uid, ox=0, oy=0, s=1.0, w=6):
    return shell(uid, body_path(ox, oy, s), SPOTS_BODY, True, ox, oy, s, w)


def egg_lid(uid, ox=0, oy=0, s=1.0, w=6):
    return shell(uid, lid_path(ox, oy, s), SPOTS_LID, False, ox, oy, s, w)


def chick(uid, ox=0, oy=0, s=1.0, w=6):
    """The chick in a 130 x 140 picture: a round gold body, wings up, a beak, a tuft; feet at the foot."""
    face, light, shade = GOLD

    def p(x, y):
        return f"{ox + x * s:.1f},{oy + y * s:.1f}"

    body = f"M{p(65, 22)} C{p(104, 22)} {p(118, 58)} {p(116, 86)} C{p(114, 118)} {p(94, 132)} {p(65, 132)} " \
           f"C{p(36, 132)} {p(16, 118)} {p(14, 86)} C{p(12, 58)} {p(26, 22)} {p(65, 22)} Z"
    out = [f'<defs>{grad(uid + "g", light, face)}<clipPath id="{uid}c"><path d="{body}"/></clipPath></defs>']
    # Small wings at the sides, flapping out.
    for side in (-1, 1):
        wing = (f"M{p(65 + side * 46, 70)} C{p(65 + side * 66, 62)} {p(65 + side * 72, 78)} {p(65 + side * 64, 96)} "
                f"C{p(65 + side * 58, 108)} {p(65 + side * 48, 108)} {p(65 + side * 42, 100)} Z")
        out.append(f'<path d="{wing}" fill="{shade}" {stroke(w * 0.8)}/>')
    tuft = f"M{p(58, 26)} Q{p(52, 6)} {p(64, 4)} Q{p(62, 14)} {p(70, 10)} Q{p(78, 18)} {p(70, 26)} Z"
    out.append(f'<path d="{tuft}" fill="{face}" {stroke(w * 0.7)}/>')
    out.append(f'<path d="{body}" fill="url(#{uid}g)"/>')
    out.append(f'<g clip-path="url(#{uid}c)"><ellipse cx="{ox + 65 * s:.1f}" cy="{oy + 136 * s:.1f}" rx="{60 * s:.1f}" '
               f'ry="{18 * s:.1f}" fill="{shade}"/><ellipse cx="{ox + 44 * s:.1f}" cy="{oy + 42 * s:.1f}" rx="{16 * s:.1f}" '
               f'ry="{9 * s:.1f}" fill="#FFFFFF" fill-opacity=".45" transform="rotate(-30,{ox + 44 * s:.1f},{oy + 42 * s:.1f})"/></g>')
    out.append(f'<path d="{body}" fill="none" {stroke(w)}/>')
    for ex in (48, 82):
        out.append(f'<circle cx="{ox + ex * s:.1f}" cy="{oy + 64 * s:.1f}" r="{7 * s:.1f}" fill="{INK}"/>')
        out.append(f'<circle cx="{ox + (ex + 2.5) * s:.1f}" cy="{oy + 61 * s:.1f}" r="{2.4 * s:.1f}" fill="#FFFFFF"/>')
    for cx in (36, 94):
        out.append(f'<ellipse cx="{ox + cx * s:.1f}" cy="{oy + 84 * s:.1f}" rx="{9 * s:.1f}" ry="{5 * s:.1f}" '
                   f'fill="{RED[1]}" fill-opacity=".75"/>')
    beak = f"M{p(54, 76)} L{p(76, 76)} L{p(65, 92)} Z"
    out.append(f'<path d="{beak}" fill="{ORANGE[0]}" {stroke(w * 0.6)}/>')
    return "".join(out)


def nest(uid, colour, ox=0, oy=0, s=1.0, w=6):
    """A straw nest, 200 x 90: a ring of woven straw round a hollow, with a coloured pad in front
    naming the button of its place."""
    cx, cy = ox + 100 * s, oy + 40 * s

    def ell(rx, ry, dy=0):
        return f'cx="{cx:.1f}" cy="{cy + dy * s:.1f}" rx="{rx * s:.1f}" ry="{ry * s:.1f}"'

    out = [f'<ellipse {ell(96, 34, 10)} fill="{INK}" fill-opacity=".3"/>',
           f'<ellipse {ell(92, 32, 4)} fill="{GOLD[2]}" {stroke(w)}/>',
           f'<ellipse {ell(88, 26, 0)} fill="{GOLD[0]}"/>',
           f'<ellipse {ell(62, 14, -4)} fill="{ORANGE[2]}" {stroke(w * 0.6)}/>']
    # Woven straws round the ring, light on the top half, darker on the front.
    for i in range(14):
        a0 = i * 2 * math.pi / 14
        a1 = a0 + 2 * math.pi / 14 * 0.8
        rx, ry = 76 * s, 21 * s
        x0, y0 = cx + rx * math.cos(a0), cy + 2 * s + ry * math.sin(a0)
        x1, y1 = cx + rx * math.cos(a1), cy + 2 * s + ry * math.sin(a1)
        front = math.sin((a0 + a1) / 2) > 0
        col = GOLD[1] if not front else "#FFFFFF"
        op = ".9" if not front else ".55"
        out.append(f'<path d="M{x0:.1f},{y0:.1f} A{rx:.1f},{ry:.1f} 0 0 1 {x1:.1f},{y1:.1f}" fill="none" stroke="{col}" '
                   f'stroke-opacity="{op}" stroke-width="{5 * s:.1f}" stroke-linecap="round"/>')
    for x, y, a in ((14, 30, -30), (186, 28, 30), (40, 62, 20), (160, 64, -20)):
        px, py = ox + x * s, oy + y * s
        out.append(f'<path d="M{px - 12 * s:.1f},{py:.1f} L{px + 12 * s:.1f},{py:.1f}" stroke="{INK}" stroke-width="{9 * s:.1f}" '
                   f'stroke-linecap="round" transform="rotate({a},{px:.1f},{py:.1f})"/>')
        out.append(f'<path d="M{px - 12 * s:.1f},{py:.1f} L{px + 12 * s:.1f},{py:.1f}" stroke="{GOLD[1]}" stroke-width="{4 * s:.1f}" '
                   f'stroke-linecap="round" transform="rotate({a},{px:.1f},{py:.1f})"/>')
    pf, pl, ps = colour
    px, py, pw, ph = cx - 26 * s, oy + 58 * s, 52 * s, 28 * s
    out.append(f'<rect x="{px:.1f}" y="{py:.1f}" width="{pw:.1f}" height="{ph:.1f}" rx="{13 * s:.1f}" fill="{ps}" {stroke(w * 0.75)}/>')
    out.append(f'<rect x="{px + 3 * s:.1f}" y="{py + 2 * s:.1f}" width="{pw - 6 * s:.1f}" height="{ph - 11 * s:.1f}" rx="{8 * s:.1f}" fill="{pf}"/>')
    out.append(f'<rect x="{px + 11 * s:.1f}" y="{py + 5 * s:.1f}" width="{pw - 22 * s:.1f}" height="{4 * s:.1f}" rx="{2 * s:.1f}" '
               f'fill="#FFFFFF" fill-opacity=".45"/>')
    return "".join(out)


def barn(uid):
    """720 x 1400: a barn at night, planks and a round window with the moon, a floor of hay."""
    out = [f'<defs><linearGradient id="{uid}w" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2A1E5C"/>'
           f'<stop offset="1" stop-color="#5B3CC4"/></linearGradient>{grad(uid + "h", GOLD[1], GOLD[0], 0.35)}'
           f'<radialGradient id="{uid}glow" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="{GOLD[1]}" stop-opacity=".35"/>'
           f'<stop offset="1" stop-color="{GOLD[1]}" stop-opacity="0"/></radialGradient>'
           f'</defs>',
           f'<rect width="720" height="1400" fill="url(#{uid}w)"/>']
    for x in range(0, 720, 80):
        out.append(f'<rect x="{x + 4}" y="0" width="72" height="700" rx="14" fill="#FFFFFF" fill-opacity=".05"/>')
        for y in (150 + (x * 7) % 230, 480 + (x * 3) % 120):
            out.append(f'<circle cx="{x + 40}" cy="{y}" r="4" fill="{INK}" fill-opacity=".35"/>')
    # A beam across the wall, under two round windows: sky, moon and stars.
    out.append(f'<rect x="-10" y="470" width="740" height="40" rx="14" fill="#7E62E0" {stroke(6)}/>')
    out.append(f'<rect x="0" y="496" width="720" height="10" fill="#5B3CC4"/>')
    for cx, cy, r, moon in ((150, 340, 70, True), (590, 330, 48, False)):
        k = r / 70
        out.append(f'<defs><clipPath id="{uid}win{cx}"><circle cx="{cx}" cy="{cy}" r="{r}"/></clipPath></defs>')
        out.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#2A1E5C"/>')
        sky = (f'<circle cx="{cx - 38 * k:.1f}" cy="{cy - 28 * k:.1f}" r="{4 * k:.1f}" fill="#FFFFFF"/>'
               f'<circle cx="{cx - 20 * k:.1f}" cy="{cy + 40 * k:.1f}" r="{3 * k:.1f}" fill="#FFFFFF"/>'
               f'<circle cx="{cx + 40 * k:.1f}" cy="{cy + 34 * k:.1f}" r="{3.5 * k:.1f}" fill="#FFFFFF"/>')
        if moon:
            sky += (f'<circle cx="{cx + 22}" cy="{cy - 18}" r="30" fill="{GOLD[1]}"/>'
                    f'<circle cx="{cx + 36}" cy="{cy - 28}" r="26" fill="#2A1E5C"/>')
        out.append(f'<g clip-path="url(#{uid}win{cx})">{sky}</g>')
        out.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{ORANGE[0]}" stroke-width="{16 * k:.1f}"/>')
        out.append(f'<circle cx="{cx}" cy="{cy}" r="{r + 8 * k:.1f}" fill="none" {stroke(6)}/>'
                   f'<circle cx="{cx}" cy="{cy}" r="{r - 8 * k:.1f}" fill="none" {stroke(5)}/>')
        out.append(f'<path d="M{cx},{cy - r + 4} L{cx},{cy + r - 4} M{cx - r + 4},{cy} L{cx + r - 4},{cy}" stroke="{ORANGE[0]}" '
                   f'stroke-width="{10 * k:.1f}"/>')
    # A warm glow over the nests.
    out.append(f'<ellipse cx="360" cy="700" rx="340" ry="200" fill="url(#{uid}glow)"/>')
    # The hay floor, heaped and strewn with straws.
    hay = "M0,700 Q120,660 240,690 Q360,720 480,684 Q600,652 720,690 L720,1400 L0,1400 Z"
    out.append(f'<path d="{hay}" fill="url(#{uid}h)" {stroke(6)}/>')
    straws = [(60, 760, 20), (190, 742, -15), (320, 770, 10), (450, 736, -25), (600, 760, 18), (110, 880, -10),
              (650, 890, 14), (40, 1010, 22), (680, 1030, -18), (300, 1120, 8), (500, 1150, -12), (150, 1200, 15)]
    for x, y, a in straws:
        out.append(f'<path d="M{x - 22},{y} L{x + 22},{y}" stroke="{GOLD[2]}" stroke-width="5" stroke-linecap="round" '
                   f'transform="rotate({a},{x},{y})"/>')
        out.append(f'<path d="M{x - 14},{y + 10} L{x + 10},{y + 12}" stroke="#FFFFFF" stroke-opacity=".45" stroke-width="4" '
                   f'stroke-linecap="round" transform="rotate({-a},{x},{y})"/>')
    return "".join(out)


def button(cx, cy, colour, lit=False, r=34):
    face, light, shade = colour
    uid = f"b{cx}"
    out = [f'<defs>{grad(uid, light, face)}</defs>']
    if lit:
        out.append(f'<circle cx="{cx}" cy="{cy}" r="{r + 12}" fill="none" stroke="{GOLD[0]}" stroke-width="5" stroke-dasharray="12 9"/>')
    out.append(f'<circle cx="{cx}" cy="{cy + 4}" r="{r}" fill="{shade}" {stroke(5)}/>')
    out.append(f'<circle cx="{cx}" cy="{cy - 1}" r="{r - 5}" fill="url(#{uid})"/>')
    out.append(f'<ellipse cx="{cx}" cy="{cy - r * 0.55}" rx="{r * 0.5}" ry="{r * 0.16}" fill="#FFFFFF" fill-opacity=".45"/>')
    return "".join(out)


def check(cx, cy):
    return (f'<circle cx="{cx}" cy="{cy}" r="22" fill="{GREEN[0]}" {stroke(5)}/>'
            f'<path d="M{cx - 10},{cy} L{cx - 3},{cy + 8} L{cx + 11},{cy - 8}" fill="none" stroke="#FFFFFF" stroke-width="6" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def guide_frame(uid, body):
    return svg(412, 272, f'<defs><clipPath id="{uid}f"><rect width="412" height="272" rx="22"/></clipPath></defs>'
                         f'<g clip-path="url(#{uid}f)"><g transform="translate(-82,-446) scale(0.8)">{barn(uid + "bg")}</g>'
                         f'{body}</g>')


# The play field in a guide picture: the eggs' places, tilts and lid lift as in play, scaled by k.
FIELD_POS = [(-160, -90), (0, 90), (160, -90)]
FIELD_TILT = [10, 0, -10]


def guide_egg(uid, fx, fy, k, i, open_lid=False, with_chick=False, w=4):
    ex, ey = fx + FIELD_POS[i][0] * k, fy - FIELD_POS[i][1] * k
    out = [nest(uid + "n", BUTTONS[i], ex - 100 * k, ey + 41 * k, k, w)]
    egg = []
    if with_chick:
        egg.append(chick(uid + "c", ex - 65 * k, ey - 126 * k, k, w))
    ox, oy = ex - EGG_W / 2 * k, ey - EGG_H / 2 * k
    egg.append(egg_body(uid + "b", ox, oy, k, w))
    egg.append(egg_lid(uid + "l", ox, oy - (180 if open_lid else 0) * k, k, w))
    out.append(f'<g transform="rotate({-FIELD_TILT[i]},{ex:.1f},{ey:.1f})">' + "".join(egg) + '</g>')
    return "".join(out)


def rays(cx, cy, r0, r1):
    out = []
    for a in (-150, -120, -60, -30):
        t = math.radians(a)
        out.append(f'<path d="M{cx + r0 * math.cos(t):.1f},{cy + r0 * math.sin(t):.1f} L{cx + r1 * math.cos(t):.1f},'
                   f'{cy + r1 * math.sin(t):.1f}" stroke="{GOLD[0]}" stroke-width="6" stroke-linecap="round"/>')
    return "".join(out)


def guide_watch():
    # The lids are up: the chick shows in its egg.
    fx, fy, k = 206, 170, 0.44
    body = [guide_egg(f"w{i}", fx, fy, k, i, True, i == 2) for i in (1, 0, 2)]
    ex, ey = fx + 160 * k, fy + 90 * k
    body.append(rays(ex, ey - 56 * k, 80 * k, 104 * k))
    return guide_frame("gw", "".join(body))


def arrow(sx, sy, ex, ey, bend):
    mx, my = (sx + ex) / 2 + bend[0], (sy + ey) / 2 + bend[1]
    d = f"M{sx:.1f},{sy:.1f} Q{mx:.1f},{my:.1f} {ex:.1f},{ey:.1f}"
    ang = math.atan2(ey - my, ex - mx)
    tip = [(ex + 11 * math.cos(ang), ey + 11 * math.sin(ang)),
           (ex + 11 * math.cos(ang + 2.3), ey + 11 * math.sin(ang + 2.3)),
           (ex + 11 * math.cos(ang - 2.3), ey + 11 * math.sin(ang - 2.3))]
    pts = " ".join(f"{a:.1f},{b:.1f}" for a, b in tip)
    return (f'<path d="{d}" fill="none" {stroke(11)}/><path d="{d}" fill="none" stroke="#FFFFFF" stroke-width="5" '
            f'stroke-linecap="round"/><polygon points="{pts}" fill="#FFFFFF" {stroke(4)}/>')


def guide_press():
    # The lids are shut and the chick's egg has moved from the top to the left: press left.
    fx, fy, k = 206, 112, 0.4
    body = [guide_egg(f"p{i}", fx, fy, k, i) for i in (1, 0, 2)]
    (x0, y0), (x1, y1) = [(fx + FIELD_POS[i][0] * k, fy - FIELD_POS[i][1] * k) for i in (0, 1)]
    body.append(arrow(x1 - 34, y1 - 30, x0 - 4, y0 - 50, (-22, -18)))
    body.append(f'<ellipse cx="{x0:.1f}" cy="{y0 + 4:.1f}" rx="40" ry="50" fill="none" stroke="#FFFFFF" stroke-width="5" '
                f'stroke-dasharray="12 9"/>')
    body.append(button(126, 238, RED, True, 26) + button(206, 238, GREEN, False, 26) + button(286, 238, BLUE, False, 26))
    body.append(check(160, 212))
    return guide_frame("gp", "".join(body))


def main():
    write("pictures/bg.svg", svg(720, 1400, barn("bg")))
    write("pictures/egg_body.svg", svg(EGG_W, EGG_H, egg_body("eb")))
    write("pictures/egg_top.svg", svg(EGG_W, EGG_H, egg_lid("et")))
    write("pictures/chick.svg", svg(130, 140, chick("ch")))
    for i, colour in enumerate(BUTTONS):
        write(f"pictures/nest_{i}.svg", svg(200, 90, nest(f"n{i}", colour)))
    write("guide/g25_1.svg", guide_watch())
    write("guide/g25_2.svg", guide_press())


if __name__ == "__main__":
    main()
