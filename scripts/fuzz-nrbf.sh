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

logs=$root/build/fuzz/logs-nrbf
rm -rf "$logs"
mkdir -p "$logs"
# Sanitizer reports are findings even where a run survived them.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:halt_on_error=1

echo "== replaying fuzz/corpus/nrbf"
status=0
"$fuzzer" -runs=0 -artifact_prefix="$artifacts/" "$seeds" 2>&1 | tee "$logs/replay.log" || status=1

echo "== fuzzing for ${seconds}s"
# New finds go to build/fuzz; the committed seeds stay as they are. Parallel jobs write their
# logs to the current directory, so run from the logs folder.
parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-jobs="$jobs" -workers="$jobs"); fi
(cd "$logs" && "$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" 2>&1 | tee fuzz.log) || status=1
crashes=$(find "$artifacts" -type f | wc -l)
# Every worker's log (fuzz-N.log beside fuzz.log when run in parallel), the replay's too.
reports=$(cat "$logs"/*.log | grep -cE "runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer" || true)
echo "== corpus: $(find "$work" -type f | wc -l) inputs in $work; findings: $crashes in $artifacts, $reports sanitizer reports in $logs"
if [ "$crashes" -gt 0 ] || [ "$reports" -gt 0 ]; then
  status=1
fi
exit $status
