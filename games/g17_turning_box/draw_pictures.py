#!/usr/bin/env python3
# Draws the turning box game's pictures: the winking face and its mirror, the magic box, the
# answers' bubble, the magician's stage behind them, and the guide pictures. Writes beside itself.
import math
import os

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "games", "g17_turning_box"))  # the game's content folder
INK = '#1E1446'
SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
       '{body}</svg>\n')
LINE = f'stroke="{INK}" stroke-linejoin="round" stroke-linecap="round"'


def write(rel, w, h, body):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(SVG.format(w=w, h=h, body=body))


def vgrad(gid, top, bottom, y2=1):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="{y2}"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')


def sparkle(cx, cy, r, fill='#FFFFFF', sw=3):
    """A four-pointed sparkle: the same after a quarter turn and after a flip."""
    k = r * 0.28
    d = (f'M{cx},{cy - r} Q{cx + k},{cy - k} {cx + r},{cy} Q{cx + k},{cy + k} {cx},{cy + r} '
         f'Q{cx - k},{cy + k} {cx - r},{cy} Q{cx - k},{cy - k} {cx},{cy - r} Z')
    return f'<path d="{d}" fill="{fill}" stroke-width="{sw}" {LINE}/>'


# The face, 230 x 230: a winking head under a party hat tipped to its right. The hat, the wink and
# the tongue all lean to one side, so every turn and the mirror read at a glance.
def face(p):
    return f'''<defs>{vgrad(p + 'sk', '#FFE48F', '#FFC93C')}{vgrad(p + 'hat', '#8FCDFF', '#3FA7FF')}
<clipPath id="{p}hc"><circle cx="112" cy="136" r="70"/></clipPath>
<clipPath id="{p}hatc"><path d="M80,78 L178,18 L150,90 Z"/></clipPath></defs>
<circle cx="112" cy="136" r="70" fill="url(#{p}sk)"/>
<g clip-path="url(#{p}hc)"><ellipse cx="112" cy="214" rx="92" ry="24" fill="#E0990F"/></g>
<ellipse cx="88" cy="92" rx="26" ry="11" fill="#FFFFFF" fill-opacity=".4" transform="rotate(-24,88,92)"/>
<circle cx="112" cy="136" r="70" fill="none" stroke-width="6" {LINE}/>
<path d="M80,78 L178,18 L150,90 Z" fill="url(#{p}hat)"/>
<g clip-path="url(#{p}hatc)"><path d="M100,66 L158,32 L164,40 L104,78 Z" fill="#FFC93C"/>
<path d="M128,50 L168,26 L172,32 L132,60 Z" fill="#FF6FB5"/>
<path d="M70,70 L160,78 L150,100 L70,92 Z" fill="#FF5A5F"/>
<path d="M138,88 L170,30 L180,34 L150,94 Z" fill="#1F78D2" fill-opacity=".45"/></g>
<path d="M80,78 L178,18 L150,90 Z" fill="none" stroke-width="6" {LINE}/>
<path d="M84,80 L148,86" fill="none" stroke-width="5" {LINE}/>
<circle cx="180" cy="18" r="15" fill="#FF6FB5" stroke-width="5" {LINE}/>
<circle cx="175" cy="13" r="5" fill="#FFFFFF" fill-opacity=".55"/>
<ellipse cx="86" cy="130" rx="15" ry="19" fill="#FFFFFF" stroke-width="5" {LINE}/>
<circle cx="91" cy="133" r="8" fill="{INK}"/><circle cx="94" cy="129" r="3" fill="#FFFFFF"/>
<path d="M124,130 Q139,116 154,130" fill="none" stroke-width="7" {LINE}/>
<path d="M152,114 L162,106" fill="none" stroke-width="5" {LINE}/>
<ellipse cx="66" cy="160" rx="11" ry="7" fill="#FF6FB5" fill-opacity=".6"/>
<ellipse cx="160" cy="156" rx="11" ry="7" fill="#FF6FB5" fill-opacity=".6"/>
<path d="M84,162 Q114,196 156,160 Q124,178 84,162 Z" fill="#FFFFFF" stroke-width="5" {LINE}/>
<path d="M132,172 Q152,168 150,186 Q146,206 130,198 Q124,190 132,172 Z" fill="#FF6FB5" stroke-width="5" {LINE}/>
<path d="M139,178 Q141,188 137,194" fill="none" stroke="#D8468E" stroke-width="3" stroke-linecap="round"/>
'''


def face_at(p, x, y, size, rot=0, mirror=False):
    s = size / 230
    flip = ' translate(230,0) scale(-1,1)' if mirror else ''
    return (f'<g transform="translate({x},{y}) rotate({-rot}) scale({s}) translate(-115,-115){flip}">'
            f'{face(p)}</g>')


# The magic box seen from above, 260 x 260: a lid with a rim all round, a ribbon cross and a bow in
# the middle. It looks the same after any turn or flip, so only its motion tells the player.
def box(p):
    loops = ''
    for a in (45, 135, 225, 315):
        loops += (f'<ellipse cx="130" cy="88" rx="20" ry="34" fill="#FF6FB5" stroke-width="5" {LINE} '
                  f'transform="rotate({a},130,130)"/>')
        loops += (f'<ellipse cx="130" cy="92" rx="8" ry="18" fill="#D8468E" '
                  f'transform="rotate({a},130,130)"/>')
    stars = ''.join(sparkle(130 + dx, 130 + dy, 17, '#FFE48F', 3.5) for dx in (-80, 80) for dy in (-80, 80))
    return f'''<defs><radialGradient id="{p}lid" cx="0.5" cy="0.5" r="0.6"><stop offset="0" stop-color="#FFC68C"/>
<stop offset="1" stop-color="#FF9F43"/></radialGradient></defs>
<rect x="6" y="6" width="248" height="248" rx="46" fill="#DD7420" stroke-width="7" {LINE}/>
<rect x="24" y="24" width="212" height="212" rx="34" fill="url(#{p}lid)" stroke-width="5" {LINE}/>
<rect x="112" y="9" width="36" height="242" fill="#FF6FB5"/><rect x="9" y="112" width="242" height="36" fill="#FF6FB5"/>
<path d="M112,9 V251 M148,9 V251 M9,112 H251 M9,148 H251" fill="none" stroke-width="5" {LINE}/>
<path d="M120,10 V250 M10,120 H250" fill="none" stroke="#FFFFFF" stroke-opacity=".35" stroke-width="5"/>
{stars}{loops}
<circle cx="130" cy="130" r="20" fill="#FF6FB5" stroke-width="5" {LINE}/>
<circle cx="130" cy="130" r="8" fill="#FFA8D3"/>
'''


def box_at(p, x, y, size, rot=0, sx=1.0):
    s = size / 260
    return (f'<g transform="translate({x},{y}) rotate({-rot}) scale({s * sx},{s}) translate(-130,-130)">'
            f'{box(p)}</g>')


# The bubble the answers come in, 584 x 240: a cream speech bubble whose tail points up at the box,
# with a plate for each answer ringed in the colour of its button.
PLATES = (('#FF5A5F', '#D23A48'), ('#3DDC84', '#1FAA62'), ('#3FA7FF', '#1F78D2'))


def bubble(p):
    body = (f'<defs>{vgrad(p + "cr", "#FFFFFF", "#FFF6E5", 0.5)}'
            f'<clipPath id="{p}bc"><rect x="6" y="34" width="572" height="200" rx="44"/></clipPath></defs>'
            f'<rect x="6" y="34" width="572" height="200" rx="44" fill="url(#{p}cr)"/>'
            f'<g clip-path="url(#{p}bc)"><rect x="0" y="222" width="584" height="20" fill="#EFDDBE"/></g>'
            f'<rect x="6" y="34" width="572" height="200" rx="44" fill="none" stroke-width="7" {LINE}/>'
            f'<path d="M262,37 L292,6 L322,37 Z" fill="#FFFFFF"/>'
            f'<path d="M262,37 L292,6 L322,37" fill="none" stroke-width="7" {LINE}/>'
            f'<rect x="60" y="44" width="464" height="12" rx="6" fill="#FFFFFF" fill-opacity=".6"/>')
    for i, (c, sh) in enumerate(PLATES):
        cx = 97 + 195 * i
        body += (f'<circle cx="{cx}" cy="130" r="84" fill="{sh}" stroke-width="5" {LINE}/>'
                 f'<circle cx="{cx}" cy="126" r="80" fill="{c}"/>'
                 f'<circle cx="{cx}" cy="126" r="68" fill="#FFFFFF" stroke-width="4" {LINE}/>')
    return body


def stage_bg():
    body = f'''<defs>{vgrad('sky', '#2A1E5C', '#5B3CC4')}{vgrad('cur', '#FF6FB5', '#D8468E')}
{vgrad('cloth', '#A38DF0', '#7E62E0')}
<linearGradient id="beam" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFE48F" stop-opacity=".35"/>
<stop offset="1" stop-color="#FFE48F" stop-opacity=".06"/></linearGradient></defs>
<rect width="720" height="1400" fill="url(#sky)"/>
'''
    for x, y, r in ((150, 330, 9), (560, 300, 12), (230, 520, 7), (520, 560, 8), (120, 640, 10),
                    (600, 700, 7), (280, 250, 6), (450, 420, 6), (180, 900, 8), (560, 930, 10)):
        body += sparkle(x, y, r, '#FFE48F', 2.5)
    # The spotlight on the table, the table and its cloth.
    body += '<path d="M300,150 L420,150 L560,730 L160,730 Z" fill="url(#beam)"/>'
    body += f'<ellipse cx="360" cy="732" rx="210" ry="30" fill="{INK}" fill-opacity=".25"/>'
    body += (f'<path d="M170,722 L550,722 L585,1000 Q360,1030 135,1000 Z" fill="url(#cloth)" stroke-width="7" {LINE}/>'
             f'<path d="M135,1000 Q360,1030 585,1000 L580,985 Q360,1012 140,985 Z" fill="#5B3CC4"/>'
             f'<path d="M230,740 L215,990 M300,742 L295,1006 M420,742 L425,1006 M490,740 L505,990" fill="none" '
             f'stroke="#5B3CC4" stroke-width="5" stroke-linecap="round"/>')
    body += (f'<rect x="150" y="702" width="420" height="36" rx="18" fill="#FFC93C" stroke-width="6" {LINE}/>'
             f'<rect x="170" y="708" width="380" height="9" rx="4.5" fill="#FFFFFF" fill-opacity=".45"/>'
             f'<rect x="156" y="726" width="408" height="8" rx="4" fill="#E0990F"/>')
    # Curtains at the sides, gathered, and the valance over the stage.
    for side in (0, 1):
        g = f'<g transform="translate(720,0) scale(-1,1)">' if side else '<g>'
        g += (f'<path d="M-10,100 L150,100 Q120,420 140,580 Q110,720 150,900 Q60,1150 -10,1400 Z" '
              f'fill="url(#cur)" stroke-width="7" {LINE}/>'
              f'<path d="M40,120 Q30,500 70,820 M95,120 Q80,500 120,800" fill="none" stroke="#D8468E" '
              f'stroke-width="8" stroke-linecap="round"/>'
              f'<path d="M20,130 Q12,500 40,760" fill="none" stroke="#FFFFFF" stroke-opacity=".3" '
              f'stroke-width="8" stroke-linecap="round"/>'
              f'<path d="M96,560 Q128,548 146,566 Q150,600 128,606 Q104,596 96,560 Z" fill="#FFC93C" stroke-width="5" {LINE}/>'
              f'<circle cx="136" cy="616" r="9" fill="#FFC93C" stroke-width="4" {LINE}/></g>')
        body += g
    scallops = ''.join(f'<path d="M{x},150 Q{x + 40},215 {x + 80},150" fill="url(#cur)" stroke-width="6" {LINE}/>'
                       for x in range(-20, 720, 80))
    body += (scallops + f'<rect x="-10" y="-10" width="740" height="165" fill="#D8468E" stroke-width="7" {LINE}/>'
             f'<rect x="-10" y="118" width="740" height="20" fill="#FFC93C" stroke-width="5" {LINE}/>')
    # The floor of the stage under the tray.
    body += (f'<rect x="-10" y="1040" width="740" height="380" fill="#3A2A7E" stroke-width="7" {LINE}/>'
             f'<path d="M-10,1060 H730" stroke="#5B3CC4" stroke-width="8"/>')
    return body


def guide_frame(inner):
    return (f'<defs>{vgrad("gw", "#2A1E5C", "#5B3CC4")}</defs><rect width="412" height="272" fill="url(#gw)"/>'
            f'<rect x="60" y="196" width="292" height="22" rx="11" fill="#FFC93C" stroke-width="5" {LINE}/>' + inner)


def arrow_up(x, y0, y1):
    return (f'<path d="M{x},{y0} V{y1 + 16}" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
            f'<path d="M{x},{y0} V{y1 + 16}" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round"/>'
            f'<path d="M{x - 16},{y1 + 18} L{x},{y1} L{x + 16},{y1 + 18} Z" fill="#FFFFFF" stroke-width="4" {LINE}/>')


def turn_arrow(cx, cy, r, a0, a1, colour):
    """A curved arrow round (cx, cy) from angle a0 to a1 (degrees, counter-clockwise on screen)."""
    pts = []
    for i in range(13):
        a = math.radians(a0 + (a1 - a0) * i / 12)
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    d = 'M' + ' L'.join(f'{x:.1f},{y:.1f}' for x, y in pts)
    a = math.radians(a1)
    ex, ey = cx + r * math.cos(a), cy - r * math.sin(a)
    sgn = 1 if a1 > a0 else -1
    tx, ty = -math.sin(a) * sgn, -math.cos(a) * sgn  # direction of travel on screen
    nx, ny = math.cos(a), -math.sin(a)
    tip = (ex + tx * 16, ey + ty * 16)
    w1 = (ex + nx * 12, ey + ny * 12)
    w2 = (ex - nx * 12, ey - ny * 12)
    head = f'M{tip[0]:.1f},{tip[1]:.1f} L{w1[0]:.1f},{w1[1]:.1f} L{w2[0]:.1f},{w2[1]:.1f} Z'
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="13" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{head}" fill="{colour}" stroke-width="4" {LINE}/>')


def flip_arrow(cx, y, half, colour):
    d = f'M{cx - half},{y} H{cx + half}'
    heads = ''
    for s in (-1, 1):
        tip = cx + s * (half + 16)
        heads += (f'<path d="M{tip},{y} L{tip - s * 18},{y - 12} L{tip - s * 18},{y + 12} Z" fill="{colour}" '
                  f'stroke-width="4" {LINE}/>')
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="13" stroke-linecap="round"/>'
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="6" stroke-linecap="round"/>' + heads)


def button(cx, cy, colour, shade, light, pressed=False):
    drop = 4 if pressed else 10
    return (f'<rect x="{cx - 30}" y="{cy - 24}" width="60" height="50" rx="22" fill="{shade}" stroke-width="4" {LINE}/>'
            f'<rect x="{cx - 30}" y="{cy - 24 + (6 if pressed else 0)}" width="60" height="{50 - drop - (6 if pressed else 0)}" '
            f'rx="20" fill="{colour}" stroke-width="4" {LINE}/>'
            f'<rect x="{cx - 18}" y="{cy - 18 + (6 if pressed else 0)}" width="36" height="7" rx="3.5" fill="{light}" '
            f'fill-opacity=".8"/>')


def check(cx, cy, r=18):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#3DDC84" stroke-width="4" {LINE}/>'
            f'<path d="M{cx - r * 0.45},{cy} L{cx - r * 0.1},{cy + r * 0.35} L{cx + r * 0.5},{cy - r * 0.35}" '
            f'fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>')


def main():
    write('pictures/face.svg', 230, 230, face('f'))
    write('pictures/face_mirror.svg', 230, 230, f'<g transform="translate(230,0) scale(-1,1)">{face("f")}</g>')
    write('pictures/box.svg', 260, 260, box('b'))
    write('pictures/bubble.svg', 584, 240, bubble('u'))
    write('pictures/bg.svg', 720, 1400, stage_bg())

    # 1: the box lifts and shows the face.
    g1 = (face_at('a', 206, 140, 112) + box_at('b', 206, 50, 120) + arrow_up(300, 150, 40) +
          arrow_up(112, 150, 40))
    write('guide/g17_1.svg', 412, 272, guide_frame(g1))
    # 2: the box turns either way or flips; the face inside turns with it.
    g2 = (box_at('b', 206, 128, 136, rot=20) + turn_arrow(206, 128, 100, 110, 170, '#FFC93C') +
          turn_arrow(206, 128, 100, 70, 10, '#FFC93C') + flip_arrow(206, 246, 60, '#FF6FB5'))
    write('guide/g17_2.svg', 412, 272, guide_frame(g2).replace(
        f'<rect x="60" y="196" width="292" height="22" rx="11" fill="#FFC93C" stroke-width="5" {LINE}/>', ''))
    # 3: the bubble offers three faces; press the button of the right one.
    g3 = (f'<defs>{vgrad("gw", "#2A1E5C", "#5B3CC4")}</defs><rect width="412" height="272" fill="url(#gw)"/>'
          f'<g transform="translate(16,22) scale(0.65)">{bubble("u")}</g>' +
          face_at('a', 79, 104, 84, rot=90) + face_at('c', 206, 104, 84, rot=270, mirror=True) +
          face_at('d', 333, 104, 84, rot=270) + check(368, 62) +
          button(79, 226, '#FF5A5F', '#D23A48', '#FF9094') + button(206, 226, '#3DDC84', '#1FAA62', '#86F2B6') +
          button(333, 226, '#3FA7FF', '#1F78D2', '#8FCDFF', pressed=True) +
          f'<path d="M333,148 V184" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round"/>'
          f'<path d="M333,148 V184" fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round"/>'
          f'<path d="M321,180 L333,196 L345,180 Z" fill="#FFFFFF" stroke-width="4" {LINE}/>')
    write('guide/g17_3.svg', 412, 272, g3)


if __name__ == '__main__':
    main()
