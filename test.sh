#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless.
set -euo pipefail
CORVANE_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$CORVANE_ROOT/tools/setup.sh"
corvane_install_packages

# The libraries include one another only downwards; a wrong include fails
# here, before minutes of building.
if ! python3 "$CORVANE_ROOT/tools/check-layers.py"; then
  echo "test.sh: the include layering check failed (tools/check-layers.py); see the lines above" >&2
  exit 1
fi
# Every C++ file follows .clang-format.
if ! "$CORVANE_ROOT/tools/check-format.sh"; then
  echo "test.sh: the layout check failed (tools/check-format.sh); clang-format -i the files named above" >&2
  exit 1
fi

corvane_build "$CORVANE_ROOT/build-test" RelWithDebInfo -DCORVANE_TESTS=ON -DCORVANE_WERROR=ON

# Window tests run on Qt's offscreen platform; the tests that need a real X
# server with two monitors start their own Xvfb (see tests/support).
export QT_QPA_PLATFORM=offscreen
cd "$CORVANE_ROOT/build-test"
ctest --output-on-failure -j "$(nproc)" --timeout 120 "$@"
