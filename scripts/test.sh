#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UBSan (warnings are errors) and runs the whole suite.
# QUORREL_JOBS sets how many compile and test jobs run at once (default: the cores, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="${QUORREL_JOBS:-$(nproc)}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "QUORREL_JOBS must be a whole number above 0, got '$jobs'" >&2; exit 2 ;;
esac
if [ -z "${QUORREL_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then jobs=8; fi
# The fuzz build started below builds with the same number of jobs.
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"

# Tests that open a real window need a display; without one, a virtual one is started on a free
# display number (Xvfb picks it and writes it once it accepts clients).
xvfb_pid=""
xvfb_dir=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_dir" ] && rm -rf "$xvfb_dir"
  return 0
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  xvfb_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$xvfb_dir/display" >"$xvfb_dir/log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$xvfb_dir/display" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$xvfb_dir/log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$xvfb_dir/display" ]; then
    echo "Xvfb gave no display within 10 s:" >&2
    cat "$xvfb_dir/log" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$xvfb_dir/display")"
  echo "== virtual display $DISPLAY"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"

ctest --preset ci -j "$jobs"

# Extra suites that need their own build (the fuzzer's corpus and a short run) run when present.
for extra in scripts/ci-*.sh; do
  [ -e "$extra" ] || continue
  echo "== $extra"
  bash "$extra"
done
