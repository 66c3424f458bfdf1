#!/usr/bin/env bash
# The real game killed N times (default 1000) at random moments of its start-up, recovery and
# saving, with a check after every kill that nothing the player had saved was lost.
# Usage: scripts/kill-test.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-1000}"
cmake --preset ci >/dev/null
cmake --build --preset ci -j 3 --target quorrel_tests >/dev/null
QUORREL_KILLS="$kills" SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  build/ci/tests/quorrel_tests --gtest_filter='SaveKill*'
