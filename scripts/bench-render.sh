#!/usr/bin/env bash
# Drawing figures: the menu's frames while it animates and every game's run with drawing, as
# update + draw CPU time in the software renderer. With BEFORE=<another quorrel_bench> the same
# benchmarks of that binary run in the same sitting, one after the other, and the table gives
# both and their ratio. A G1 run's frame times per second go to docs/frame-times-g1.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target quorrel_bench -j 3 >/dev/null
AFTER=./build/release/bench/quorrel_bench
OUT=${OUT:-build/release/bench-render}
mkdir -p "$OUT"
export SDL_AUDIODRIVER=dummy
# The plot needs python3-matplotlib: a bench tool, installed here rather than by the test command.
if ! /usr/bin/python3 -c 'import matplotlib' 2>/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends python3-matplotlib
fi
# Debian's interpreter, which has python3-matplotlib, ahead of any other on the PATH.
PY=python3
if [ -x /usr/bin/python3 ]; then PY=/usr/bin/python3; fi
FILTER='BM_MenuFrameWhileAnimating|BM_Run/.*/update\+draw'

run() {  # name binary [env...]
  local name=$1 bin=$2
  shift 2
  env "$@" "$bin" --benchmark_filter="$FILTER" --benchmark_format=json --benchmark_out="$OUT/$name.json" \
    --benchmark_out_format=json >/dev/null 2>"$OUT/$name.log"
}
if [ -n "${BEFORE:-}" ]; then run before "$BEFORE" QUORREL_FRAME_LOG="$OUT/frames-before"; fi
run after "$AFTER" QUORREL_FRAME_LOG="$OUT/frames"
# The same binary drawing every call of every frame, for the plot.
QUORREL_DRAW_EVERYTHING=1 QUORREL_FRAME_LOG="$OUT/frames-everything" \
  "$AFTER" --benchmark_filter='BM_Run/g1_.*/update\+draw' >/dev/null 2>&1

"$PY" - "$OUT" <<'PY'
import json, os, sys
out = sys.argv[1]
def load(name):
    p = os.path.join(out, name + ".json")
    if not os.path.exists(p):
        return None
    return {b["name"].split("/iterations")[0]: b for b in json.load(open(p))["benchmarks"]}
before, after = load("before"), load("after")
rows = []
def figure(label, name, counter):
    a = after.get(name, {}).get(counter) if after else None
    b = before.get(name, {}).get(counter) if before else None
    rows.append((label, b, a))
figure("menu animating, update+draw CPU p50 (ms)", "BM_MenuFrameWhileAnimating", "cpu_p50_ms")
figure("menu animating, update+draw CPU p99 (ms)", "BM_MenuFrameWhileAnimating", "cpu_p99_ms")
figure("menu animating, update alone p99 (ms)", "BM_MenuFrameWhileAnimating", "update_p99_ms")
figure("menu animating, canvases redrawn a frame", "BM_MenuFrameWhileAnimating", "redrawn_share")
runs = sorted(n for n in after if n.startswith("BM_Run/"))
for n in runs:
    game = n.split("/")[1]
    if game.startswith(("g1_", "g20_")):
        figure(f"{game} wall p50 (ms)", n, "p50_ms")
        figure(f"{game} wall p99 (ms)", n, "p99_ms")
        figure(f"{game} CPU p99 (ms)", n, "cpu_p99_ms")
        figure(f"{game} longest frame after the count-in, wall (ms)", n, "play_max_ms")
        figure(f"{game} longest frame after the count-in, CPU (ms)", n, "play_cpu_max_ms")
def worst(d, counter):
    if not d:
        return None
    vals = [(d[n].get(counter), n.split("/")[1]) for n in d if n.startswith("BM_Run/") and d[n].get(counter) is not None]
    return max(vals) if vals else None
for counter, label in (("p99_ms", "worst run's wall p99 (ms)"), ("cpu_p99_ms", "worst run's CPU p99 (ms)"),
                       ("play_cpu_p99_ms", "worst run's CPU p99 after the count-in (ms)"),
                       ("play_max_ms", "longest frame after the count-in, any run, wall (ms)"),
                       ("play_cpu_max_ms", "longest frame after the count-in, any run, CPU (ms)")):
    wb, wa = worst(before, counter), worst(after, counter)
    rows.append((label + (f" [after: {wa[1]}]" if wa else ""), wb[0] if wb else None, wa[0] if wa else None))
print("| figure | before | after | after / before |")
print("|---|---:|---:|---:|")
for label, b, a in rows:
    f = lambda v: "-" if v is None else f"{v:.2f}"
    r = "-" if (a is None or not b) else f"{a / b:.2f}"
    print(f"| {label} | {f(b)} | {f(a)} | {r} |")
PY
g1=$(ls "$OUT"/frames/g1_*.csv | grep -v update | head -1)
g1e=$(ls "$OUT"/frames-everything/g1_*.csv | grep -v update | head -1)
# Against the other build when it writes frame logs too, else against drawing every call.
g1b=$(ls "$OUT"/frames-before/g1_*.csv 2>/dev/null | grep -v update | head -1 || true)
if [ -n "$g1b" ]; then other="before=$g1b"; else other="draws every call=$g1e"; fi
"$PY" scripts/frame-plot.py docs/frame-times-g1.png "G1 run, software renderer, update + draw per frame" \
  "this build=$g1" "$other"
echo "plot: docs/frame-times-g1.png"
