#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the teleprompter.
set -euo pipefail
CORVANE_ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$CORVANE_ROOT/tools/setup.sh"
corvane_install_packages
corvane_build "$CORVANE_ROOT/build" Release -DCORVANE_TESTS=OFF
exec "$CORVANE_ROOT/build/bin/corvane" "$@"
