#!/usr/bin/env bash
# Builds the program and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the whole suite there;
# every test gets the sanitizer options from CMake (cmake/Corvane.cmake).
set -euo pipefail
CORVANE_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$CORVANE_ROOT/tools/setup.sh"
corvane_install_packages
corvane_build "$CORVANE_ROOT/build-asan" RelWithDebInfo -DCORVANE_TESTS=ON -DCORVANE_WERROR=ON -DCORVANE_SANITIZE=ON

export QT_QPA_PLATFORM=offscreen
cd "$CORVANE_ROOT/build-asan"
ctest --output-on-failure -j "$(nproc)" "$@"
