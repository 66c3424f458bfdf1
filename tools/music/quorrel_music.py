#!/usr/bin/env python3
"""Our small sequencer: turns an authored pattern file (JSON) into a MIDI file, and turns the
synthesiser's render of it into a seamless, loudness-normalised loop.

    quorrel_music.py midi <pattern.json> <out.mid>
    quorrel_music.py loop <pattern.json> <render.raw> <out.wav>

A pattern is a chord progression (one or two chords a bar), a step grid (steps per beat), named
phrases, and tracks. Each track plays one of:
  "line":  explicit notes, one token per step: "E5" a note, "-" hold, "." rest, "E5!" accented;
           bars are separated by "|" and "@name" inserts a phrase.
  "bass" / "arp": chord degrees per step, cycled over the song: 1 3 5 7 8 9 are the chord's tones
           (8 and 9 an octave up), "," after a degree drops it an octave, "'" lifts it.
  "comp":  "x" plays the whole chord, close-voiced above the track's octave.
  "drums": one step string per drum ("x" hit, "X" accent, "g" ghost), cycled by bar.
The MIDI plays the loop once and then stays silent for the tail, so the loop step can fold the
notes still ringing at the end back onto the start.
"""

import array
import json
import math
import struct
import sys

RATE = 44100
TAIL_SECONDS = 3.0
TICKS = 480

DRUMS = {
    "kick": 36, "rim": 37, "snare": 38, "clap": 39, "snare2": 40, "tomlo": 41, "hat": 42, "tom3": 43,
    "pedalhat": 44, "tom2": 47, "openhat": 46, "tom1": 50, "crash": 49, "ride": 51, "tamb": 54,
    "cowbell": 56, "bongo": 60, "bongolo": 61, "conga": 63, "congalo": 64, "timbale": 65, "agogo": 67,
    "cabasa": 69, "shaker": 70, "whistle": 72, "claves": 75, "woodblock": 76, "woodblocklo": 77,
    "triangle": 81, "taiko": 35,
}

QUALITIES = {
    "": [0, 4, 7], "m": [0, 3, 7], "7": [0, 4, 7, 10], "m7": [0, 3, 7, 10], "maj7": [0, 4, 7, 11],
    "6": [0, 4, 7, 9], "m6": [0, 3, 7, 9], "sus2": [0, 2, 7], "sus4": [0, 5, 7], "dim": [0, 3, 6],
    "add9": [0, 4, 7, 14], "aug": [0, 4, 8], "9": [0, 4, 7, 10, 14],
}

NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

PATTERN_KEYS = {"title", "tempo", "meter", "steps", "bars", "swing", "chords", "phrases", "tracks", "master"}
TRACK_KEYS = {"name", "program", "bank", "volume", "pan", "reverb", "chorus", "velocity", "octave",
              "line", "bass", "arp", "comp", "drums", "gate", "from", "to"}


class PatternError(Exception):
    pass


def fail(where, what):
    raise PatternError(f"field '{where}': {what}")


def number(obj, key, lo, hi, default=None, where="", integer=False):
    path = f"{where}.{key}" if where else key
    if key not in obj:
        if default is None:
            fail(path, "is required")
        return default
    v = obj[key]
    if isinstance(v, bool) or not isinstance(v, (int, float)) or (integer and not isinstance(v, int)):
        fail(path, "must be " + ("an integer" if integer else "a number"))
    if not lo <= v <= hi:
        fail(path, f"{v} is out of range [{lo}, {hi}]")
    return v


def note_number(name, where):
    s = name
    if not s or s[0] not in NOTE_STEPS:
        fail(where, f"'{name}' is not a note like C5 or F#4")
    n = NOTE_STEPS[s[0]]
    s = s[1:]
    if s[:1] == "#":
        n, s = n + 1, s[1:]
    elif s[:1] == "b":
        n, s = n - 1, s[1:]
    if not (len(s) == 1 and s.isdigit()):
        fail(where, f"'{name}' is not a note like C5 or F#4")
    return 12 * (int(s) + 1) + n


def parse_chord(sym, where):
    if not sym or sym[0] not in NOTE_STEPS:
        fail(where, f"'{sym}' is not a chord like C, Am, F7 or G/B")
    bass = None
    if "/" in sym:
        sym, b = sym.split("/", 1)
        bass = note_number(b + "0", where) % 12
    root = NOTE_STEPS[sym[0]]
    rest = sym[1:]
    if rest[:1] == "#":
        root, rest = root + 1, rest[1:]
    elif rest[:1] == "b":
        root, rest = root - 1, rest[1:]
    if rest not in QUALITIES:
        fail(where, f"'{sym}': unknown chord quality '{rest}'")
    tones = [root % 12 + t for t in QUALITIES[rest]]
    return {"tones": tones, "bass": bass if bass is not None else root % 12}


class Song:
    def __init__(self, pattern):
        unknown = set(pattern) - PATTERN_KEYS
        if unknown:
            fail(sorted(unknown)[0], "unknown field")
        self.tempo = number(pattern, "tempo", 60, 200)
        self.meter = number(pattern, "meter", 2, 7, 4, integer=True)
        self.steps = number(pattern, "steps", 2, 6, 4, integer=True)
        self.bars = number(pattern, "bars", 4, 64, integer=True)
        self.swing = number(pattern, "swing", 0, 0.5, 0)
        self.master = number(pattern, "master", -30, -10, -18)
        self.phrases = pattern.get("phrases", {})
        if not isinstance(self.phrases, dict):
            fail("phrases", "must be an object of named bar strings")
        self.bar_steps = self.meter * self.steps
        self.length = self.bars * self.meter * 60.0 / self.tempo
        if not 20 <= self.length <= 60:
            fail("bars", f"the loop is {self.length:.1f} s long; loops are 20 to 60 s")
        self.chords = self.read_chords(pattern.get("chords"))
        tracks = pattern.get("tracks")
        if not isinstance(tracks, list) or not 1 <= len(tracks) <= 15:
            fail("tracks", "must be a list of 1 to 15 tracks")
        self.tracks = [self.read_track(t, f"tracks[{i}]") for i, t in enumerate(tracks)]

    def read_chords(self, chords):
        if not isinstance(chords, list) or not chords:
            fail("chords", "must be a list of bars, each one chord or two chords split by a space")
        out = []  # one entry per half bar
        for i, bar in enumerate(chords):
            if not isinstance(bar, str):
                fail(f"chords[{i}]", "must be a string")
            syms = bar.split()
            if len(syms) not in (1, 2):
                fail(f"chords[{i}]", "one or two chords a bar")
            parsed = [parse_chord(s, f"chords[{i}]") for s in syms]
            out.append(parsed[0])
            out.append(parsed[-1])
        if self.bars % (len(out) // 2) != 0:
            fail("chords", f"{len(out) // 2} bars of chords do not divide the song's {self.bars} bars")
        return out

    def chord_at(self, step):
        half = (step * 2) // self.bar_steps
        return self.chords[half % len(self.chords)]

    def expand(self, text, where, depth=0):
        if not isinstance(text, str):
            fail(where, "must be a string of bars separated by |")
        out = []
        for part in text.split("|"):
            part = part.strip()
            if part.startswith("@") and " " not in part:
                name = part[1:]
                if name not in self.phrases:
                    fail(where, f"no phrase named '{name}'")
                if depth > 4:
                    fail(where, "phrases nest too deeply")
                out.extend(self.expand(self.phrases[name], f"phrases.{name}", depth + 1))
            else:
                tokens = part.split()
                if len(tokens) != self.bar_steps:
                    fail(where, f"a bar has {len(tokens)} steps, not {self.bar_steps}: '{part}'")
                out.append(tokens)
        return out

    def read_track(self, t, where):
        if not isinstance(t, dict):
            fail(where, "must be an object")
        unknown = set(t) - TRACK_KEYS
        if unknown:
            fail(f"{where}.{sorted(unknown)[0]}", "unknown field")
        kinds = [k for k in ("line", "bass", "arp", "comp", "drums") if k in t]
        if len(kinds) != 1:
            fail(where, "a track plays exactly one of line, bass, arp, comp, drums")
        tr = {
            "kind": kinds[0],
            "program": number(t, "program", 0, 127, 0, where, True),
            "bank": number(t, "bank", 0, 128, 0, where, True),
            "volume": number(t, "volume", 0, 127, 100, where, True),
            "pan": number(t, "pan", 0, 127, 64, where, True),
            "reverb": number(t, "reverb", 0, 127, 40, where, True),
            "chorus": number(t, "chorus", 0, 127, 0, where, True),
            "velocity": number(t, "velocity", 1, 127, 90, where, True),
            "octave": number(t, "octave", 1, 7, 4, where, True),
            "gate": number(t, "gate", 0.1, 1.0, 0.9, where),
            "from": number(t, "from", 0, self.bars - 1, 0, where, True),
            "to": number(t, "to", 1, self.bars, self.bars, where, True),
        }
        if tr["to"] <= tr["from"]:
            fail(f"{where}.to", "must come after from")
        if kinds[0] == "drums":
            d = t["drums"]
            if not isinstance(d, dict) or not d:
                fail(f"{where}.drums", "must map drum names to step strings")
            tr["drums"] = {}
            for name, text in d.items():
                if name not in DRUMS:
                    fail(f"{where}.drums.{name}", "unknown drum; known: " + ", ".join(sorted(DRUMS)))
                bars = self.drum_bars(text, f"{where}.drums.{name}")
                tr["drums"][DRUMS[name]] = bars
        else:
            tr["bars"] = self.expand(t[kinds[0]], f"{where}.{kinds[0]}")
            for bar in tr["bars"]:
                for tok in bar:
                    self.check_token(tr["kind"], tok, f"{where}.{kinds[0]}")
        return tr

    def check_token(self, kind, tok, where):
        if tok in (".", "-"):
            return
        body = tok.rstrip("!")
        if kind == "line":
            note_number(body, where)
        elif kind in ("bass", "arp"):
            core = body.rstrip(",'")
            if core not in ("1", "3", "5", "7", "8", "9"):
                fail(where, f"'{tok}' is not a chord degree (1 3 5 7 8 9, with , or ')")
        elif kind == "comp" and body != "x":
            fail(where, f"'{tok}' is not x, - or .")

    def step_tick(self, step):
        per = TICKS // self.steps
        t = step * per
        if self.swing and step % 2 == 1:
            t += int(per * self.swing)
        return t

    def degree_note(self, tok, chord, octave):
        body = tok.rstrip("!")
        shift = 12 * (body.count("'") - body.count(","))
        core = body.rstrip(",'")
        tones = chord["tones"]
        root = tones[0]
        if core == "1":
            v = chord["bass"]
        elif core == "8":
            v = chord["bass"] + 12
        elif core == "3":
            v = tones[1]
        elif core == "5":
            v = tones[2]
        elif core == "7":
            v = tones[3] if len(tones) > 3 else root + 12
        else:
            v = root + 14
        # Chords rooted high in the octave sit an octave down, so lines stay in one register.
        if chord["bass"] >= 8:
            v -= 12
        return 12 * (octave + 1) + v + shift

    def drum_bars(self, text, where):
        if not isinstance(text, str):
            fail(where, "must be a string of steps, bars separated by |")
        bars = []
        for part in text.split("|"):
            part = part.strip()
            if part.startswith("@"):
                name = part[1:]
                if name not in self.phrases:
                    fail(where, f"no phrase named '{name}'")
                bars.extend(self.drum_bars(self.phrases[name], f"phrases.{name}"))
                continue
            steps = list(part.replace(" ", ""))
            if len(steps) != self.bar_steps:
                fail(where, f"a bar has {len(steps)} steps, not {self.bar_steps}: '{part}'")
            for tok in steps:
                if tok not in ("x", "X", "g", "."):
                    fail(where, f"'{tok}' is not x, X, g or .")
            bars.append(steps)
        return bars

    def events(self):
        """Yields (tick, kind, channel, a, b) with kind 'on'/'off'."""
        total = self.bars * self.bar_steps
        per = TICKS // self.steps
        out = []
        channel = 0
        for tr in self.tracks:
            if tr["kind"] == "drums":
                ch = 9
            else:
                ch = channel
                channel += 1
                if channel == 9:
                    channel = 10
            tr["channel"] = ch
            first, last = tr["from"] * self.bar_steps, tr["to"] * self.bar_steps
            if tr["kind"] == "drums":
                for note, bars in tr["drums"].items():
                    for s in range(first, last):
                        tok = bars[(s // self.bar_steps) % len(bars)][s % self.bar_steps]
                        if tok == ".":
                            continue
                        vel = {"x": tr["velocity"], "X": min(127, tr["velocity"] + 25), "g": max(1, tr["velocity"] // 2)}[tok]
                        t = self.step_tick(s)
                        out.append((t, 1, ch, note, vel))
                        out.append((t + per // 2, 0, ch, note, 0))
                continue
            bars = tr["bars"]
            s = first
            def token(step):
                return bars[(step // self.bar_steps) % len(bars)][step % self.bar_steps]
            while s < last:
                tok = token(s)
                if tok in (".", "-"):
                    s += 1
                    continue
                length = 1
                while s + length < last and token(s + length) == "-":
                    length += 1
                chord = self.chord_at(s)
                vel = tr["velocity"] + (20 if tok.endswith("!") else 0)
                if tr["kind"] == "line":
                    notes = [note_number(tok.rstrip("!"), "")]
                elif tr["kind"] == "comp":
                    base = 12 * (tr["octave"] + 1)
                    notes = sorted(base + (t - base) % 12 for t in chord["tones"])
                else:
                    notes = [self.degree_note(tok, chord, tr["octave"])]
                on = self.step_tick(s)
                off = self.step_tick(s) + max(1, int(length * per * tr["gate"]))
                for n in notes:
                    out.append((on, 1, ch, n, min(127, vel)))
                    out.append((off, 0, ch, n, 0))
                s += length
        return out, total * per


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def write_midi(song, path):
    events, end_tick = song.events()
    tail_ticks = int(TAIL_SECONDS * song.tempo / 60.0 * TICKS)
    tracks = []
    tempo_us = int(round(60_000_000 / song.tempo))
    head = bytearray()
    head += vlq(0) + b"\xff\x51\x03" + struct.pack(">I", tempo_us)[1:]
    head += vlq(0) + bytes([0xFF, 0x58, 0x04, song.meter, 2, 24, 8])
    for tr in song.tracks:
        ch = tr["channel"]
        if ch != 9:
            head += vlq(0) + bytes([0xB0 | ch, 0, tr["bank"]])
            head += vlq(0) + bytes([0xC0 | ch, tr["program"]])
        head += vlq(0) + bytes([0xB0 | ch, 7, tr["volume"]])
        head += vlq(0) + bytes([0xB0 | ch, 10, tr["pan"]])
        head += vlq(0) + bytes([0xB0 | ch, 91, tr["reverb"]])
        head += vlq(0) + bytes([0xB0 | ch, 93, tr["chorus"]])
    # Offs before ons at the same tick, so a repeated note is not cut by its predecessor.
    events.sort(key=lambda e: (e[0], e[1]))
    last = 0
    body = bytearray()
    for tick, kind, ch, a, b in events:
        body += vlq(tick - last)
        last = tick
        body += bytes([(0x90 if kind else 0x80) | ch, a, b if kind else 0])
    body += vlq(max(0, end_tick + tail_ticks - last)) + b"\xff\x2f\x00"
    tracks.append(bytes(head) + bytes(body))
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS))
        for t in tracks:
            f.write(b"MTrk" + struct.pack(">I", len(t)) + t)


def write_loop(song, raw_path, wav_path):
    data = array.array("h")
    with open(raw_path, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    frames = len(data) // 2
    n = int(round(song.length * RATE))
    if frames < n:
        raise PatternError(f"the render has {frames} frames, fewer than the loop's {n}")
    # Fold the tail (releases, reverb) onto the head: the end of the loop now flows into its start.
    out = [float(v) for v in data[: 2 * n]]
    for i in range(2 * n, len(data)):
        out[i - 2 * n] += data[i]
    peak = max(1.0, max(abs(v) for v in out))
    rms = math.sqrt(sum(v * v for v in out) / len(out)) or 1.0
    target_rms = 32767 * 10 ** (song.master / 20)
    ceiling = 32767 * 10 ** (-1.5 / 20)  # Vorbis overshoots a little on decoding
    # Up to 3 dB of drum transients may go into a soft knee, so busy loops keep the loudness of
    # the others instead of being turned down for one peak; nothing ever passes the ceiling.
    gain = min(target_rms / rms, ceiling * 1.41 / peak)
    knee = 0.7 * ceiling
    span = ceiling - knee

    def shape(v):
        a = abs(v)
        if a <= knee:
            return v
        y = knee + span * math.tanh((a - knee) / span)
        return y if v > 0 else -y

    pcm = array.array("h", (int(round(shape(v * gain))) for v in out))
    if sys.byteorder != "little":
        pcm.byteswap()
    import wave
    with wave.open(wav_path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    got_rms = 20 * math.log10(math.sqrt(sum(float(v) * v for v in pcm) / len(pcm)) / 32767)
    got_peak = 20 * math.log10(max(1, max(abs(v) for v in pcm)) / 32767)
    print(f"{wav_path}: {n / RATE:.2f} s, rms {got_rms:.1f} dBFS, peak {got_peak:.1f} dBFS")


def main(argv):
    if len(argv) < 2 or argv[1] not in ("midi", "loop"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        path = argv[2]
        try:
            with open(path, encoding="utf-8") as f:
                pattern = json.load(f)
        except json.JSONDecodeError as e:
            raise PatternError(f"not valid JSON: {e}")
        song = Song(pattern)
        if argv[1] == "midi":
            write_midi(song, argv[3])
        else:
            write_loop(song, argv[3], argv[4])
    except PatternError as e:
        print(f"{argv[2]}: {e}", file=sys.stderr)
        return 1
    except (OSError, IndexError) as e:
        print(f"quorrel_music: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
