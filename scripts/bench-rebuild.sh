#!/usr/bin/env bash
# Times the inner loop: after touching one game file, how long until a test can run (the game and
# the test binary rebuilt). Prints the seconds of each try.
# usage: bench-rebuild.sh [PRESET [FILE [TRIES]]]   (default: ci games/g1_stone_lift/G1.cpp 3)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-ci}"
file="${2:-games/g1_stone_lift/G1.cpp}"
tries="${3:-3}"
jobs="${QUORREL_JOBS:-3}"
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 2; }

cmake --preset "$preset" >/dev/null
targets=(quorrel)
# The packaged build has no tests; the others rebuild what a test run needs.
if grep -q '^QUORREL_TESTS:BOOL=ON' "build/$preset/CMakeCache.txt"; then targets+=(quorrel_tests); fi
cmake --build --preset "$preset" -j "$jobs" >/dev/null
echo "preset $preset, touching $file, rebuilding ${targets[*]} (-j $jobs, load $(cut -d' ' -f1 /proc/loadavg))"
for i in $(seq "$tries"); do
  touch "$file"
  start=$(date +%s.%N)
  cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}" >/dev/null
  end=$(date +%s.%N)
  awk -v i="$i" -v s="$start" -v e="$end" 'BEGIN { printf "rebuild %d: %.1f s\n", i, e - s }'
done
