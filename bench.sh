#!/usr/bin/env bash
# Builds (Release) and runs the benchmarks; ends with one "figure NAME VALUE UNIT"
# line per figure.
set -euo pipefail
CORVANE_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$CORVANE_ROOT/tools/setup.sh"
corvane_install_packages
corvane_build "$CORVANE_ROOT/build-bench" Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=ON
export QT_QPA_PLATFORM=offscreen
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for b in "$CORVANE_ROOT"/build-bench/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 | tee -a "$out"
done
echo
grep -h '^figure ' "$out" || true
