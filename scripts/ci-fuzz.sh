#!/usr/bin/env bash
# Part of the test command: the save reader's fuzzer replays its corpus, then fuzzes briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/fuzz-nrbf.sh "${QUORREL_FUZZ_SECONDS:-30}" 1
