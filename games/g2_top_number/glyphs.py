# Glyph outlines from a TrueType font (simple glyphs only), as SVG path data.
import struct
def glyph_paths(path, chars):
    d = open(path,'rb').read()
    num = struct.unpack('>H', d[4:6])[0]
    tables = {}
    for i in range(num):
        tag, cs, off, ln = struct.unpack('>4sIII', d[12+16*i:28+16*i])
        tables[tag.decode()] = (off, ln)
    ho = tables['head'][0]
    upem = struct.unpack('>H', d[ho+18:ho+20])[0]
    locfmt = struct.unpack('>h', d[ho+50:ho+52])[0]
    co = tables['cmap'][0]
    n = struct.unpack('>H', d[co+2:co+4])[0]
    sub = None
    for i in range(n):
        pid, eid, off = struct.unpack('>HHI', d[co+4+8*i:co+12+8*i])
        fmt = struct.unpack('>H', d[co+off:co+off+2])[0]
        if fmt == 4: sub = co+off
    segx2 = struct.unpack('>H', d[sub+6:sub+8])[0]; seg = segx2//2
    ends = struct.unpack('>%dH'%seg, d[sub+14:sub+14+segx2])
    starts = struct.unpack('>%dH'%seg, d[sub+16+segx2:sub+16+2*segx2])
    deltas = struct.unpack('>%dh'%seg, d[sub+16+2*segx2:sub+16+3*segx2])
    roff_at = sub+16+3*segx2
    roffs = struct.unpack('>%dH'%seg, d[roff_at:roff_at+segx2])
    def gid(c):
        c = ord(c)
        for i in range(seg):
            if starts[i] <= c <= ends[i]:
                if roffs[i] == 0: return (c + deltas[i]) & 0xFFFF
                a = roff_at + 2*i + roffs[i] + 2*(c-starts[i])
                g = struct.unpack('>H', d[a:a+2])[0]
                return (g + deltas[i]) & 0xFFFF if g else 0
        return 0
    lo = tables['loca'][0]; go = tables['glyf'][0]
    def loc(g):
        if locfmt == 0: return 2*struct.unpack('>H', d[lo+2*g:lo+2*g+2])[0]
        return struct.unpack('>I', d[lo+4*g:lo+4*g+4])[0]
    hmo = tables['hmtx'][0]
    def adv(g):
        hh = tables['hhea'][0]; nh = struct.unpack('>H', d[hh+34:hh+36])[0]
        g = min(g, nh-1)
        return struct.unpack('>H', d[hmo+4*g:hmo+4*g+2])[0]
    out = {}
    for ch in chars:
        g = gid(ch); p = go + loc(g)
        nc, xmin, ymin, xmax, ymax = struct.unpack('>hhhhh', d[p:p+10])
        assert nc >= 0, 'composite'
        q = p+10
        endpts = struct.unpack('>%dH'%nc, d[q:q+2*nc]); q += 2*nc
        il = struct.unpack('>H', d[q:q+2])[0]; q += 2+il
        npts = endpts[-1]+1 if nc else 0
        flags = []
        while len(flags) < npts:
            f = d[q]; q += 1; flags.append(f)
            if f & 8:
                r = d[q]; q += 1; flags += [f]*r
        xs = []; v = 0
        for f in flags:
            if f & 2:
                dx = d[q]; q += 1; v += dx if f & 16 else -dx
            elif not f & 16:
                v += struct.unpack('>h', d[q:q+2])[0]; q += 2
            xs.append(v)
        ys = []; v = 0
        for f in flags:
            if f & 4:
                dy = d[q]; q += 1; v += dy if f & 32 else -dy
            elif not f & 32:
                v += struct.unpack('>h', d[q:q+2])[0]; q += 2
            ys.append(v)
        contours = []; s = 0
        for e in endpts:
            contours.append([(xs[i], ys[i], flags[i] & 1) for i in range(s, e+1)]); s = e+1
        out[ch] = dict(contours=contours, bbox=(xmin, ymin, xmax, ymax), adv=adv(g), upem=upem)
    return out

def to_path(glyph, scale, ox, oy):
    # font units (y up) -> svg (y down): x' = ox + x*scale, y' = oy - y*scale
    f = lambda x, y: (round(ox + x*scale, 2), round(oy - y*scale, 2))
    parts = []
    for c in glyph['contours']:
        n = len(c)
        # start at an on-curve point
        k = next((i for i in range(n) if c[i][2]), None)
        if k is None:
            a, b = c[0], c[1]
            start = ((a[0]+b[0])/2, (a[1]+b[1])/2); pts = c
        else:
            start = c[k][:2]; pts = c[k+1:] + c[:k+1]
        sx, sy = f(*start); cmd = ['M%g %g' % (sx, sy)]
        ctrl = None
        for x, y, on in pts:
            if on:
                if ctrl is None: cmd.append('L%g %g' % f(x, y))
                else: cmd.append('Q%g %g %g %g' % (*f(*ctrl), *f(x, y))); ctrl = None
            else:
                if ctrl is not None:
                    mx, my = (ctrl[0]+x)/2, (ctrl[1]+y)/2
                    cmd.append('Q%g %g %g %g' % (*f(*ctrl), *f(mx, my)))
                ctrl = (x, y)
        if ctrl is not None: cmd.append('Q%g %g %g %g' % (*f(*ctrl), sx, sy))
        cmd.append('Z'); parts.append(''.join(cmd))
    return ''.join(parts)
