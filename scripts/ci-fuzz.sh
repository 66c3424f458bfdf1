#!/usr/bin/env bash
# Part of the test command: the save reader's fuzzer replays its corpus, then fuzzes briefly.
# Long sessions are scripts/fuzz-long.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/fuzz-nrbf.sh "${QUORREL_FUZZ_SECONDS:-10}" 1
