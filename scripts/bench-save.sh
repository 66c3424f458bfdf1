#!/usr/bin/env bash
# Save file figures: decode and encode of a long-played record (27 games, 30 missions,
# 5 upgrades, 6 achievements, 50 floors) by us and by the platform serializer under Mono, the
# ratio of the two, a whole crash-safe save to disk, and encode time per entry of records 1, 10
# and 100 times as long.
# Usage: scripts/bench-save.sh [build dir; default build/release, the release preset]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-}"
if [ -z "$dir" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target quorrel_bench quorrel_nrbf_peers >/dev/null
  dir=build/release
else
  # The release preset's settings in a directory of one's own.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON >/dev/null
  cmake --build "$dir" --target quorrel_bench quorrel_nrbf_peers >/dev/null
fi
out=$dir/save-bench.json
"./$dir/bench/quorrel_bench" --benchmark_filter='Save|Nrbf' --benchmark_min_time=1 \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json
mono=$(mono "$dir/tests/nrbf/peer/Quorrel.exe" bench 3000)
echo "$mono"
python3 - "$out" <<PY
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def ns(name):
    b = runs[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
    return b["real_time"] * scale
mono = dict(line.split() for line in """$mono""".splitlines())
ours = ns("BM_SaveDecode") + ns("BM_SaveEncode")
graph = ns("BM_SaveDecodeGraph") + ns("BM_SaveEncodeGraph")
theirs = float(mono["mono_decode_ns"]) + float(mono["mono_encode_ns"])
print(f"decode+encode: ours {ours/1000:.1f} us, platform serializer (Mono) {theirs/1000:.1f} us, "
      f"ratio {theirs/ours:.1f}x (target 20x)")
print(f"general route (other layouts): {graph/1000:.1f} us, ratio {theirs/graph:.1f}x")
print(f"crash-safe save to disk: {ns('BM_SaveToDisk/real_time')/1000:.0f} us")
for route in ("BM_SaveEncodeScaled", "BM_SaveEncodeGraphScaled"):
    cells = [f"{k}x {runs[f'{route}/{k}']['per_entry']*1e9:.1f} ns" for k in (1, 10, 100)]
    print(f"encode per entry ({'general route' if 'Graph' in route else 'direct'}): " + ", ".join(cells))
PY
