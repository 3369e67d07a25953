#!/usr/bin/env bash
# Shared by scripts/play and scripts/test: install the Debian packages that are missing, then
# configure and build into build/.
set -euo pipefail

QR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QR_BUILD="${QR_BUILD:-${QR_ROOT}/build}"  # another build directory for a side-by-side run

# Everything the game, its tests and its window need, by Debian package name.
QR_PACKAGES=(
  g++ cmake make pkg-config
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libimgui-dev libstb-dev libgl-dev libgl1-mesa-dri fonts-dejavu-core
  xvfb xauth xdotool
  clang libclang-rt-14-dev valgrind
  emscripten dpkg-dev
  chromium fonttools
)

qr_missing_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

qr_install_packages() {
  local missing
  missing="$(qr_missing_packages "${QR_PACKAGES[@]}")"
  if [ -z "${missing// /}" ]; then
    return 0
  fi
  echo "installing: ${missing}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  # shellcheck disable=SC2086
  ${sudo} env DEBIAN_FRONTEND=noninteractive apt-get update
  # shellcheck disable=SC2086
  ${sudo} env DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing}
}

qr_jobs() {
  nproc 2>/dev/null || echo 2
}

# qr_build DIR [cmake options...]
qr_build() {
  local dir="$1"
  shift
  # Chained, so that a failed configure stops here even where the caller tests the status (set -e
  # does not apply inside an if).
  cmake -S "${QR_ROOT}" -B "${dir}" "$@" >/dev/null &&
    cmake --build "${dir}" -j "$(qr_jobs)"
}

# puppeteer-core into DIR/node_modules (default build-web/), for driving the system's Chromium in
# the browser tests; it never downloads a browser, and the environment says so once more. npm's
# cache stays in DIR too.
qr_install_puppeteer() {
  local dir="${1:-${QR_ROOT}/build-web}"
  if [ -f "${dir}/node_modules/puppeteer-core/package.json" ]; then
    return 0
  fi
  mkdir -p "${dir}"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "${dir}" --cache "${dir}/npm-cache" \
    --no-save --no-audit --no-fund --no-update-notifier puppeteer-core
}
