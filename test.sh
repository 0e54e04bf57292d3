#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless.
set -euo pipefail
CORVANE_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$CORVANE_ROOT/tools/setup.sh"
corvane_install_packages
corvane_build "$CORVANE_ROOT/build-test" RelWithDebInfo -DCORVANE_TESTS=ON -DCORVANE_WERROR=ON

# Window tests run on Qt's offscreen platform; the tests that need a real X
# server with two monitors start their own Xvfb (see tests/support).
export QT_QPA_PLATFORM=offscreen
cd "$CORVANE_ROOT/build-test"
ctest --output-on-failure -j "$(nproc)" --timeout 120 "$@"
