#!/usr/bin/env bash
# Engine figures: frame cost of a busy scene, and process start to the first drawn frame.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target quorrel quorrel_bench >/dev/null
./build/release/bench/quorrel_bench --benchmark_filter='BusyScene' --benchmark_min_time=2
python3 - <<'PY'
import subprocess, time, statistics
runs = []
for _ in range(20):
    t = time.perf_counter()
    subprocess.run(["./build/release/quorrel", "--headless", "--frames", "1", "--log-level", "warn"], check=True)
    runs.append((time.perf_counter() - t) * 1000)
print(f"start to first drawn frame (headless, 20 runs): median {statistics.median(runs):.1f} ms, "
      f"min {min(runs):.1f} ms, max {max(runs):.1f} ms")
PY
