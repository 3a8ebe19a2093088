#!/usr/bin/env bash
# The main job: build the plug-in, install its editions for this user (VST
# 2.4 in ~/.vst, LV2 in ~/.lv2, CLAP in ~/.clap, VST3 in ~/.vst3), show what
# it tells a host about itself, and render the built-in demo loop through a
# few factory programs into WAV files to listen to.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTRESSMOR_TESTS=OFF -DTRESSMOR_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target Tressmor vst-info tressmor-render tressmor-snapshot \
  TressmorLV2 TressmorLV2UI tressmor_lv2_turtle TressmorClap TressmorVST3
cmake --install build --prefix "$HOME" --component user   # ~/.vst, ~/.lv2, ~/.clap and ~/.vst3
echo
echo "Installed the VST 2.4 edition as $HOME/.vst/Tressmor.so, the LV2 edition as $HOME/.lv2/Tressmor.lv2"
echo "and the VST3 edition as $HOME/.vst3/Tressmor.vst3 (Contents/x86_64-linux/Tressmor.so)."
# What a VST3 host reads from the bundle, when Ardour's scanner is at hand.
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ -x "$scanner" ]; then
  scan_cache="$(mktemp -d)"
  HOME="$scan_cache" XDG_CACHE_HOME="$scan_cache" LD_LIBRARY_PATH=/usr/lib/ardour7 \
    "$scanner" -f "$HOME/.vst3/Tressmor.vst3" 2>&1 | grep -E 'Found Plugin|FactoryInfo|Class:' || true
  rm -rf "$scan_cache"
fi
echo
build/tools/host/vst-info "$HOME/.vst/Tressmor.so"
echo
mkdir -p build/demo
for program in "Multi Init" "Superfuzz Bigmuff" "Warp Factor" "Boxy Bits" "Series - Supersat"; do
  file="build/demo/$(echo "$program" | tr -cs 'A-Za-z0-9' '-' | sed 's/-$//' | tr 'A-Z' 'a-z').wav"
  build/tools/render/tressmor-render --plugin "$HOME/.vst/Tressmor.so" --program "$program" --demo "$file"
done

# The LV2 edition, installed as ~/.lv2/Tressmor.lv2: what lilv sees, and the
# same demo through it with lv2apply (each program's ports as its preset stores them).
echo
LV2_PATH="$HOME/.lv2:/usr/lib/lv2" lv2info urn:brackwater:tressmor | sed -n '1,8p'
lv2_controls() {  # lv2apply's -c arguments for preset $1, read from the bundle's presets.ttl
  awk -v uri="<urn:brackwater:tressmor#preset-$1>" '
    $0 == uri { on = 1; next }
    on && /pset:value/ {
      match($0, /"[^"]+"/); symbol = substr($0, RSTART + 1, RLENGTH - 2)
      value = $0; sub(/.*pset:value /, "", value); sub(/ \].*/, "", value)
      printf "-c %s %s ", symbol, value
    }
    on && / \.$/ { exit }' "$HOME/.lv2/Tressmor.lv2/presets.ttl"
}
mkdir -p build/demo/lv2
build/tools/render/tressmor-render --demo build/demo/lv2/demo-loop-dry.wav --dry --float
for preset in "0 multi-init" "20 superfuzz-bigmuff" "22 warp-factor" "2 boxy-bits" "36 series-supersat"; do
  set -- $preset
  # shellcheck disable=SC2046
  LV2_PATH="$HOME/.lv2" lv2apply -i build/demo/lv2/demo-loop-dry.wav -o "build/demo/lv2/$2.wav" \
    $(lv2_controls "$1") urn:brackwater:tressmor
  echo "build/demo/lv2/$2.wav: the demo loop through the LV2 edition, preset $1"
done

# The CLAP edition, installed as ~/.clap/Tressmor.clap: one file whose only
# exported symbol is the entry every CLAP host looks up.
echo
if [ -f "$HOME/.clap/Tressmor.clap" ] && nm -D --defined-only "$HOME/.clap/Tressmor.clap" | grep -qw clap_entry; then
  echo "Installed the CLAP edition: $HOME/.clap/Tressmor.clap (plug-in id com.brackwater.tressmor, exports clap_entry)"
else
  echo "The CLAP edition did not install as $HOME/.clap/Tressmor.clap" >&2
  exit 1
fi
echo
echo "Listen to build/demo/*.wav (the VST edition) and build/demo/lv2/*.wav (the LV2 edition,"
echo "32-bit float); build/tools/render/tressmor-render --help renders your own files."
