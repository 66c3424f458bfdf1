#!/usr/bin/env bash
# A long fuzz session of the save file reader, to run by hand or overnight (the test command
# fuzzes only briefly). New inputs it finds stay in build/fuzz/corpus-nrbf and are replayed by
# the next session; findings go to build/fuzz/artifacts-nrbf.
# Usage: scripts/fuzz-long.sh [seconds, default 600] [jobs, default half the cores]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
cores=$(nproc)
jobs="${2:-$(( cores > 1 ? cores / 2 : 1 ))}"
case "$seconds$jobs" in
  *[!0-9]*) echo "usage: $0 [seconds] [jobs] (whole numbers)" >&2; exit 2 ;;
esac
exec bash scripts/fuzz-nrbf.sh "$seconds" "$jobs"
