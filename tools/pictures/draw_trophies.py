#!/usr/bin/env python3
"""Draws the five trophy tiers into content/pictures/trophy/trophy_1..5.svg.

Each tier has a shape of its own as well as its metal, so the tiers read apart at chip size and for
players who do not tell the metals apart: copper is a medal on a ribbon, pewter a plain beaker,
bronze a cup with handles, silver the same cup with a lid, gold the cup in a laurel with sparkles.
The pips on the plinth count the tier. Run it from the repository root after changing it.
"""
from pathlib import Path

INK = "#1E1446"
METALS = {  # face, light, shade (the palette's trophy metals)
    1: ("#C8743B", "#E6A06E", "#9A5226"),
    2: ("#9AA3AD", "#C6CDD4", "#6F7882"),
    3: ("#CD8B45", "#EBB57A", "#9C6328"),
    4: ("#DDE3EA", "#FFFFFF", "#A9B3BF"),
    5: ("#FFD43B", "#FFF09A", "#E0A10C"),
}
OUT = Path(__file__).resolve().parents[2] / "content" / "pictures" / "trophy"
STROKE = f'stroke="{INK}" stroke-linejoin="round" stroke-linecap="round"'


def star(cx, cy, r, fill, sw=4):
    import math
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * 0.42
        a = -math.pi / 2 + k * math.pi / 5
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" fill="{fill}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'


def plinth(tier, shade, light):
    pips = "".join(
        f'<circle cx="{80 + (k - (tier - 1) / 2) * 10:.0f}" cy="159" r="3" fill="{light}"/>' for k in range(tier))
    return (f'<path d="M68,110 H92 L97,134 H63 Z" fill="url(#m)" stroke-width="6" {STROKE}/>'
            f'<rect x="44" y="132" width="72" height="14" rx="6" fill="url(#m)" stroke-width="6" {STROKE}/>'
            f'<rect x="32" y="144" width="96" height="30" rx="9" fill="{shade}" stroke-width="6" {STROKE}/>'
            f'<rect x="35" y="147" width="90" height="18" rx="7" fill="url(#m)"/>'
            f'<rect x="50" y="151" width="60" height="16" rx="5" fill="{shade}" stroke="{INK}" stroke-width="3"/>'
            + pips)


def handles(face, light):
    out = []
    for d in ("M32,30 C6,28 6,70 44,84", "M128,30 C154,28 154,70 116,84"):
        out.append(f'<path d="{d}" fill="none" stroke-width="17" {STROKE}/>')
        out.append(f'<path d="{d}" fill="none" stroke="{face}" stroke-width="9" stroke-linecap="round"/>')
        out.append(f'<path d="{d}" fill="none" stroke="{light}" stroke-opacity=".6" stroke-width="3" '
                   f'stroke-linecap="round" transform="translate(-1,-2)"/>')
    return "".join(out)


def cup(shade, light, top=16):
    return (f'<path d="M28,{top} H132 V50 C132,92 108,114 80,114 C52,114 28,92 28,50 Z" fill="url(#m)" '
            f'stroke-width="6" {STROKE}/>'
            f'<path d="M34,74 C40,98 58,108 80,108 C102,108 120,98 126,74 C118,92 102,100 80,100 C58,100 42,92 34,74 Z" '
            f'fill="{shade}" fill-opacity=".55"/>'
            f'<rect x="22" y="{top - 6}" width="116" height="16" rx="8" fill="url(#m)" stroke-width="5" {STROKE}/>'
            f'<rect x="30" y="{top - 3}" width="52" height="5" rx="2.5" fill="#FFFFFF" fill-opacity=".6"/>'
            '<path d="M42,34 C42,60 46,80 58,94" fill="none" stroke="#FFFFFF" stroke-opacity=".5" stroke-width="7" '
            'stroke-linecap="round"/>'
            + star(80, 60, 21, light))


def medal(face, light, shade):
    return ('<path d="M46,6 H74 L94,70 L70,78 Z" fill="#FF5A5F" stroke-width="6" ' + STROKE + '/>'
            '<path d="M114,6 H86 L66,70 L90,78 Z" fill="#3FA7FF" stroke-width="6" ' + STROKE + '/>'
            f'<circle cx="80" cy="116" r="54" fill="{shade}" stroke-width="6" {STROKE}/>'
            '<circle cx="80" cy="112" r="48" fill="url(#m)"/>'
            f'<circle cx="80" cy="112" r="36" fill="none" stroke="{shade}" stroke-width="4"/>'
            '<path d="M46,96 C52,78 66,70 80,68" fill="none" stroke="#FFFFFF" stroke-opacity=".55" stroke-width="7" '
            'stroke-linecap="round"/>'
            + star(80, 112, 25, light))


def beaker(shade, light):
    return (f'<path d="M38,18 H122 L110,98 C107,110 96,114 80,114 C64,114 53,110 50,98 Z" fill="url(#m)" '
            f'stroke-width="6" {STROKE}/>'
            f'<path d="M52,84 C56,100 66,106 80,106 C94,106 104,100 108,84 L106,98 C102,106 94,108 80,108 '
            f'C66,108 58,106 54,98 Z" fill="{shade}" fill-opacity=".55"/>'
            f'<rect x="30" y="10" width="100" height="16" rx="8" fill="url(#m)" stroke-width="5" {STROKE}/>'
            '<rect x="38" y="13" width="44" height="5" rx="2.5" fill="#FFFFFF" fill-opacity=".6"/>'
            '<path d="M52,34 L58,90" fill="none" stroke="#FFFFFF" stroke-opacity=".5" stroke-width="7" '
            'stroke-linecap="round"/>'
            + star(80, 60, 20, light))


def lid(shade, light):
    # A domed lid with a ball on top, over a cup that sits a little lower.
    return (f'<path d="M30,30 C34,12 126,12 130,30 Z" fill="url(#m)" stroke-width="6" {STROKE}/>'
            f'<circle cx="80" cy="11" r="9" fill="url(#m)" stroke-width="5" {STROKE}/>'
            '<circle cx="77" cy="8" r="3" fill="#FFFFFF" fill-opacity=".7"/>')


def laurel(face, shade):
    leaves = []
    for side in (-1, 1):
        for k in range(5):
            t = k / 4
            x = 80 + side * (50 + 18 * (1 - (2 * t - 1) ** 2))
            y = 170 - t * 84
            rot = side * (20 + 40 * t)
            leaves.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="7" ry="15" transform="rotate({rot:.0f} {x:.1f} {y:.1f})" '
                          f'fill="#3DDC84" stroke="{INK}" stroke-width="3.5"/>')
        leaves.insert(0, f'<path d="M{80 + side * 46},176 C{80 + side * 70},160 {80 + side * 72},112 {80 + side * 58},84" '
                         f'fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
    return "".join(leaves)


def sparkle(cx, cy, r):
    return (f'<path d="M{cx},{cy - r} Q{cx + r * .2},{cy - r * .2} {cx + r},{cy} Q{cx + r * .2},{cy + r * .2} {cx},{cy + r} '
            f'Q{cx - r * .2},{cy + r * .2} {cx - r},{cy} Q{cx - r * .2},{cy - r * .2} {cx},{cy - r} Z" fill="#FFFFFF" '
            f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')


def trophy(tier):
    face, light, shade = METALS[tier]
    body = ""
    if tier == 1:
        body = medal(face, light, shade)
    elif tier == 2:
        body = plinth(2, shade, light) + beaker(shade, light)
    elif tier == 3:
        body = handles(face, light) + plinth(3, shade, light) + cup(shade, light)
    elif tier == 4:
        body = handles(face, light) + plinth(4, shade, light) + cup(shade, light, top=36) + lid(shade, light)
    else:
        body = (laurel(face, shade) + handles(face, light) + plinth(5, shade, light) + cup(shade, light)
                + sparkle(14, 18, 9) + sparkle(148, 26, 7) + sparkle(150, 96, 6))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="160" height="180" viewBox="0 0 160 180">\n<defs>\n'
            f'<linearGradient id="m" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{face}"/>'
            f'<stop offset=".3" stop-color="{light}"/><stop offset=".62" stop-color="{face}"/>'
            f'<stop offset="1" stop-color="{shade}"/></linearGradient>\n</defs>\n' + body + "\n</svg>\n")


if __name__ == "__main__":
    for tier in METALS:
        (OUT / f"trophy_{tier}.svg").write_text(trophy(tier))
