#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the programs need.
# Idempotent: only what is missing is installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config make
  mold
  libfmt-dev
  libzstd-dev
  libmimalloc-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  time
  valgrind
  linux-perf
  libimgui-dev libglfw3-dev libgl-dev libgl1-mesa-dri
  fonts-inter fonts-jetbrains-mono
  xvfb xauth xclip
  libxml2-utils
  neovim
  zlib1g-dev
  nlohmann-json3-dev
  llvm-19-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm may come from elsewhere than Debian; any npm on the PATH serves.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, pinned, into .deps/ (ignored by git); the GUI embeds their files at build time.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
npm_packages=(lucide-static@0.469.0)
for pkg in "${npm_packages[@]}"; do
  name="${pkg%@*}"
  version="${pkg##*@}"
  have="$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$root/.deps/node_modules/$name/package.json" 2>/dev/null | head -1 || true)"
  if [ "$have" != "$version" ]; then
    echo "installing: npm $pkg"
    npm install --prefix "$root/.deps" --no-audit --no-fund --no-save --silent "$pkg"
  fi
done
