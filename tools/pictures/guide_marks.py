#!/usr/bin/env python3
"""Writes a copy of a guide picture with a shape mark on every game button it draws.

A guide draws a game button as a base in the button's shade colour with its face (the same size,
a little higher) drawn right after it: round buttons as circles or ellipses, long ones as rounded
rectangles. Each button found gets a badge at the upper left of its face, drawn over everything
else (as on the buttons of the play scene) so it never hides what the guide draws on the face.

usage: guide_marks.py IN.svg OUT.svg
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
SHADES = {"#D23A48": 0, "#1FAA62": 1, "#1F78D2": 2}  # red, green, blue buttons
INK = "#1E1446"

# Drawings that look like buttons but are not (a right/wrong sign, a crab, a bow's grip, the
# faces of a box in the button colours), by guide and by their order among the ones found.
# Checked by eye; None: every one in that guide.
NOT_BUTTONS = {
    "g1_2": {0, 1}, "g12_1": {0}, "g12_2": {0}, "g17_3": None, "g20_3": {0}, "g24_2": {0, 1},
    "g24_3": None, "g26_1": {0}, "g26_2": {0}, "g27_1": {0}, "g27_2": {0},
}


def mul(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3],
            a[1] * b[2] + a[3] * b[3], a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


IDENTITY = (1, 0, 0, 1, 0, 0)


def parse_transform(text):
    m = IDENTITY
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(x) for x in re.split(r"[\s,]+", args.strip()) if x]
        if name == "translate":
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == "scale":
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "rotate":
            a = math.radians(v[0])
            t = (math.cos(a), math.sin(a), -math.sin(a), math.cos(a), 0, 0)
            if len(v) == 3:
                t = mul(mul((1, 0, 0, 1, v[1], v[2]), t), (1, 0, 0, 1, -v[1], -v[2]))
        elif name == "matrix":
            t = tuple(v)
        else:
            continue
        m = mul(m, t)
    return m


def viewport(el):
    """The transform of a picture placed inside the picture (x, y, width, height, viewBox)."""
    vx, vy, vw, vh = [float(v) for v in re.split(r"[\s,]+", el.get("viewBox").strip())]
    x, y = float(el.get("x", 0)), float(el.get("y", 0))
    w, h = float(el.get("width", vw)), float(el.get("height", vh))
    sx, sy = w / vw, h / vh
    dx = dy = 0.0
    if el.get("preserveAspectRatio", "xMidYMid meet").split()[0] != "none":
        sx = sy = min(sx, sy)
        dx, dy = (w - vw * sx) / 2, (h - vh * sy) / 2
    return (sx, 0, 0, sy, x + dx - vx * sx, y + dy - vy * sy)


def shapes(root):
    """Circles, ellipses and rectangles in drawing order, with their transform to the picture."""
    out = []

    def walk(el, m):
        tag = el.tag.replace(SVG, "")
        if tag in ("defs", "clipPath", "mask", "linearGradient", "radialGradient", "pattern"):
            return
        m = mul(m, parse_transform(el.get("transform")))
        if tag == "svg" and el is not root and el.get("viewBox"):
            m = mul(m, viewport(el))
        f = lambda k: float(el.get(k, 0))
        try:
            if tag == "circle":
                out.append(("round", f("cx"), f("cy"), f("r"), f("r"), el.get("fill", "").upper(), m))
            elif tag == "ellipse":
                out.append(("round", f("cx"), f("cy"), f("rx"), f("ry"), el.get("fill", "").upper(), m))
            elif tag == "rect":
                w, h = f("width"), f("height")
                out.append(("rect", f("x") + w / 2, f("y") + h / 2, w / 2, h / 2, el.get("fill", "").upper(), m))
        except ValueError:
            pass
        for ch in el:
            walk(ch, m)

    walk(root, IDENTITY)
    return out


def is_button_base(s):
    kind, _, _, rx, ry, fill, m = s
    if fill not in SHADES:
        return False
    if kind == "round":
        # A face seen from the front or a little above, not a plate or a big disc.
        return 12 <= rx <= 90 and ry >= rx * 0.35
    # A long button: wider than tall, rounded.
    return 30 <= rx <= 160 and 12 <= ry <= 60 and rx >= ry * 1.3


def find_buttons(items):
    found = []
    for i, base in enumerate(items):
        if not is_button_base(base):
            continue
        kind, cx, cy, rx, ry, fill, m = base
        for face in items[i + 1:i + 4]:
            fk, fx, fy, frx, fry, ffill, fm = face
            if fk != kind or fm != m or ffill in SHADES or ffill == INK:
                continue
            if abs(fx - cx) < 1 and -0.5 <= cy - fy <= max(16, ry * 1.1) and abs(frx - rx) <= rx * 0.2 + 3 \
                    and abs(fry - ry) <= ry * 0.2 + 3:
                found.append((SHADES[fill], fx, fy, frx, fry, fm))
                break
    return found


FACES = ["#FF5A5F", "#3DDC84", "#3FA7FF"]


def badge(kind, x, y, s):
    """The mark of the play scene's buttons: a white shape, ink outline, the button's colour inside."""
    w = max(1.5, s * 0.22)
    shadow = 'fill="%s" fill-opacity=".45"' % INK

    def outline(k, r, fill, width, dy=0.0):
        extra = 'stroke="%s" stroke-width="%.1f" stroke-linejoin="round"' % (INK, width) if width else ""
        if k == 0:
            d = "M0,%.1f L%.1f,%.1f L%.1f,%.1f Z" % (-r + dy, r * 0.95, r * 0.7 + dy, -r * 0.95, r * 0.7 + dy)
            return '<path d="%s" %s %s/>' % (d, fill, extra)
        if k == 1:
            return '<circle cy="%.1f" r="%.1f" %s %s/>' % (dy, r * 0.8, fill, extra)
        a = r * 0.72
        return '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" %s %s/>' % (
            -a, -a + dy, 2 * a, 2 * a, r * 0.25, fill, extra)

    inner = s * 0.45
    inner_dy = s * 0.08 if kind == 0 else 0.0
    body = (outline(kind, s, shadow, 0, s * 0.2) + outline(kind, s, 'fill="#FFFFFF"', w) +
            '<g transform="translate(0,%.1f)">%s</g>' % (inner_dy, outline(kind, inner, 'fill="%s"' % FACES[kind], w * 0.6)))
    return '<g transform="translate(%.1f,%.1f)">%s</g>' % (x, y, body)


def add_marks(svg, name=""):
    root = ET.fromstring(svg)
    marks = []
    skip = NOT_BUTTONS.get(name, set())
    for i, (kind, fx, fy, frx, fry, m) in enumerate(find_buttons(shapes(root))):
        if skip is None or i in skip:
            continue
        scale = math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
        # The upper left of the face: on the rim of a round one, inside the end of a long one.
        if frx > fry * 1.3:
            lx, ly = fx - frx + fry * 0.55, fy - fry * 0.55
        else:
            lx, ly = fx - frx * 0.68, fy - fry * 0.68
        x, y = m[0] * lx + m[2] * ly + m[4], m[1] * lx + m[3] * ly + m[5]
        s = max(8.0, min(frx, fry * 1.6) * scale * 0.42)
        marks.append(badge(kind, x, y, s))
    if not marks:
        return svg, 0
    clip = ' clip-path="url(#frame)"' if 'id="frame"' in svg else ""
    layer = '<g%s>%s</g>\n' % (clip, "".join(marks))
    end = svg.rstrip().rfind("</svg>")
    return svg[:end] + layer + svg[end:], len(marks)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        svg = f.read()
    name = sys.argv[1].replace("\\", "/").rsplit("/", 1)[-1].rsplit(".", 1)[0]
    out, _ = add_marks(svg, name)
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(out)


if __name__ == "__main__":
    main()
