# Glyph outlines from a TrueType font as SVG path data, composite glyphs (accented and dotted
# letters) included, for words drawn into pictures.
import struct


class Font:
    def __init__(self, path):
        d = self.d = open(path, 'rb').read()
        num = struct.unpack('>H', d[4:6])[0]
        self.t = {}
        for i in range(num):
            tag, _, off, ln = struct.unpack('>4sIII', d[12 + 16 * i:28 + 16 * i])
            self.t[tag.decode()] = off
        ho = self.t['head']
        self.upem = struct.unpack('>H', d[ho + 18:ho + 20])[0]
        self.locfmt = struct.unpack('>h', d[ho + 50:ho + 52])[0]
        self._cmap()

    def _cmap(self):
        d, co = self.d, self.t['cmap']
        n = struct.unpack('>H', d[co + 2:co + 4])[0]
        sub = None
        for i in range(n):
            _, _, off = struct.unpack('>HHI', d[co + 4 + 8 * i:co + 12 + 8 * i])
            if struct.unpack('>H', d[co + off:co + off + 2])[0] == 4:
                sub = co + off
        seg = struct.unpack('>H', d[sub + 6:sub + 8])[0] // 2
        rd = lambda at, fmt='H': struct.unpack('>%d%s' % (seg, fmt), d[at:at + 2 * seg])
        self.ends = rd(sub + 14)
        self.starts = rd(sub + 16 + 2 * seg)
        self.deltas = rd(sub + 16 + 4 * seg, 'h')
        self.roff_at = sub + 16 + 6 * seg
        self.roffs = rd(self.roff_at)

    def gid(self, ch):
        c = ord(ch)
        for i, (s, e) in enumerate(zip(self.starts, self.ends)):
            if s <= c <= e:
                if self.roffs[i] == 0:
                    return (c + self.deltas[i]) & 0xFFFF
                a = self.roff_at + 2 * i + self.roffs[i] + 2 * (c - s)
                g = struct.unpack('>H', self.d[a:a + 2])[0]
                return (g + self.deltas[i]) & 0xFFFF if g else 0
        return 0

    def advance(self, g):
        d, hh = self.d, self.t['hhea']
        g = min(g, struct.unpack('>H', d[hh + 34:hh + 36])[0] - 1)
        return struct.unpack('>H', d[self.t['hmtx'] + 4 * g:self.t['hmtx'] + 4 * g + 2])[0]

    def _loc(self, g):
        d, lo = self.d, self.t['loca']
        if self.locfmt == 0:
            return 2 * struct.unpack('>H', d[lo + 2 * g:lo + 2 * g + 2])[0]
        return struct.unpack('>I', d[lo + 4 * g:lo + 4 * g + 4])[0]

    def contours(self, g, dx=0, dy=0):
        """Contours of glyph g as lists of (x, y, on-curve), in font units."""
        d = self.d
        start, end = self._loc(g), self._loc(g + 1)
        if start == end:
            return []
        p = self.t['glyf'] + start
        nc = struct.unpack('>h', d[p:p + 2])[0]
        q = p + 10
        if nc < 0:
            out = []
            while True:
                flags, sub = struct.unpack('>HH', d[q:q + 4]); q += 4
                if flags & 1:
                    ax, ay = struct.unpack('>hh', d[q:q + 4]); q += 4
                else:
                    ax, ay = struct.unpack('>bb', d[q:q + 2]); q += 2
                if flags & 8: q += 2
                elif flags & 0x40: q += 4
                elif flags & 0x80: q += 8
                out += self.contours(sub, dx + ax, dy + ay)
                if not flags & 0x20:
                    return out
        endpts = struct.unpack('>%dH' % nc, d[q:q + 2 * nc]); q += 2 * nc
        q += 2 + struct.unpack('>H', d[q:q + 2])[0]
        npts = endpts[-1] + 1 if nc else 0
        flags = []
        while len(flags) < npts:
            f = d[q]; q += 1; flags.append(f)
            if f & 8:
                flags += [f] * d[q]; q += 1
        coords = []
        for short, same in ((2, 16), (4, 32)):
            v, vals = 0, []
            for f in flags:
                if f & short:
                    v += d[q] if f & same else -d[q]; q += 1
                elif not f & same:
                    v += struct.unpack('>h', d[q:q + 2])[0]; q += 2
                vals.append(v)
            coords.append(vals)
        xs, ys = coords
        out, s = [], 0
        for e in endpts:
            out.append([(xs[i] + dx, ys[i] + dy, flags[i] & 1) for i in range(s, e + 1)])
            s = e + 1
        return out

    def path(self, text, scale, ox, oy):
        """SVG path data of text, baseline at oy, starting at ox; and its width."""
        parts, x = [], ox
        for ch in text:
            g = self.gid(ch)
            for c in self.contours(g):
                parts.append(_contour(c, scale, x, oy))
            x += self.advance(g) * scale
        return ''.join(parts), x - ox

    def width(self, text, scale):
        return sum(self.advance(self.gid(ch)) for ch in text) * scale


def _contour(c, scale, ox, oy):
    f = lambda x, y: (round(ox + x * scale, 2), round(oy - y * scale, 2))
    n = len(c)
    k = next((i for i in range(n) if c[i][2]), None)
    if k is None:
        start, pts = ((c[0][0] + c[1][0]) / 2, (c[0][1] + c[1][1]) / 2), c
    else:
        start, pts = c[k][:2], c[k + 1:] + c[:k + 1]
    sx, sy = f(*start)
    cmd, ctrl = ['M%g %g' % (sx, sy)], None
    for x, y, on in pts:
        if on:
            cmd.append('L%g %g' % f(x, y) if ctrl is None else 'Q%g %g %g %g' % (*f(*ctrl), *f(x, y)))
            ctrl = None
        else:
            if ctrl is not None:
                cmd.append('Q%g %g %g %g' % (*f(*ctrl), *f((ctrl[0] + x) / 2, (ctrl[1] + y) / 2)))
            ctrl = (x, y)
    if ctrl is not None:
        cmd.append('Q%g %g %g %g' % (*f(*ctrl), sx, sy))
    return ''.join(cmd) + 'Z'
