#!/usr/bin/env bash
# The main job: build the plug-in, install it for this user, show what it
# tells a host about itself, and render the built-in demo loop through a few
# factory programs into WAV files to listen to.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTRESSMOR_TESTS=OFF -DTRESSMOR_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target Tressmor vst-info tressmor-render tressmor-snapshot
cmake --install build
echo
build/tools/host/vst-info "$HOME/.vst/Tressmor.so"
echo
mkdir -p build/demo
for program in "Multi Init" "Superfuzz Bigmuff" "Warp Factor" "Boxy Bits" "Series - Supersat"; do
  file="build/demo/$(echo "$program" | tr -cs 'A-Za-z0-9' '-' | sed 's/-$//' | tr 'A-Z' 'a-z').wav"
  build/tools/render/tressmor-render --plugin "$HOME/.vst/Tressmor.so" --program "$program" --demo "$file"
done
echo
echo "Listen to build/demo/*.wav; build/tools/render/tressmor-render --help renders your own files."
