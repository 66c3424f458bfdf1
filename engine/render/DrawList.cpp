#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

PixelRect PixelRect::operator&(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect PixelRect::operator|(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

static int Clamp(double v) { return int(std::clamp(v, -1e8, 1e8)); }

PixelRect PixelRect::Around(float x, float y, float w, float h) {
    return {Clamp(std::floor(x)) - 1, Clamp(std::floor(y)) - 1, Clamp(std::ceil(double(x) + w)) + 1,
            Clamp(std::ceil(double(y) + h)) + 1};
}

PixelRect PixelRect::Inside(float x, float y, float w, float h) {
    // Renderers truncate or round the corner and the size each on their own: the far edge can
    // come in by up to two pixels.
    PixelRect r{Clamp(std::ceil(x)), Clamp(std::ceil(y)), Clamp(std::floor(double(x) + w - 2)),
                Clamp(std::floor(double(y) + h - 2))};
    return r.empty() ? PixelRect{} : r;
}

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint64_t Pack(const PixelRect& r) {
    return (uint64_t(uint16_t(r.x0)) << 48) | (uint64_t(uint16_t(r.y0)) << 32) | (uint64_t(uint16_t(r.x1)) << 16) |
           uint64_t(uint16_t(r.y1));
}

}  // namespace

bool DrawList::Add(DrawOp op, const SDL_Vertex* verts, int count, const int* idx, int indexCount) {
    if (op.kind == DrawOp::Kind::Geometry) {
        if (count < 3) return false;
        float x0 = verts[0].position.x, x1 = x0, y0 = verts[0].position.y, y1 = y0;
        for (int i = 1; i < count; ++i) {
            x0 = std::min(x0, verts[i].position.x);
            x1 = std::max(x1, verts[i].position.x);
            y0 = std::min(y0, verts[i].position.y);
            y1 = std::max(y1, verts[i].position.y);
        }
        op.bounds = PixelRect::Around(x0, y0, x1 - x0, y1 - y0) & op.clip;
        op.covers = {};
        // Triangles are rasterised from their corners, whatever the clip: but a cut one is
        // cheap to draw whole, and the software rasteriser is not worth trusting on it.
        op.exactWhenCut = false;
    } else {
        op.bounds = PixelRect::Around(op.dst.x, op.dst.y, op.dst.w, op.dst.h) & op.clip;
        const bool paintsOver = (op.kind == DrawOp::Kind::Fill && op.color.a == 255 &&
                                 (op.blend == SDL_BLENDMODE_BLEND || op.blend == SDL_BLENDMODE_NONE)) ||
                                (op.kind == DrawOp::Kind::Copy && op.blend == SDL_BLENDMODE_NONE);
        op.covers = paintsOver ? PixelRect::Inside(op.dst.x, op.dst.y, op.dst.w, op.dst.h) & op.clip : PixelRect{};
        // A copy at another size samples its picture from where the cut falls.
        op.exactWhenCut = op.kind != DrawOp::Kind::Copy || (int(op.dst.w) == op.src.w && int(op.dst.h) == op.src.h);
    }
    if (op.bounds.empty()) return false;
    uint64_t h = Mix(uint64_t(op.kind) | (uint64_t(op.blend) << 8), reinterpret_cast<uintptr_t>(op.texture));
    h = Mix(h, reinterpret_cast<uintptr_t>(op.image));
    h = Mix(h, (uint64_t(op.color.r) << 24) | (uint64_t(op.color.g) << 16) | (uint64_t(op.color.b) << 8) | op.color.a);
    h = Mix(h, Pack(op.clip));
    if (op.kind == DrawOp::Kind::Geometry) {
        op.first = uint32_t(vertices.size());
        op.count = uint32_t(count);
        vertices.insert(vertices.end(), verts, verts + count);
        op.firstIndex = uint32_t(indices.size());
        op.indexCount = uint32_t(idx ? indexCount : 0);
        if (idx) indices.insert(indices.end(), idx, idx + indexCount);
        for (int i = 0; i < count; ++i) {
            const SDL_Vertex& v = verts[i];
            h = Mix(h, (Bits(v.position.x) << 32) | Bits(v.position.y));
            h = Mix(h, (Bits(v.tex_coord.x) << 32) | Bits(v.tex_coord.y));
            h = Mix(h, (uint64_t(v.color.r) << 24) | (uint64_t(v.color.g) << 16) | (uint64_t(v.color.b) << 8) | v.color.a);
        }
        for (int i = 0; i < int(op.indexCount); ++i) h = Mix(h, uint64_t(idx[i]));
    } else {
        h = Mix(h, (uint64_t(uint32_t(op.src.x)) << 32) | uint32_t(op.src.y));
        h = Mix(h, (uint64_t(uint32_t(op.src.w)) << 32) | uint32_t(op.src.h));
        h = Mix(h, (Bits(op.dst.x) << 32) | Bits(op.dst.y));
        h = Mix(h, (Bits(op.dst.w) << 32) | Bits(op.dst.h));
    }
    op.hash = h;
    ops.push_back(op);
    return true;
}

bool DrawList::Same(const DrawOp& a, const DrawList& other, const DrawOp& b) const {
    if (a.hash != b.hash || a.kind != b.kind || a.blend != b.blend || a.texture != b.texture ||
        a.image != b.image ||
        std::memcmp(&a.color, &b.color, sizeof a.color) != 0 || !(a.clip == b.clip))
        return false;
    if (a.kind == DrawOp::Kind::Geometry) {
        return a.count == b.count && a.indexCount == b.indexCount &&
               std::memcmp(&vertices[a.first], &other.vertices[b.first], a.count * sizeof(SDL_Vertex)) == 0 &&
               (a.indexCount == 0 ||
                std::memcmp(&indices[a.firstIndex], &other.indices[b.firstIndex], a.indexCount * sizeof(int)) == 0);
    }
    return std::memcmp(&a.src, &b.src, sizeof a.src) == 0 && std::memcmp(&a.dst, &b.dst, sizeof a.dst) == 0;
}

namespace {

// Two regions close enough that drawing them as one costs about what drawing both apart does.
bool WorthJoining(const PixelRect& a, const PixelRect& b) {
    const int64_t joined = (a | b).area();
    return joined <= (a.area() + b.area()) * 9 / 8 + 32 * 32;
}

void Join(std::vector<PixelRect>& regions, size_t maxRegions) {
    for (;;) {
        bool again = true;
        while (again) {
            again = false;
            for (size_t i = 0; i < regions.size() && !again; ++i)
                for (size_t j = i + 1; j < regions.size(); ++j)
                    if (!(regions[i] & regions[j]).empty() || WorthJoining(regions[i], regions[j])) {
                        regions[i] = regions[i] | regions[j];
                        regions.erase(regions.begin() + std::ptrdiff_t(j));
                        again = true;
                        break;
                    }
        }
        if (regions.size() <= maxRegions) return;
        // Too many: the two that grow least joined, and the overlaps that makes joined again.
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < regions.size(); ++i)
            for (size_t j = i + 1; j < regions.size(); ++j) {
                int64_t grow = (regions[i] | regions[j]).area() - regions[i].area() - regions[j].area();
                if (grow < best) best = grow, bi = i, bj = j;
            }
        regions[bi] = regions[bi] | regions[bj];
        regions.erase(regions.begin() + std::ptrdiff_t(bj));
    }
}

// The region r went into.
const PixelRect& AddRegion(std::vector<PixelRect>& regions, const PixelRect& r, size_t maxRegions) {
    static const PixelRect none{};
    if (r.empty()) return none;
    for (auto& have : regions)
        if (have.contains(r)) return have;
    for (auto& have : regions)
        if (!(have & r).empty() || WorthJoining(have, r)) {
            have = have | r;
            return have;
        }
    regions.push_back(r);
    // Many scattered changes: keep the list short while it grows, the final join tidies up.
    if (regions.size() > maxRegions * 4) {
        Join(regions, maxRegions);
        for (auto& have : regions)
            if (have.contains(r)) return have;
    }
    return regions.back();
}

}  // namespace

std::vector<PixelRect> ChangedRegions(const DrawList& before, const DrawList& now, PixelRect output, size_t maxRegions) {
    std::vector<PixelRect> regions;
    maxRegions = std::max<size_t>(1, maxRegions);
    // Walk both lists, pairing equal calls in order: a pixel that no unpaired call touches sees
    // the same calls in the same order in both frames, so it keeps its colour.
    const auto& a = before.ops;
    const auto& b = now.ops;
    // Once one region holds the whole output (a backdrop that moved, a shake) every pixel is
    // drawn again: the rest of the pairing cannot save any.
    bool whole = false;
    auto add = [&](const PixelRect& r) {
        whole = whole || (AddRegion(regions, r, maxRegions).contains(output) && !output.empty());
    };
    constexpr size_t kLookAhead = 48;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size() && !whole) {
        if (before.Same(a[i], now, b[j])) {
            ++i, ++j;
            continue;
        }
        // Something was added or taken away here, or changed: find where the two agree again.
        size_t skipB = 0, skipA = 0;
        for (size_t d = 1; d <= kLookAhead && !skipB && !skipA; ++d) {
            if (j + d < b.size() && before.Same(a[i], now, b[j + d])) skipB = d;
            else if (i + d < a.size() && before.Same(a[i + d], now, b[j])) skipA = d;
        }
        if (skipB) {
            for (size_t k = 0; k < skipB; ++k) add(b[j + k].bounds);
            j += skipB;
        } else if (skipA) {
            for (size_t k = 0; k < skipA; ++k) add(a[i + k].bounds);
            i += skipA;
        } else {
            add(a[i++].bounds);
            add(b[j++].bounds);
        }
    }
    if (whole) return {output};
    for (; i < a.size() && !whole; ++i) add(a[i].bounds);
    for (; j < b.size() && !whole; ++j) add(b[j].bounds);
    if (whole) return {output};
    for (auto& r : regions) r = r & output;
    regions.erase(std::remove_if(regions.begin(), regions.end(), [](const PixelRect& r) { return r.empty(); }),
                  regions.end());
    if (regions.empty()) return regions;
    // A call that samples differently when cut is drawn whole: its region grows over it.
    for (bool grew = true; grew;) {
        Join(regions, maxRegions);
        grew = false;
        for (auto& r : regions)
            for (const DrawOp& op : b)
                if (!op.exactWhenCut && !(op.bounds & r).empty() && !r.contains(op.bounds & output)) {
                    r = r | (op.bounds & output);
                    grew = true;
                }
    }
    int64_t total = 0;
    for (auto& r : regions) total += r.area();
    // Two thirds of the canvas in pieces cost about what all of it does in one: every piece makes every
    // call that touches it.
    if (total * 3 >= output.area() * 2) return {output};
    return regions;
}

void VisibleOps(const DrawList& list, PixelRect region, bool cull, std::vector<uint32_t>& out) {
    out.clear();
    const auto& ops = list.ops;
    if (!cull) {
        for (uint32_t k = 0; k < ops.size(); ++k)
            if (!(ops[k].bounds & region).empty()) out.push_back(k);
        return;
    }
    // From the top down: a call is hidden when one painted-over rectangle above it holds its part
    // of the region. The few largest such rectangles are kept.
    constexpr size_t kCovers = 8;
    PixelRect covers[kCovers];
    size_t n = 0;
    for (size_t k = ops.size(); k-- > 0;) {
        const DrawOp& op = ops[k];
        const PixelRect part = op.bounds & region;
        if (part.empty()) continue;
        bool hidden = false;
        for (size_t c = 0; c < n && !hidden; ++c) hidden = covers[c].contains(part);
        if (hidden) continue;
        out.push_back(uint32_t(k));
        const PixelRect cover = op.covers & region;
        if (cover.empty()) continue;
        if (cover == region) break;  // nothing below shows
        if (n < kCovers) {
            covers[n++] = cover;
        } else {
            size_t smallest = 0;
            for (size_t c = 1; c < n; ++c)
                if (covers[c].area() < covers[smallest].area()) smallest = c;
            if (covers[smallest].area() < cover.area()) covers[smallest] = cover;
        }
    }
    std::reverse(out.begin(), out.end());
}

}  // namespace eng
