#!/usr/bin/env bash
# Regenerates every generated file of content/ (fonts, pictures, models, motions, sounds) with the content
# tools. The same tools and fonts give the same bytes, so a run on unchanged sources changes nothing.
#   tools/make-content.sh [BUILD_TREE]     (default build/tools, configured here when missing)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:-$top/build/tools}"
"$top/tools/install-deps.sh"
if [ ! -f "$tree/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
cmake --build "$tree" -j "${ZT_JOBS:-4}" --target font_baker picture_maker model_writer sound_maker
for tool in font_baker picture_maker model_writer sound_maker; do
  "$tree/tools/$tool" "$top/content"
done
echo "content regenerated"
