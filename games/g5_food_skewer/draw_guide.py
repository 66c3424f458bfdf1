#!/usr/bin/env python3
"""Draws the guide pictures (guide/g5_*.svg) from the game's own pictures."""
import re
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent.parent / "content" / "games" / "g5_food_skewer"  # the game's content folder
INK = "#1E1446"


def art(name, x, y, w, h, dark=False):
    """The picture `name` placed in the box (x, y, w, h); `dark` draws its silhouette."""
    src = (HERE / "pictures" / f"{name}.svg").read_text()
    box = re.search(r'viewBox="([^"]+)"', src).group(1)
    body = src[src.index(">", src.index("<svg")) + 1:src.rindex("</svg>")]
    # Ids stay unique when one picture is placed twice.
    art.n += 1
    for old in set(re.findall(r'id="([^"]+)"', body)):
        body = body.replace(f'id="{old}"', f'id="{old}{art.n}"').replace(f"url(#{old})", f"url(#{old}{art.n})")
    f = ' filter="url(#dark)"' if dark else ""
    return f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{box}"{f}>{body}</svg>'
art.n = 0


def frame(inner):
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="412" height="272" viewBox="0 0 412 272">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2A1E5C"/><stop offset="1" stop-color="#5B3CC4"/></linearGradient>
<filter id="dark" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" values="0 0 0 0 0.118  0 0 0 0 0.078  0 0 0 0 0.275  0 0 0 1 0"/></filter></defs>
<rect x="3" y="3" width="406" height="266" rx="26" fill="url(#sky)" stroke="{INK}" stroke-width="6"/>
{inner}
</svg>
'''


def buttons(lit):
    out = ""
    for i, (face, shade) in enumerate([("#FF5A5F", "#D23A48"), ("#3DDC84", "#1FAA62"), ("#3FA7FF", "#1F78D2")]):
        cx = 146 + 60 * i
        dy = 4 if i == lit else 0
        out += f'<circle cx="{cx}" cy="{246}" r="20" fill="{shade}" stroke="{INK}" stroke-width="4"/>'
        out += f'<circle cx="{cx}" cy="{242 + dy}" r="17" fill="{face}"/>'
        out += f'<ellipse cx="{cx - 5}" cy="{235 + dy}" rx="8" ry="4" fill="#FFFFFF" fill-opacity=".45"/>'
        if i == lit:
            out += f'<circle cx="{cx}" cy="246" r="28" fill="none" stroke="#FFE48F" stroke-width="5"/>'
    return out


def counter(y):
    return art("counter", -40, y, 492, 83)


def arrow(x1, x2, y):
    d = 8 if x2 > x1 else -8
    return (f'<path d="M{x1},{y} H{x2}" stroke="#FFE48F" stroke-width="6" stroke-linecap="round"/>'
            f'<path d="M{x2 - d},{y - 8} L{x2},{y} L{x2 - d},{y + 8}" fill="none" stroke="#FFE48F" stroke-width="6" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def words(text, x, y, size=26):
    return (f'<text x="{x}" y="{y}" font-family="Comfortaa, sans-serif" font-weight="700" font-size="{size}" '
            f'text-anchor="middle" fill="#FFFFFF" stroke="{INK}" stroke-width="6" paint-order="stroke" '
            f'stroke-linejoin="round">{text}</text>')


# 1: the pieces swing in from both sides, dark, to meet over one lane.
one = frame(
    art("sausage", 20, 40, 90, 45, True) + arrow(118, 160, 62) +
    art("sausage", 302, 96, 90, 45, True) + arrow(292, 250, 118) +
    art("sausage", 50, 140, 90, 45, True) + arrow(148, 186, 162) +
    art("skewer", 198, 150, 16, 300) + counter(190) + art("mark", 190, 128, 32, 22) + buttons(-1))

# 2: when they meet over a lane, press that lane's button: the skewer goes up through them.
two = frame(
    art("shining", 211, 20, 140, 140) + art("skewer", 273, 16, 16, 300) +
    art("sausage", 236, 40, 90, 45) + art("sausage", 236, 84, 90, 45) + art("sausage", 236, 128, 90, 45) +
    counter(190) + buttons(2) + words("Now!", 96, 100, 34))

# 3: every piece skewered counts; fifteen thrusts, the last one big.
three = frame(
    art("skewer", 90, 24, 14, 260) + art("mushroom", 58, 40, 78, 78) + art("mushroom", 58, 92, 78, 78) +
    words("+15", 170, 88, 30) +
    art("skewer", 298, 16, 14, 260) + art("pineapple", 245, 28, 120, 120) + words("15 thrusts", 300, 178, 22) +
    counter(190) + buttons(-1))

for i, svg in enumerate([one, two, three], 1):
    (HERE / "guide" / f"g5_{i}.svg").write_text(svg)
