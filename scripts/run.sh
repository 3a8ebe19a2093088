#!/usr/bin/env bash
# The main job: build the plug-in, install it for this user and show what it
# tells a host about itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTRESSMOR_TESTS=OFF -DTRESSMOR_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target Tressmor vst-info
cmake --install build
echo
build/tools/host/vst-info "$HOME/.vst/Tressmor.so"
