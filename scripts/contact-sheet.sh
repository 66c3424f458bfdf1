#!/usr/bin/env bash
# Contact sheet of mini-games: for each game the count-in, the middle of the play and the result
# page of a run the demo player plays at full accuracy, taken headless, in one picture.
#   scripts/contact-sheet.sh OUT.jpg GAME_ID...      (uses build/release, else build/ci; QUORREL_BIN=path
#   names another build of the game)
# A first run of each game finds when its run starts and ends (the same seed gives the same run);
# a second takes the three pictures at those moments.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: $0 OUT.jpg GAME_ID..." >&2; exit 2; }
out=$1; shift
bin=${QUORREL_BIN:-build/release/quorrel}
[ -x "$bin" ] || bin=build/ci/quorrel
[ -x "$bin" ] || { echo "build the game first (cmake --build --preset release)" >&2; exit 1; }
command -v montage >/dev/null || { echo "montage (imagemagick) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
tiles=()
for id in "$@"; do
  [[ "$id" =~ ^[0-9]+$ ]] || { echo "not a game number: $id" >&2; exit 2; }
  d=$work/g$id
  mkdir -p "$d/first" "$d/second"
  args=(--headless --game "$id" --autoplay 1 --seed 7 --clock 2026-03-14T15:00:00)
  "$bin" "${args[@]}" --data-dir "$d/first" --events "$d/first.jsonl" >"$d/first.log" 2>&1 || true
  times=$(python3 - "$d/first.jsonl" <<'PY'
import json, sys
t = {}
for line in open(sys.argv[1]):
    e = json.loads(line)
    t.setdefault(e["event"], e["time"])
if "run.started" not in t or "run.result" not in t:
    sys.exit("no whole run")
start, end = t["run.started"], t["run.result"]
print(f"{start - 0.8:.3f} {(start + t.get('run.ended', end)) / 2:.3f} {end + 0.6:.3f}")
PY
  ) || { echo "game $id: no whole run (see $d/first.log)" >&2; exit 1; }
  read -r a b c <<<"$times"
  python3 - "$a" "$b" "$c" "$d" >"$d/script.txt" <<'PY'
import sys
a, b, c, d = map(str, sys.argv[1:])
a, b, c = float(a), float(b), float(c)
print(f"wait {a:.3f}\nscreenshot {d}/1.png\nwait {b - a:.3f}\nscreenshot {d}/2.png\nwait {c - b:.3f}\nscreenshot {d}/3.png\nquit")
PY
  "$bin" "${args[@]}" --data-dir "$d/second" --script "$d/script.txt" >"$d/second.log" 2>&1 || true
  for k in 1 2 3; do
    [ -s "$d/$k.png" ] || { echo "game $id: picture $k was not taken (see $d/second.log)" >&2; exit 1; }
    tiles+=("$d/$k.png")
  done
done
montage "${tiles[@]}" -tile 3x -geometry 300x570+6+6 -background '#1E1446' "$out"
echo "$out"
