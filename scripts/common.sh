#!/usr/bin/env bash
# Shared by scripts/play, scripts/test and scripts/web: install the Debian packages that are
# missing, then configure and build into build/.
set -euo pipefail

QR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QR_BUILD="${QR_BUILD:-${QR_ROOT}/build}"  # another build directory for a side-by-side run

# What the game itself needs to build and run (scripts/play), by Debian package name: the
# compiler and build tools, the libraries it compiles against, software GL and its font.
QR_GAME_PACKAGES=(
  g++ cmake make pkg-config
  nlohmann-json3-dev
  libsdl2-dev libx11-dev libimgui-dev libstb-dev libgl-dev libgl1-mesa-dri fonts-dejavu-core
)

# Everything the tests add (scripts/test): GoogleTest and Google Benchmark, a virtual display and
# real input for the window tests, clang's sanitizers and libFuzzer, valgrind, and for the page
# emscripten, Chromium, fonttools (the fonts cut to the glyphs shown) and dpkg-dev (Dear ImGui's
# source package), binaryen (wasm-opt, which emscripten runs over the page's wasm). npm is added
# when the machine has no npm command of its own (see below).
QR_TEST_PACKAGES=(
  "${QR_GAME_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  clang libclang-rt-14-dev valgrind
  emscripten dpkg-dev binaryen
  chromium fonttools nodejs
)

# The pinned puppeteer-core the browser tests drive Chromium with: the 24 line still runs on the
# Node.js 18 that Debian 12 ships (later majors ask for a newer Node).
QR_PUPPETEER_VERSION="24.42.0"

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

# qr_install_packages [game|test]: installs what is missing of that list (default test). Debian's
# npm comes along with the test list only when no npm command is on the PATH: a Node.js that
# bundles its own npm (as some machine images carry) conflicts with Debian's package.
qr_install_packages() {
  local which="${1:-test}"
  local wanted=()
  case "${which}" in
    game) wanted=("${QR_GAME_PACKAGES[@]}") ;;
    test)
      wanted=("${QR_TEST_PACKAGES[@]}")
      if ! command -v npm >/dev/null 2>&1; then
        wanted+=(npm)
      fi
      ;;
    *) echo "qr_install_packages: unknown list ${which}" >&2; return 2 ;;
  esac
  local missing
  missing="$(qr_missing_packages "${wanted[@]}")"
  if [ -z "${missing// /}" ]; then
    return 0
  fi
  echo "installing: ${missing}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  local recommends=()
  if [ "${which}" = game ]; then
    # A player's machine gets what the game needs and nothing the packages merely suggest.
    recommends=(--no-install-recommends)
  fi
  ${sudo} env DEBIAN_FRONTEND=noninteractive apt-get update
  # shellcheck disable=SC2086
  ${sudo} env DEBIAN_FRONTEND=noninteractive apt-get install -y "${recommends[@]}" ${missing}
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

# puppeteer-core, at the pinned version, into DIR/node_modules (default build-web/), for driving
# the system's Chromium in the browser tests; it never downloads a browser, and the environment
# says so once more. npm's cache stays in DIR too. Fails with a message that says what to install
# when npm is missing or the install fails.
qr_install_puppeteer() {
  local dir="${1:-${QR_ROOT}/build-web}"
  local installed="${dir}/node_modules/puppeteer-core/package.json"
  if [ -f "${installed}" ] && grep -q "\"version\": *\"${QR_PUPPETEER_VERSION}\"" "${installed}"; then
    return 0
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "puppeteer-core: no npm command (install Debian's npm package, or run scripts/test, which does)" >&2
    return 1
  fi
  mkdir -p "${dir}"
  if ! PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "${dir}" --cache "${dir}/npm-cache" \
      --no-save --no-audit --no-fund --no-update-notifier "puppeteer-core@${QR_PUPPETEER_VERSION}"; then
    echo "puppeteer-core: npm install puppeteer-core@${QR_PUPPETEER_VERSION} into ${dir} failed" \
         "(npm's messages above; it needs Node.js 18 or later and the npm registry)" >&2
    return 1
  fi
}
