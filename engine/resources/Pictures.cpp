/*
 * Keeps decoded and resized pictures in one memory cache and makes them on background threads. A
 * lookup finds or creates an entry under the lock and queues it when new; a worker takes it off
 * the queue, decodes or resamples with the lock released, then stores the pixels, trims the cache
 * to its budget and wakes the waiters. A resized copy is made from the decoded picture's pixels,
 * so that picture has to be ready first. The functions at the end take the lock and call into the
 * cache, whose own methods mostly expect it to be held already.
 */
#include "engine/resources/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "engine/resources/Resources.h"

namespace fs = std::filesystem;

#ifndef QUORREL_PICTURE_ZOOM
// A build may define its own value; this one is both the source zoom and the density the cache
// starts with, until the setters change them.
#define QUORREL_PICTURE_ZOOM 2
#endif

namespace eng {

DecodedPicture::DecodedPicture(SDL_Surface* s, float z) : surface(s), zoom(z) {}
DecodedPicture::~DecodedPicture() {
    if (surface) SDL_FreeSurface(surface);
}
int DecodedPicture::width() const { return surface ? surface->w : 0; }
int DecodedPicture::height() const { return surface ? surface->h : 0; }
// The pitch is in bytes and includes any row padding, so this is the memory held: 100 x 50 pixels
// at a pitch of 400 make 20000 bytes.
size_t DecodedPicture::bytes() const { return surface ? size_t(surface->pitch) * size_t(surface->h) : 0; }

namespace Pictures {

namespace {

// For each output pixel along one axis, the source pixels that make it and their weights: the
// area each covers when shrinking (no aliasing), a linear blend of the nearest two when growing.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};
// Shrinking 5 pixels to 2 gives a scale of 2.5: output 0 covers sources 0 to 2 with weights 0.4,
// 0.4, 0.2, and output 1 starts at source 2 with 0.2, 0.4, 0.4. Each set sums to 1, so brightness
// is kept.
std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double scale = double(from) / double(to);
    for (int o = 0; o < to; ++o) {
        Tap& t = taps[size_t(o)];
        if (scale > 1.0) {
            const double a = o * scale, b = std::min(double(from), (o + 1) * scale);
            t.first = int(std::floor(a));
            for (int s = t.first; s < from && s < b; ++s)
                t.weights.push_back(float((std::min(b, double(s + 1)) - std::max(a, double(s))) / (b - a)));
        } else {
            // Pixel centres are lined up, hence the two halves. Growing 2 to 4, output 1 lands on
            // 0.25 and mixes 0.75 of source 0 with 0.25 of source 1; output 0 would land on -0.25
            // and is clamped to the edge.
            const double c = std::clamp((o + 0.5) * scale - 0.5, 0.0, double(from - 1));
            t.first = int(std::floor(c));
            const float f = float(c - t.first);
            t.weights.push_back(1.f - f);
            // At the last source pixel there is no neighbour to read; the clamp has made f zero
            // there, so the one weight left is 1.
            if (t.first + 1 < from) t.weights.push_back(f);
        }
    }
    return taps;
}

// Resamples ARGB8888 pixels to w x h, a row at a time so no full-size buffer is held. The colours
// are weighted by their alpha so transparent edges do not darken.
SDL_Surface* Resample(const SDL_Surface* src, int w, int h) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    const auto xs = Taps(src->w, w), ys = Taps(src->h, h);
    // One source row after vertical weighting, four floats a pixel: alpha in 0..255, then red,
    // green and blue multiplied by alpha.
    std::vector<float> row(size_t(src->w) * 4);
    for (int oy = 0; oy < h; ++oy) {
        std::fill(row.begin(), row.end(), 0.f);
        const Tap& ty = ys[size_t(oy)];
        for (size_t k = 0; k < ty.weights.size(); ++k) {
            const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                             (ty.first + int(k)) * src->pitch);
            const float wy = ty.weights[k];
            for (int x = 0; x < src->w; ++x) {
                const Uint32 p = in[x];
                const float a = float(p >> 24) * wy, pa = a / 255.f;
                float* r = &row[size_t(x) * 4];
                r[0] += a;
                r[1] += float((p >> 16) & 0xFF) * pa;
                r[2] += float((p >> 8) & 0xFF) * pa;
                r[3] += float(p & 0xFF) * pa;
            }
        }
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + oy * dst->pitch);
        for (int ox = 0; ox < w; ++ox) {
            const Tap& tx = xs[size_t(ox)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < tx.weights.size(); ++k) {
                const float* r = &row[size_t(tx.first + int(k)) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += r[c] * tx.weights[k];
            }
            const long a = std::clamp(std::lround(acc[0]), 0l, 255l);
            Uint32 px = Uint32(a) << 24;
            if (acc[0] > 0.f) {
                // Divides the alpha back out. An opaque red pixel averaged with a clear one gives
                // alpha 127.5 and red 127.5; times 255 / 127.5 red is 255 again, at half alpha.
                // Where the alpha is zero this would divide by zero, so such a pixel stays 0.
                const float un = 255.f / acc[0];
                for (int c = 1; c < 4; ++c)
                    px |= Uint32(std::clamp(std::lround(acc[c] * un), 0l, 255l)) << (8 * (3 - c));
            }
            out[ox] = px;
        }
    }
    return dst;
}

// Where the build puts each picture rasterised at its authored size, besides pictures/ at the
// source zoom.
constexpr float kSmallZoom = 1.f;
// Ends in a slash because the picture's name is appended to it directly.
const std::string kSmallFolder = "pictures-1x/";

// One picture at one density, or one copy at one size. Only a Ready entry enters the LRU list, so
// Pending, Missing and Failed ones are out of eviction's reach, and `lru` means something only
// while `inLru` is set.
struct Entry {
    std::string key;
    std::string path;          // the PNG; empty for a copy at another size
    PicturePixels source;      // what a copy is made from
    int w = 0, h = 0;          // a copy's size
    float density = 0;         // a decoded picture's, and the zoom of its file
    float sourceZoom = 0;
    Status status = Status::Pending;
    std::string error;
    PicturePixels pixels;
    bool inLru = false;
    std::list<Entry*>::iterator lru;
};

// `entries` owns every Entry; `lru` and `queue` hold bare pointers into it, so an entry has to
// leave those lists when it is erased. The entry a worker is making is in neither list, which
// keeps its pointer valid while the lock is released.
struct Cache {
    std::mutex m;
    // `wake` is for the workers (work, stop or unpause), `done` for callers waiting on a result.
    std::condition_variable wake, done;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries;
    std::list<Entry*> lru;  // most recently used first
    std::deque<Entry*> queue;
    std::vector<std::thread> threads;
    bool stop = false, paused = false;
    // Entries taken off the queue and still being made; the cache is idle when this is zero and
    // the queue is empty as well.
    int busy = 0;
    size_t bytes = 0, budget = size_t(24) << 20;
    float sourceZoom = float(QUORREL_PICTURE_ZOOM), density = float(QUORREL_PICTURE_ZOOM);
    bool drawLate = false;
    Progress progress;
    Stats stats;
    // Main thread only: every picture file of the content roots, and what each layout names.
    std::vector<std::string> indexedRoots;
    std::set<std::string, std::less<>> index;
    std::unordered_map<std::string, std::vector<std::string>> layoutNames;

    ~Cache() { Stop(); }

    void Stop() {
        std::unique_lock lock(m);
        // A queued entry left behind would stay Pending with nobody to make it. Once erased, the
        // next lookup creates and queues it afresh.
        for (Entry* e : queue) entries.erase(e->key);
        queue.clear();
        stop = true;
        // The workers need the lock to finish and to see `stop`, so joining them while holding it
        // would deadlock.
        lock.unlock();
        wake.notify_all();
        for (auto& t : threads) t.join();
        threads.clear();
        stop = false;
        progress = {};
        // Callers still waiting look again, and that lookup queues their picture anew.
        done.notify_all();
    }

    // Under the lock.
    void StartThreads() {
        if (!threads.empty()) return;
        IMG_Init(IMG_INIT_PNG);
        // Half the processors, from one to three: 8 give 3, 4 give 2, and an unknown count,
        // reported as 0, still gives 1.
        const unsigned n = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 3u);
        for (unsigned i = 0; i < n; ++i)
            threads.emplace_back([this] {
                Run();
                // SDL frees its per-thread data by itself only for threads it created; these are
                // standard ones.
                SDL_TLSCleanup();
            });
    }

    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            // `stop` is tested apart from `paused`, so paused workers can still be stopped and
            // joined.
            wake.wait(lock, [this] { return stop || (!paused && !queue.empty()); });
            if (stop) return;
            Entry* e = queue.front();
            queue.pop_front();
            ++busy;
            lock.unlock();
            std::string error;
            PicturePixels made = Make(*e, error);
            lock.lock();
            // Lets go of the original's pixels whether or not the copy succeeded, so they can be
            // freed once nobody else holds them.
            e->source.reset();
            if (made) {
                e->pixels = std::move(made);
                e->status = Status::Ready;
                // Moved to the front before Evict runs, since Evict spares the front entry;
                // otherwise the new picture could be dropped before its caller sees it.
                Touch(e);
                bytes += e->pixels->bytes();
                Evict();
            } else {
                e->status = Status::Failed;
                e->error = error;
            }
            // Failures count as done too, or the progress would never reach its total.
            ++progress.done;
            --busy;
            done.notify_all();
        }
    }

    // Off the lock: the file decoded once and brought to the density, or a copy resampled.
    PicturePixels Make(const Entry& e, std::string& error) {
        if (e.path.empty()) {
            SDL_Surface* s = Resample(e.source->surface, e.w, e.h);
            if (!s) {
                // SDL keeps its error text per thread, so it has to be read on the worker and
                // carried to the caller in the entry.
                error = SDL_GetError();
                return nullptr;
            }
            // The mutex is not recursive: Make has to be called with it released, and takes it
            // just for the counters.
            std::lock_guard lock(m);
            ++stats.scaledCopies;
            return std::make_shared<DecodedPicture>(s, e.source->zoom * float(e.w) / float(e.source->width()));
        }
        SDL_Surface* raw = IMG_Load(e.path.c_str());
        {
            std::lock_guard lock(m);
            ++stats.diskDecodes;
        }
        if (!raw) {
            error = IMG_GetError();
            return nullptr;
        }
        SDL_Surface* full = raw->format->format == SDL_PIXELFORMAT_ARGB8888 ? raw
                                                                             : SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        // Covers a failed conversion as well, where `full` is null and `raw` still has to be
        // freed. When the file was ARGB8888 already, both are the same surface and it is kept.
        if (full != raw) SDL_FreeSurface(raw);
        if (!full) {
            error = SDL_GetError();
            return nullptr;
        }
        const float zoom = e.sourceZoom;
        // A file no denser than asked for is kept as it is; nothing is enlarged here.
        if (e.density >= zoom) return std::make_shared<DecodedPicture>(full, zoom);
        const int w = std::max(1, int(std::lround(full->w * e.density / zoom)));
        const int h = std::max(1, int(std::lround(full->h * e.density / zoom)));
        // The zoom really reached after rounding to whole pixels: 101 wide at zoom 2 for a density
        // of 1.5 becomes 76 wide, a zoom of about 1.505. It reads `full`, so it comes before the
        // free.
        const float madeZoom = zoom * float(w) / float(full->w);
        SDL_Surface* small = Resample(full, w, h);
        SDL_FreeSurface(full);
        if (!small) {
            error = SDL_GetError();
            return nullptr;
        }
        return std::make_shared<DecodedPicture>(small, madeZoom);
    }

    void Touch(Entry* e) {
        if (e->inLru) lru.erase(e->lru);
        lru.push_front(e);
        e->lru = lru.begin();
        e->inLru = true;
    }

    // The least recently used go until the rest fit, copies at other sizes before pictures read
    // from disk: whoever asked for a copy made its own texture of it, and one is made again from
    // memory, while a picture preloaded for later (a result page) would be read again. The
    // newest always stays.
    void Evict() {
        // From the oldest entry towards the newest, dropping copies. With copy C, picture A, copy
        // B, picture P from newest to oldest, B goes first; C is spared as the newest, and the
        // second loop then drops P and A if still needed.
        for (auto it = lru.end(); bytes > budget && it != lru.begin();) {
            --it;
            if (!(*it)->path.empty() || it == lru.begin()) continue;
            Entry* copy = *it;
            it = lru.erase(it);
            Drop(copy);
        }
        while (bytes > budget && lru.size() > 1) {
            Entry* old = lru.back();
            lru.pop_back();
            Drop(old);
        }
    }

    // Destroys the entry, so the caller takes it out of the LRU list first. A renderer holding the
    // pixels keeps them alive; `bytes` counts just the cache's share.
    void Drop(Entry* e) {
        bytes -= e->pixels ? e->pixels->bytes() : 0;
        ++stats.evictions;
        entries.erase(e->key);
    }

    void Enqueue(Entry* e, bool first) {
        StartThreads();
        // A new batch starts when all earlier work is finished: after 5 of 5, the next picture
        // shows 0 of 1. Work added while something is still being made joins the current count.
        if (queue.empty() && busy == 0) progress = {};
        ++progress.total;
        if (first) queue.push_front(e);
        else queue.push_back(e);
        wake.notify_one();
    }

    void MoveToFront(Entry* e) {
        auto it = std::find(queue.begin(), queue.end(), e);
        // Not found means a worker has it already, so there is nothing to hurry.
        if (it == queue.end() || it == queue.begin()) return;
        queue.erase(it);
        queue.push_front(e);
    }

    static std::string BaseKey(const std::string& name, float density) { return name + "@" + std::to_string(density); }

    // Under the lock. The entry of the picture at the current density, queued when new.
    Entry* Base(const std::string& name, bool first) {
        const std::string key = BaseKey(name, density);
        auto it = entries.find(key);
        if (it != entries.end()) return it->second.get();
        auto e = std::make_unique<Entry>();
        e->key = key;
        e->density = density;
        e->sourceZoom = sourceZoom;
        // Resources reads the roots, which the main thread alone sets; the callers are on it.
        // The smaller raster serves any density it is dense enough for: a quarter of the reading.
        auto small = density <= kSmallZoom ? Resources::Find(kSmallFolder + name + ".png") : std::nullopt;
        if (small) {
            e->path = *small;
            e->sourceZoom = kSmallZoom;
        } else if (auto path = Resources::PicturePath(name)) {
            e->path = *path;
        } else {
            // Remembered but not queued: later lookups at this density get the same answer without
            // searching the disk, until Reset.
            e->status = Status::Missing;
            e->error = "no file pictures/" + name + ".png in the content";
        }
        Entry* raw = e.get();
        entries.emplace(key, std::move(e));
        if (raw->status == Status::Pending) Enqueue(raw, first);
        return raw;
    }

    Lookup Report(Entry* e, bool first) {
        Lookup l;
        l.status = e->status;
        l.error = e->error;
        if (e->status == Status::Ready) {
            // The caller receives a shared reference, so the pixels outlive an eviction that
            // happens after the lock is released.
            l.pixels = e->pixels;
            Touch(e);
        } else if (e->status == Status::Pending && first) {
            MoveToFront(e);
        }
        return l;
    }

    // Works in two stages: while the decoded picture is Pending that is what gets reported, and
    // the copy is queued by the first call after it is ready. A caller polling for a copy
    // therefore has to keep asking.
    Lookup Copy(const std::string& name, int w, int h) {
        Entry* base = Base(name, true);
        if (base->status != Status::Ready) return Report(base, true);
        // The decoded picture already has this size, so it serves as the copy and no second set of
        // pixels is held.
        if (base->pixels->width() == w && base->pixels->height() == h) return Report(base, true);
        const std::string key = name + "#" + std::to_string(w) + "x" + std::to_string(h);
        auto it = entries.find(key);
        if (it != entries.end()) return Report(it->second.get(), true);
        Touch(base);
        auto e = std::make_unique<Entry>();
        e->key = key;
        e->w = w;
        e->h = h;
        // Shares the pixels, so the original may be evicted while the copy is still queued.
        e->source = base->pixels;
        Entry* raw = e.get();
        entries.emplace(key, std::move(e));
        Enqueue(raw, true);
        return Report(raw, true);
    }

    // Any finished entry wakes every waiter, and the one wanted may have been evicted or dropped
    // by Stop meanwhile, so the whole lookup is repeated rather than an old pointer checked. `ask`
    // runs with the lock held and must not take it again. While the cache is paused, a picture
    // still queued keeps the caller blocked.
    template <class F>
    Lookup Wait(F ask) {
        std::unique_lock lock(m);
        Lookup l = ask();
        // Counted once a call, however many times it is woken.
        if (l.status == Status::Pending) ++stats.waits;
        while (l.status == Status::Pending) {
            done.wait(lock);
            l = ask();
        }
        return l;
    }

    void Reindex() {
        const auto& roots = Resources::Roots();
        // The folders are read again only when the roots change or the index is empty, so a file
        // added later under the same roots goes unnoticed until Reset.
        if (roots == indexedRoots && !index.empty()) return;
        indexedRoots = roots;
        index.clear();
        // The remembered names were picked using the old index, so they go with it.
        layoutNames.clear();
        for (auto& root : roots) {
            const fs::path dir = fs::path(root) / "pictures";
            std::error_code ec;
            if (!fs::is_directory(dir, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
                // "pictures/ui/panel.png" under a root becomes "ui/panel", with forward slashes on
                // every platform, which is how layouts write the names.
                std::string rel = fs::path(it->path()).lexically_relative(dir).replace_extension().generic_string();
                index.insert(std::move(rel));
            }
        }
    }
};

// Never destroyed: at the process's end the threads are stopped and the pixels are left to the
// system rather than freed one by one.
Cache& C() {
    static Cache& c = [] () -> Cache& {
        auto* made = new Cache;
        std::atexit([] { C().Stop(); });
        return *made;
    }();
    return c;
}

// Looks at values, not at object keys, and keeps each name once in the order it is first met,
// which is also the order Preload queues them in.
void Collect(const nlohmann::json& j, const std::set<std::string, std::less<>>& index, std::vector<std::string>& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (index.count(s) && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    } else if (j.is_object() || j.is_array()) {
        for (auto& v : j) Collect(v, index, out);
    }
}

}  // namespace

float SourceZoom() {
    std::lock_guard lock(C().m);
    return C().sourceZoom;
}

void SetSourceZoom(float zoom) {
    std::lock_guard lock(C().m);
    C().sourceZoom = zoom > 0 ? zoom : 1.f;
    // The density can only go down here: from 2, a source zoom of 1.5 makes it 1.5, and a later
    // zoom of 3 leaves it there until SetOutputDensity is called.
    C().density = std::min(C().density, C().sourceZoom);
}

bool SetOutputDensity(float pixelsPerUnit) {
    auto& c = C();
    std::lock_guard lock(c.m);
    float d = c.sourceZoom;
    // Rounds up to the next eighth: 1.3 gives 10.4, then 11, so 1.375. The small subtraction keeps
    // an exact step such as 1.25 from moving up a whole step through float error. Zero or less
    // means the source's own density.
    if (pixelsPerUnit > 0) d = std::min(c.sourceZoom, std::ceil(pixelsPerUnit * 8.f - 1e-3f) / 8.f);
    if (d == c.density) return false;
    c.density = d;
    return true;
}

float Density() {
    std::lock_guard lock(C().m);
    return C().density;
}

void Preload(const std::vector<std::string>& names) {
    auto& c = C();
    std::lock_guard lock(c.m);
    for (auto& n : names) {
        // Queued at the back, so pictures asked for by Peek or Get are decoded ahead of preloaded
        // ones.
        Entry* e = c.Base(n, false);
        if (e->status == Status::Ready) c.Touch(e);
    }
}

// Uses the index without the lock, so it belongs on the main thread.
std::vector<std::string> NamesIn(const nlohmann::json& layout) {
    auto& c = C();
    c.Reindex();
    std::vector<std::string> out;
    Collect(layout, c.index, out);
    return out;
}

void PreloadLayout(const std::string& key, const nlohmann::json& layout) {
    auto& c = C();
    c.Reindex();
    auto it = c.layoutNames.find(key);
    // The names stay with the key even if another layout is passed later, so a key has to stand
    // for one layout.
    if (it == c.layoutNames.end()) it = c.layoutNames.emplace(key, NamesIn(layout)).first;
    Preload(it->second);
}

Lookup Peek(const std::string& name) {
    auto& c = C();
    std::lock_guard lock(c.m);
    return c.Report(c.Base(name, true), true);
}

Lookup Get(const std::string& name) {
    auto& c = C();
    return c.Wait([&] { return c.Report(c.Base(name, true), true); });
}

Lookup Scaled(const std::string& name, int w, int h) {
    auto& c = C();
    std::lock_guard lock(c.m);
    return c.Copy(name, w, h);
}

Lookup ScaledNow(const std::string& name, int w, int h) {
    auto& c = C();
    return c.Wait([&] { return c.Copy(name, w, h); });
}

Progress progress() {
    std::lock_guard lock(C().m);
    return C().progress;
}

void WaitIdle() {
    auto& c = C();
    std::unique_lock lock(c.m);
    // A picture being made has left the queue, so both conditions are needed. With work queued and
    // the cache paused, this blocks until Pause(false).
    c.done.wait(lock, [&] { return c.queue.empty() && c.busy == 0; });
}

void SetDrawLate(bool on) {
    std::lock_guard lock(C().m);
    C().drawLate = on;
}

bool DrawLate() {
    std::lock_guard lock(C().m);
    return C().drawLate;
}

void SetBudget(size_t b) {
    auto& c = C();
    std::lock_guard lock(c.m);
    c.budget = b;
    // Takes effect at once; even a budget of 0 leaves the newest picture held.
    c.Evict();
}

size_t Budget() {
    std::lock_guard lock(C().m);
    return C().budget;
}

size_t BytesHeld() {
    std::lock_guard lock(C().m);
    return C().bytes;
}

Stats stats() {
    std::lock_guard lock(C().m);
    return C().stats;
}

void Reset() {
    auto& c = C();
    // The workers are joined first, so none still points at an entry when the map is cleared. Stop
    // takes the lock itself, so it has to come before the guard. Budget, density, source zoom and
    // the paused state are kept.
    c.Stop();
    std::lock_guard lock(c.m);
    c.lru.clear();
    c.entries.clear();
    c.bytes = 0;
    c.stats = {};
    c.indexedRoots.clear();
    c.index.clear();
    c.layoutNames.clear();
}

void Pause(bool on) {
    auto& c = C();
    {
        std::lock_guard lock(c.m);
        c.paused = on;
    }
    c.wake.notify_all();
}

bool Running() {
    std::lock_guard lock(C().m);
    return !C().threads.empty();
}

}  // namespace Pictures
}  // namespace eng
