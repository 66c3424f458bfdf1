#!/usr/bin/env python3
"""Draws the three guide pictures (guide/*.svg) from the game's own pictures."""
import re
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent.parent / "content" / "games" / "g21_wall_flip_ninja" / "guide"
PICS = HERE.parent / "pictures"
BUTTON = HERE.parents[2] / "pictures/ui/button_red.svg"
count = 0


def art(path, x, y, w, h, rotate=0, mirror=False):
    """The picture at (x, y) sized w x h, its ids made unique; turned about its centre."""
    global count
    count += 1
    text = Path(path).read_text()
    vb = re.search(r'viewBox="([^"]+)"', text).group(1)
    body = text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")]
    body = re.sub(r'<!--.*?-->', "", body, flags=re.S)
    for ident in set(re.findall(r'id="([^"]+)"', body)):
        body = body.replace(f'id="{ident}"', f'id="p{count}{ident}"').replace(f"url(#{ident})", f"url(#p{count}{ident})")
    cx, cy = x + w / 2, y + h / 2
    t = f"rotate({rotate},{cx},{cy})" if rotate else ""
    if mirror:
        t += f" translate({2 * cx},0) scale(-1,1)"
    return f'<g transform="{t}"><svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{vb}" preserveAspectRatio="none">{body}</svg></g>'


def frame(inner):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="412" height="272" viewBox="0 0 412 272">'
            '<defs><clipPath id="frame"><rect width="412" height="272" rx="24"/></clipPath></defs>'
            '<g clip-path="url(#frame)">' + art(PICS / "bg.svg", -40, -250, 492, 956) + inner + '</g></svg>\n')


def dashes(d, colour="#FFFFFF"):
    return (f'<path d="{d}" fill="none" stroke="#1E1446" stroke-width="11" stroke-linecap="round" stroke-dasharray="1 14"/>'
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="5" stroke-linecap="round" stroke-dasharray="1 14"/>')


def tap(x, y):
    rays = "".join(f'<path d="M{x + dx},{y + dy} l{ex},{ey}" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round"/>'
                   for dx, dy, ex, ey in ((-48, -20, -12, -6), (0, -50, 0, -13), (48, -20, 12, -6)))
    return art(BUTTON, x - 42, y - 40, 84, 84) + rays


def arrow_head(x, y, angle):
    return (f'<g transform="translate({x},{y}) rotate({angle})"><path d="M0,-13 L22,0 L0,13 Z" fill="#FFFFFF" '
            'stroke="#1E1446" stroke-width="5" stroke-linejoin="round"/></g>')


def planks(left_top, left_bottom, right_top, right_bottom):
    # The planks in the guide are 70 wide, the inner face 64 units in from each edge.
    return (art(PICS / "plank.svg", -10, left_top, 80, left_bottom - left_top, mirror=True) +
            art(PICS / "plank.svg", 342, right_top, 80, right_bottom - right_top))


# 1: a press flips the ninja across to the other wall.
one = frame(planks(-30, 300, -30, 300) + dashes("M300,150 Q206,70 110,150") + arrow_head(112, 148, 140) +
            art(PICS / "ninja.svg", 288, 122, 52, 60, rotate=-90) +
            '<g opacity=".45">' + art(PICS / "ninja.svg", 80, 122, 52, 60, rotate=90, mirror=True) + '</g>' + tap(206, 222))
# 2: riding past a star collects it.
two = frame(planks(-30, 300, -30, 300) + art(PICS / "star.svg", 96, 92, 56, 56) + art(PICS / "star.svg", 248, 170, 52, 52)
            + art(PICS / "ninja.svg", 82, 112, 52, 60, rotate=90, mirror=True)
            + '<g fill="#FFE48F" stroke="#1E1446" stroke-width="3" stroke-linejoin="round">'
            '<path d="M150,100 l5,10 l10,5 l-10,5 l-5,10 l-5,-10 l-10,-5 l10,-5 z"/><path d="M170,140 l3,7 l7,3 l-7,3 l-3,7 l-3,-7 l-7,-3 l7,-3 z"/></g>')
# 3: a ninja that faces a gap flies out; flip before the plank ends.
three = frame(art(PICS / "plank.svg", -10, 60, 80, 260, mirror=True) + art(PICS / "plank.svg", 342, -40, 80, 150)
              + art(PICS / "ninja.svg", 372, 170, 52, 60, rotate=-90)
              + dashes("M300,200 L400,200", "#FF9094") + arrow_head(404, 200, 0)
              + '<g stroke="#1E1446" stroke-width="12" stroke-linecap="round"><path d="M322,150 l40,40 M362,150 l-40,40"/></g>'
              '<g stroke="#FF5A5F" stroke-width="6" stroke-linecap="round"><path d="M322,150 l40,40 M362,150 l-40,40"/></g>'
              + dashes("M300,80 Q200,30 100,120", "#86F2B6") + arrow_head(104, 117, 135)
              + art(PICS / "ninja.svg", 288, 56, 52, 60, rotate=-90) + tap(206, 222))

for name, svg in (("g21_1", one), ("g21_2", two), ("g21_3", three)):
    (HERE / f"{name}.svg").write_text(svg)
