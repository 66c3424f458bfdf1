#!/usr/bin/env bash
# Fuzzes the save file reader: a separate clang build in build/fuzz with only the fuzz target,
# the committed corpus replayed first, then new inputs for a bounded time.
# Usage: scripts/fuzz-nrbf.sh [seconds, default 60] [jobs, default 1]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORREL_FUZZ=ON -DQUORREL_TESTS=OFF -DQUORREL_BENCH=OFF >/dev/null
cmake --build build/fuzz --target nrbf_fuzz

root=$(pwd)
fuzzer=$root/build/fuzz/fuzz/nrbf_fuzz
seeds=$root/fuzz/corpus/nrbf
work=$root/build/fuzz/corpus-nrbf
artifacts=$root/build/fuzz/artifacts-nrbf
mkdir -p "$work" "$artifacts"

echo "== replaying fuzz/corpus/nrbf"
"$fuzzer" -runs=0 "$seeds"

echo "== fuzzing for ${seconds}s"
# New finds go to build/fuzz; the committed seeds stay as they are. Parallel jobs write their
# logs to the current directory, so run from build/fuzz.
parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
status=0
(cd build/fuzz && "$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds") || status=$?
crashes=$(find "$artifacts" -type f | wc -l)
echo "== corpus: $(find "$work" -type f | wc -l) inputs in $work; findings: $crashes in $artifacts"
exit $status
