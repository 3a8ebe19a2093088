#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libcairo2-dev libpng-dev libx11-dev libsndfile1-dev libcli11-dev
          libsoxr-dev lv2-dev
          googletest libgtest-dev libbenchmark-dev xvfb clang libclang-rt-dev
          liblilv-dev lilv-utils sordi dpf-plugins-vst zam-plugins
          help2man dpkg-dev lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
