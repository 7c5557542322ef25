#!/usr/bin/env bash
# The cost of starting the game: the wall time from starting zt on the bundled content to the first drawn
# frame of its main menu, with the logos skipped by clicks as a player can (each takes a click once it has
# shown for 0.3 s), next to the same program on an empty "data" folder, where the services start, nothing
# is loaded and the frame loop reaches its (empty) main menu at once. Prints both and their ratio.
#
#   bench/startup_cost.sh [build tree, default build/release] [runs, default 5]
#
# Needs Xvfb and xdotool; the program runs on its own X server with SDL's dummy audio driver. Build the tree
# first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/release
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$top/build/release}" && pwd)"
runs="${2:-5}"
zt="$tree/zt"
[ -x "$zt" ] || { echo "no program at $zt: build the tree first" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool" >&2; exit 1; }

scratch="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 600); do grep -q '^[0-9]' "$scratch/display" && break; sleep 0.1; done
grep -q '^[0-9]' "$scratch/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

# Both working folders: the bundled groups as they are, and an empty "data".
mkdir -p "$scratch/game" "$scratch/empty/data"
for group in data localization splash; do ln -s "$top/content/$group" "$scratch/game/$group"; done

now() { date +%s.%N; }

# Seconds from the start of zt in the folder to its main menu's first drawn frame; clicks the window every
# 0.1 s meanwhile (a logo ignores clicks in its first 0.3 s, and the corner holds no button).
menu_time() {
  local folder="$1" run="$2"
  local out="$scratch/out_$run" start pid window="" elapsed=""
  mkdir -p "$scratch/home_$run"
  start="$(now)"
  (cd "$folder" && exec env -u ZT_PLATFORM ZT_INPUT_TRACE=1 SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$scratch/home_$run" \
      XDG_DATA_HOME="$scratch/home_$run" "$zt" >"$out" 2>&1) &
  pid=$!
  for _ in $(seq 3000); do
    if grep -q '^screen: Main Menu working drawn' "$out"; then elapsed="$(echo "$(now) - $start" | bc)"; break; fi
    kill -0 "$pid" 2>/dev/null || break
    [ -z "$window" ] && window="$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && xdotool mousemove --window "$window" 16 16 click 1 >/dev/null 2>&1 || true
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$elapsed" ] || { echo "run $run in $folder never showed the main menu:" >&2; cat "$out" >&2; exit 1; }
  echo "$elapsed"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm: the first start of each reads the files from disk.
menu_time "$scratch/empty" warm_empty >/dev/null
menu_time "$scratch/game" warm_game >/dev/null
baseline=""; game=""
for run in $(seq "$runs"); do
  baseline="$baseline $(menu_time "$scratch/empty" "empty_$run")"
  game="$game $(menu_time "$scratch/game" "game_$run")"
done
b="$(echo $baseline | tr ' ' '\n' | median)"
g="$(echo $game | tr ' ' '\n' | median)"
printf 'start to main menu, bundled content, logos skipped: %.3f s (median of %d)\n' "$g" "$runs"
printf 'start to main menu, services and empty frame loop:  %.3f s (median of %d)\n' "$b" "$runs"
printf 'ratio %.2f; content work %.3f s\n' "$(echo "$g / $b" | bc -l)" "$(echo "$g - $b" | bc -l)"
