#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Sourced by run.sh, test.sh and bench.sh.
set -euo pipefail

CORVANE_PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools
  libsdl2-dev libhunspell-dev hunspell-en-us
  libreoffice-writer-nogui poppler-utils
  xvfb xauth x11-xserver-utils xdotool libxcb1-dev libx11-dev openbox
  fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format ccache jstest-gtk python3 git
)

corvane_install_packages() {
  local missing=()
  for p in "${CORVANE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    local SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# configure_and_build BUILD_DIR BUILD_TYPE [extra cmake args...]
corvane_build() {
  local dir="$1" type="$2"; shift 2
  local gen=()
  if command -v ninja >/dev/null; then gen=(-G Ninja); fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$CORVANE_ROOT" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" "$@"
  else
    cmake "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)"
}
