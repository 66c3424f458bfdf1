// Renders a sound-effect recipe (JSON) to a 16-bit mono WAV file.
//
//   quorrel_sfx <recipe.json> <out.wav>
//
// A recipe is a list of layers (oscillators or noise, each with an envelope, an optional pitch
// sweep, vibrato, arpeggio and a swept filter), mixed, optionally echoed, and normalised to a peak
// level. A looping recipe folds whatever sounds past its length back onto its head, so the file
// repeats without a seam. Any unknown field or out-of-range value stops the build with the file
// and the field named.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Carries a complaint about the recipe's content up to main, which prints it after the recipe's
// path and exits with 1. Parsing and ReadRecipe finish before Render starts, and WriteWav opens
// the output last, so a rejected recipe leaves an existing output file untouched. Render and the
// functions under it do no range checks of their own; they rely on the limits enforced while
// reading.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Reads one JSON object, checking each field against its range; remembers which keys were read
// so that anything else is reported as unknown.
class Fields {
public:
    // Keeps a reference to j, so the JSON value must outlive this object. The where string is the
    // dotted path used in messages, empty for the top level.
    Fields(const json& j, std::string where) : j_(j), where_(std::move(where)) {
        if (!j_.is_object()) throw RecipeError(Where("") + "expected an object");
    }
    ~Fields() = default;

    // Returns the default as it is, without a range check. That matters for freqEnd, which
    // inherits freq: the note C0 is about 16.35 Hz, under the minimum of 20 that an explicit
    // freqEnd must meet.
    double Number(const char* key, double lo, double hi, std::optional<double> dflt = std::nullopt) {
        seen_.insert(key);
        if (!j_.contains(key)) {
            if (dflt) return *dflt;
            throw RecipeError(Where(key) + "is required");
        }
        // The key is known to exist here; operator[] on a const json has undefined behaviour for a
        // missing key, so the contains test has to come first.
        const json& v = j_[key];
        if (!v.is_number()) throw RecipeError(Where(key) + "must be a number");
        double d = v.get<double>();
        // Written as a negated "inside" test so that a NaN, which fails both comparisons, would be
        // rejected too.
        if (!(d >= lo && d <= hi))
            throw RecipeError(Where(key) + Num(d) + " is out of range [" + Num(lo) + ", " + Num(hi) + "]");
        return d;
    }
    // Does not mark the key as read. A field that is merely probed with this still counts as
    // unknown in Done unless another call reads it.
    bool Has(const char* key) const { return j_.contains(key); }
    bool Bool(const char* key, bool dflt) {
        seen_.insert(key);
        if (!j_.contains(key)) return dflt;
        if (!j_[key].is_boolean()) throw RecipeError(Where(key) + "must be true or false");
        return j_[key].get<bool>();
    }
    std::string Choice(const char* key, const std::vector<std::string>& options, std::optional<std::string> dflt) {
        seen_.insert(key);
        if (!j_.contains(key)) {
            if (dflt) return *dflt;
            throw RecipeError(Where(key) + "is required");
        }
        if (!j_[key].is_string()) throw RecipeError(Where(key) + "must be a string");
        std::string s = j_[key].get<std::string>();
        for (auto& o : options)
            if (o == s) return s;
        std::string list;
        for (auto& o : options) list += (list.empty() ? "" : ", ") + o;
        throw RecipeError(Where(key) + "'" + s + "' is not one of " + list);
    }
    // Returns a pointer into the parsed document, or nullptr when the key is absent. A key present
    // with a JSON null gives a non-null pointer, so the caller's own type check rejects it.
    const json* Sub(const char* key) {
        seen_.insert(key);
        return j_.contains(key) ? &j_[key] : nullptr;
    }
    std::string Path(const char* key) const { return where_.empty() ? key : where_ + "." + key; }
    // Must be called after the last read of the object, since any key not yet marked as seen is
    // reported as unknown.
    void Done() const {
        for (auto& [k, v] : j_.items())
            if (!seen_.count(k)) throw RecipeError("field '" + Path(k.c_str()) + "': unknown field");
    }

private:
    std::string Where(const char* key) const { return "field '" + (*key ? Path(key) : where_) + "': "; }
    const json& j_;
    std::string where_;
    std::set<std::string> seen_;
};

// The cutoff glides from cutoff to cutoffEnd over one note; equal values give a fixed filter.
struct Filter {
    enum Type { None, Low, High, Band } type = None;
    double cutoff = 1000, cutoffEnd = 1000, q = 0.707;
};

// Times are in seconds and frequencies in Hz. With notes present, the whole layer is played once
// per entry, each start being step seconds after the previous one; duration is the length of one
// note, not of the sequence.
struct Layer {
    enum Wave { Sine, Triangle, Square, Saw, Noise } wave = Sine;
    double start = 0, duration = 0.1;
    double freq = 440, freqEnd = 440;
    bool expSweep = true;
    double gain = 0.5, duty = 0.5;
    double attack = 0.002, decay = 0.05, sustain = 0.7, release = 0.02;
    double vibratoRate = 0, vibratoDepth = 0;
    std::vector<double> notes;  // semitone offsets, one note per step
    double step = 0;
    Filter filter;
    uint32_t seed = 1;
};

struct Recipe {
    // Length is the final file's duration in seconds, and for a loop also its period. An echoDelay
    // of 0 means no echo.
    double length = 0.2;
    bool loop = false;
    double peakDb = -3;
    int rate = 44100;
    std::vector<Layer> layers;
    double echoDelay = 0, echoFeedback = 0, echoMix = 0;
};

// Converts a letter, an optional # or b, and one octave digit from 0 to 8 into Hz through the MIDI
// note number, with A4 = 69 = 440 Hz. For C5, semis is 0, midi is 12 * 6 + 0 = 72, and the result
// is 440 * 2^(3/12), about 523.25.
double NoteFrequency(const std::string& name, const std::string& where) {
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw RecipeError(where + "'" + name + "' is not a note like C5 or F#4");
    int semis = steps[name[0] - 'A'];
    size_t i = 1;
    // The accidental may push semis outside 0 to 11, and the MIDI sum carries it across the
    // octave: Cb4 gives 60 - 1 = 59, the same as B3.
    if (name[i] == '#') semis++, i++;
    else if (name[i] == 'b') semis--, i++;
    // The digit must exist and be the last character, so "C#" and "C55" both fail. The length test
    // comes first to keep name[i] in bounds.
    if (i >= name.size() || i + 1 < name.size() || name[i] < '0' || name[i] > '8')
        throw RecipeError(where + "'" + name + "' is not a note like C5 or F#4");
    int octave = name[i] - '0';
    int midi = 12 * (octave + 1) + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The index serves only to pick a default seed, so that noise layers without an explicit one
// differ from each other yet repeat exactly from run to run.
Layer ReadLayer(const json& j, const std::string& where, uint32_t index) {
    Fields f(j, where);
    Layer l;
    std::string wave = f.Choice("wave", {"sine", "triangle", "square", "saw", "noise"}, std::nullopt);
    l.wave = wave == "sine" ? Layer::Sine : wave == "triangle" ? Layer::Triangle : wave == "square" ? Layer::Square
           : wave == "saw" ? Layer::Saw : Layer::Noise;
    l.start = f.Number("start", 0, 1, 0.0);
    l.duration = f.Number("duration", 0.001, 1);
    bool hasNote = f.Has("note");
    bool hasFreq = f.Has("freq");
    if (hasNote && hasFreq) throw RecipeError("field '" + f.Path("note") + "': give either note or freq, not both");
    if (hasNote) {
        const json* n = f.Sub("note");
        if (!n->is_string()) throw RecipeError("field '" + f.Path("note") + "': must be a note name like C5");
        l.freq = NoteFrequency(n->get<std::string>(), "field '" + f.Path("note") + "': ");
    } else if (l.wave != Layer::Noise) {
        l.freq = f.Number("freq", 20, 16000);
    }
    l.freqEnd = f.Number("freqEnd", 20, 16000, l.freq);
    l.expSweep = f.Choice("sweep", {"exp", "linear"}, std::string("exp")) == "exp";
    l.gain = f.Number("gain", 0, 1, 0.5);
    l.duty = f.Number("duty", 0.05, 0.95, 0.5);
    l.attack = f.Number("attack", 0, 1, 0.002);
    l.decay = f.Number("decay", 0, 1, 0.05);
    l.sustain = f.Number("sustain", 0, 1, 0.7);
    l.release = f.Number("release", 0, 1, 0.02);
    // The release may not begin before the attack ends, because Envelope returns early during the
    // attack and would skip the release there. The small tolerance absorbs rounding: 0.1 + 0.2 is
    // slightly more than 0.3 in doubles.
    if (l.attack + l.release > l.duration + 1e-9)
        throw RecipeError("field '" + f.Path("release") + "': attack + release (" + Num(l.attack + l.release) +
                          ") is longer than the duration (" + Num(l.duration) + ")");
    if (const json* v = f.Sub("vibrato")) {
        Fields vf(*v, f.Path("vibrato"));
        l.vibratoRate = vf.Number("rate", 0.1, 40);
        l.vibratoDepth = vf.Number("depth", 0, 0.5);
        vf.Done();
    }
    if (const json* n = f.Sub("notes")) {
        if (!n->is_array() || n->empty() || n->size() > 32)
            throw RecipeError("field '" + f.Path("notes") + "': must be a list of 1 to 32 semitone offsets");
        for (size_t i = 0; i < n->size(); ++i) {
            const json& s = (*n)[i];
            std::string p = f.Path("notes") + "[" + std::to_string(i) + "]";
            if (!s.is_number()) throw RecipeError("field '" + p + "': must be a number of semitones");
            double d = s.get<double>();
            if (d < -36 || d > 36) throw RecipeError("field '" + p + "': " + Num(d) + " is out of range [-36, 36]");
            l.notes.push_back(d);
        }
        l.step = f.Number("step", 0.005, 1);
    } else if (f.Has("step")) {
        throw RecipeError("field '" + f.Path("step") + "': step needs notes");
    }
    if (const json* fl = f.Sub("filter")) {
        Fields ff(*fl, f.Path("filter"));
        std::string t = ff.Choice("type", {"lowpass", "highpass", "bandpass"}, std::nullopt);
        l.filter.type = t == "lowpass" ? Filter::Low : t == "highpass" ? Filter::High : Filter::Band;
        l.filter.cutoff = ff.Number("cutoff", 20, 18000);
        l.filter.cutoffEnd = ff.Number("cutoffEnd", 20, 18000, l.filter.cutoff);
        l.filter.q = ff.Number("q", 0.1, 20, 0.707);
        ff.Done();
    }
    l.seed = uint32_t(f.Number("seed", 0, 1e9, double(index + 1)));
    f.Done();
    return l;
}

Recipe ReadRecipe(const json& j) {
    Fields f(j, "");
    Recipe r;
    r.length = f.Number("length", 0.01, 0.99);
    r.loop = f.Bool("loop", false);
    r.peakDb = f.Number("peak", -24, -0.5, -3.0);
    double rate = f.Number("sampleRate", 22050, 48000, 44100);
    // The range check alone would let through rates such as 30000, so the exact values are tested
    // afterwards.
    if (rate != 22050 && rate != 44100 && rate != 48000)
        throw RecipeError("field 'sampleRate': " + Num(rate) + " is not one of 22050, 44100, 48000");
    r.rate = int(rate);
    const json* layers = f.Sub("layers");
    if (!layers || !layers->is_array() || layers->empty() || layers->size() > 32)
        throw RecipeError("field 'layers': must be a list of 1 to 32 layers");
    for (size_t i = 0; i < layers->size(); ++i)
        r.layers.push_back(ReadLayer((*layers)[i], "layers[" + std::to_string(i) + "]", uint32_t(i)));
    if (const json* e = f.Sub("echo")) {
        Fields ef(*e, "echo");
        r.echoDelay = ef.Number("delay", 0.01, 0.5);
        r.echoFeedback = ef.Number("feedback", 0, 0.9);
        r.echoMix = ef.Number("mix", 0, 1);
        ef.Done();
    }
    f.Done();
    // Runs once everything is read, since it needs the length, the loop flag and each layer's
    // timing together.
    for (size_t i = 0; i < r.layers.size(); ++i) {
        const Layer& l = r.layers[i];
        double notes = l.notes.empty() ? 1 : double(l.notes.size());
        // The end of the last note: start 0.1, three notes, step 0.05 and duration 0.1 give 0.1 +
        // 2 * 0.05 + 0.1 = 0.3 s.
        double end = l.start + (notes - 1) * l.step + l.duration;
        // A one-shot must fit; a loop may run past its end, since that part folds onto the head.
        if (!r.loop && end > r.length + 1e-9)
            throw RecipeError("field 'layers[" + std::to_string(i) + "].duration': the layer ends at " + Num(end) +
                              " s, after the sound's length " + Num(r.length) + " s");
        if (r.loop && end > 2 * r.length + 1e-9)
            throw RecipeError("field 'layers[" + std::to_string(i) + "].duration': the layer ends at " + Num(end) +
                              " s, more than one period past the loop's length " + Num(r.length) + " s");
    }
    return r;
}

constexpr double kPi = 3.14159265358979323846;

double Envelope(const Layer& l, double t) {
    if (t < 0 || t >= l.duration) return 0;
    if (l.attack > 0 && t < l.attack) return t / l.attack;
    double relStart = l.duration - l.release;
    double level;
    double td = t - l.attack;
    if (l.decay > 0 && td < l.decay) level = 1 - (1 - l.sustain) * (td / l.decay);
    else level = l.sustain;
    // The release scales the level of the moment instead of starting from sustain, so a decay
    // still in progress when the release begins causes no jump.
    if (t >= relStart && l.release > 0) level *= (l.duration - t) / l.release;
    return level;
}

// A second-order filter. Set changes the coefficients and leaves the history in z1 and z2 alone,
// so the cutoff can move in mid-note without restarting the filter.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    void Set(Filter::Type type, double cutoff, double q, int rate) {
        // The cutoff is held below half the sample rate, where the formulas would break down. At
        // 22050 Hz, a requested 18000 becomes 9922.5.
        double w = 2 * kPi * std::min(cutoff, rate * 0.45) / rate;
        double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        switch (type) {
            case Filter::Low: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
            case Filter::High: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
            case Filter::Band: b0 = alpha; b1 = 0; b2 = -alpha; break;
            case Filter::None: b0 = a0; b1 = 0; b2 = 0; break;
        }
        a1 = -2 * cw;
        a2 = 1 - alpha;
        // a0 is divided out here so that Run can leave it out of its sum.
        b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
    }
    double Run(double x) {  // transposed direct form II
        double y = b0 * x + z1;
        // The order matters: z1 takes the old z2 before the next line replaces it.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Band-limited step correction, so square and saw waves do not alias into harsh highs.
double PolyBlep(double t, double dt) {
    // Here t is the phase from 0 to 1 and dt the phase advance per sample. Just after a jump the
    // correction rises from -1 to 0, and just before the next one it rises from 0 to 1; elsewhere
    // it is 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Adds one note to out, so overlapping notes and layers sum. The buffer grows if the note runs
// past its end, which is how a loop's overhang reaches the folding step in Render.
void RenderNote(const Layer& l, double transpose, double startAt, int rate, std::vector<double>& out) {
    size_t first = size_t(std::lround(startAt * rate));
    size_t count = size_t(std::lround(l.duration * rate));
    if (out.size() < first + count) out.resize(first + count, 0.0);
    double ratio = std::pow(2.0, transpose / 12.0);
    double f0 = l.freq * ratio, f1 = l.freqEnd * ratio;
    double phase = 0;
    // The generator restarts from the seed for each note, so every note of a noise arpeggio uses
    // the same random sequence. Unsigned arithmetic wraps by definition, which keeps the result
    // repeatable.
    uint32_t rng = l.seed * 2654435761u + 12345u;
    Biquad bq;
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / rate;
        double u = l.duration > 0 ? t / l.duration : 0;
        // An exponential sweep covers equal musical intervals in equal times: from 440 to 880 it
        // is at about 622 Hz halfway, where the linear one is at 660.
        double freq = l.expSweep ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
        if (l.vibratoDepth > 0) freq *= 1 + l.vibratoDepth * std::sin(2 * kPi * l.vibratoRate * t);
        double s;
        switch (l.wave) {
            case Layer::Sine: s = std::sin(2 * kPi * phase); break;
            case Layer::Triangle: s = 4 * std::fabs(phase - 0.5) - 1; break;
            case Layer::Square: {
                double dt = freq / rate;
                // Shifts the phase so that the falling edge at duty lands on 0, where PolyBlep
                // expects a jump. The rising edge is corrected with a plus sign and the falling
                // one with a minus.
                double shifted = phase + 1 - l.duty;
                s = (phase < l.duty ? 1 : -1) + PolyBlep(phase, dt) - PolyBlep(shifted - std::floor(shifted), dt);
                break;
            }
            case Layer::Saw: s = 2 * phase - 1 - PolyBlep(phase, freq / rate); break;
            case Layer::Noise:
            default:
                rng = rng * 1664525u + 1013904223u;
                // The top 24 bits divided by 2^23 span 0 to just under 2, so the sample lies from
                // -1 to just under 1.
                s = double(rng >> 8) / double(1u << 23) - 1;
                break;
        }
        // Phase is accumulated rather than computed as freq * t, so sweeps and vibrato bend the
        // pitch without breaks in the wave.
        phase += freq / rate;
        phase -= std::floor(phase);
        if (l.filter.type != Filter::None) {
            // Coefficients are refreshed every 32 samples to save trigonometry, about 0.7 ms at
            // 44100 Hz. Sample 0 qualifies, so Set has run before the first Run.
            if (i % 32 == 0) {
                double fc = l.filter.cutoff * std::pow(l.filter.cutoffEnd / l.filter.cutoff, u);
                bq.Set(l.filter.type, fc, l.filter.q, rate);
            }
            s = bq.Run(s);
        }
        out[first + i] += s * l.gain * Envelope(l, t);
    }
}

// The order of stages matters: notes are mixed, then echoed, then folded or faded, and only then
// measured for the peak, so the level applies to what is actually written.
std::vector<int16_t> Render(const Recipe& r) {
    std::vector<double> mix(size_t(std::lround(r.length * r.rate)), 0.0);
    for (const Layer& l : r.layers) {
        if (l.notes.empty()) RenderNote(l, 0, l.start, r.rate, mix);
        else
            for (size_t i = 0; i < l.notes.size(); ++i) RenderNote(l, l.notes[i], l.start + double(i) * l.step, r.rate, mix);
    }
    size_t n = size_t(std::lround(r.length * r.rate));
    if (r.echoDelay > 0 && r.echoMix > 0) {
        size_t d = size_t(std::lround(r.echoDelay * r.rate));
        // A loop gets room for at least two periods, so echoes that ring past the first can fold
        // back onto the head. A one-shot's echo stops at the end of the mix.
        size_t total = r.loop ? std::max(mix.size(), 2 * n) : mix.size();
        mix.resize(total, 0.0);
        std::vector<double> wet(total, 0.0);
        // Reading wet at i - d feeds earlier echoes back in: with feedback 0.5 the repeats have
        // levels 1, 0.5, 0.25 before echoMix. Starting at d keeps the index from going below zero.
        for (size_t i = d; i < total; ++i) wet[i] = (mix[i - d] + wet[i - d] * r.echoFeedback);
        for (size_t i = 0; i < total; ++i) mix[i] += wet[i] * r.echoMix;
    }
    std::vector<double> out(n, 0.0);
    for (size_t i = 0; i < mix.size(); ++i) {
        // For a loop with n = 100, sample 130 is added onto sample 30. In a one-shot, samples past
        // n are dropped.
        if (i < n) out[i] += mix[i];
        else if (r.loop) out[i % n] += mix[i];
    }
    if (!r.loop) {
        // A short fade keeps the end of a one-shot from clicking, echo tails cut at the length.
        size_t fade = std::min(n, size_t(r.rate / 500));
        // Counts back from the end, so the last sample becomes exactly 0. The fade lasts 2 ms, 88
        // samples at 44100 Hz.
        for (size_t i = 0; i < fade; ++i) out[n - 1 - i] *= double(i) / fade;
    }
    double peak = 0;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    double target = std::pow(10.0, r.peakDb / 20);
    // Quiet mixes are raised as well as loud ones lowered. The default of -3 dB gives a target of
    // about 0.708, or a highest sample near 23197. Silence keeps a gain of 0, which avoids
    // dividing by zero.
    double g = peak > 0 ? target / peak : 0;
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) pcm[i] = int16_t(std::lround(std::clamp(out[i] * g, -1.0, 1.0) * 32767));
    return pcm;
}

// Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
void Put32(std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i) & 0xff)); }
void Put16(std::string& s, uint16_t v) { for (int i = 0; i < 2; ++i) s.push_back(char(v >> (8 * i) & 0xff)); }

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate) {
    std::string h;
    uint32_t bytes = uint32_t(pcm.size() * 2);
    // The RIFF size leaves out its own 8 leading bytes: the header is 44 bytes long, hence 36 plus
    // the sample data.
    h += "RIFF"; Put32(h, 36 + bytes); h += "WAVE";
    // The format fields in order are: block size 16, PCM, one channel, sample rate, and bytes per
    // second. The next line adds 2 bytes per sample frame and 16 bits per sample.
    h += "fmt "; Put32(h, 16); Put16(h, 1); Put16(h, 1); Put32(h, uint32_t(rate)); Put32(h, uint32_t(rate) * 2);
    Put16(h, 2); Put16(h, 16);
    h += "data"; Put32(h, bytes);
    for (int16_t v : pcm) Put16(h, uint16_t(v));
    // Binary mode prevents newline translation, which on Windows would insert bytes into the
    // samples.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(h.data(), std::streamsize(h.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorrel_sfx <recipe.json> <out.wav>\n");
        // Exit code 2 marks wrong usage, apart from the 1 returned when a recipe cannot be opened,
        // parsed or accepted.
        return 2;
    }
    std::string in = argv[1], outPath = argv[2];
    std::ifstream file(in, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot open the recipe\n", in.c_str());
        return 1;
    }
    try {
        json j = json::parse(file);
        Recipe r = ReadRecipe(j);
        auto pcm = Render(r);
        if (!WriteWav(outPath, pcm, r.rate)) {
            std::fprintf(stderr, "%s: cannot write %s\n", in.c_str(), outPath.c_str());
            return 1;
        }
    } catch (const json::parse_error& e) {
        std::fprintf(stderr, "%s: not valid JSON: %s\n", in.c_str(), e.what());
        return 1;
    } catch (const RecipeError& e) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), e.what());
        return 1;
    }
    return 0;
}
