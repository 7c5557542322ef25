#!/usr/bin/env bash
# The cost of starting the game, in seconds the program stamps itself (from its start, ZT_INPUT_TRACE's
# "startup:" lines): to the end of loading (the loading thread has built every screen; the logos play
# meanwhile and their showing times do not count), on the bundled content, against the same program on an
# empty "data" folder, where the services start, nothing is loaded and the frame loop runs empty. Prints
# both and their ratio, and, for information, the time to the main menu's first frame with the logos
# clicked away (each takes a click once it has shown for 0.3 s, so that one carries fixed waits).
# The runs alternate between the two folders.
#
#   bench/startup_cost.sh [build tree, default build/release] [runs, default 5]
#
# Needs Xvfb and xdotool; the program runs on its own X server with SDL's dummy audio driver. Build the tree
# first, as ./run builds it: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build/release
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$top/build/release}" && pwd)"
runs="${2:-5}"
zt="$tree/zt"
[ -x "$zt" ] || { echo "no program at $zt: build the tree first" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool" >&2; exit 1; }

. "$top/bench/private_xvfb.sh"

# Both working folders: the bundled groups as they are, and an empty "data".
mkdir -p "$scratch/game" "$scratch/empty/data"
for group in data localization splash; do ln -s "$top/content/$group" "$scratch/game/$group"; done

# Runs zt in the folder until its main menu's first drawn frame, clicking the window every 0.1 s meanwhile
# (a logo ignores clicks in its first 0.3 s, and the corner holds no button); prints the program's own
# stamps: "<loading done> <main menu drawn>".
run_once() {
  local folder="$1" run="$2"
  local out="$scratch/out_$run" pid window="" done=""
  # A data folder of each run's own: one copy runs on a data folder, and a run must not find an earlier one's.
  # Private, as a runtime folder must be.
  mkdir -p -m 700 "$scratch/home_$run"
  (cd "$folder" && exec env -u ZT_PLATFORM ZT_INPUT_TRACE=1 SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$scratch/home_$run" \
      XDG_DATA_HOME="$scratch/home_$run" "$zt" >"$out" 2>&1) &
  pid=$!
  for _ in $(seq 3000); do
    if grep -q '^startup: Main Menu working drawn at' "$out"; then done=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    [ -z "$window" ] && window="$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && xdotool mousemove --window "$window" 16 16 click 1 >/dev/null 2>&1 || true
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$done" ] && grep -q '^startup: loading done at' "$out" ||
    { echo "run $run in $folder never showed the main menu:" >&2; cat "$out" >&2; exit 1; }
  echo "$(sed -n 's/^startup: loading done at \([0-9.]*\) s$/\1/p' "$out" | head -n 1)" \
       "$(sed -n 's/^startup: Main Menu working drawn at \([0-9.]*\) s$/\1/p' "$out" | head -n 1)"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm: the first start of each reads the files from disk.
run_once "$scratch/empty" warm_empty >/dev/null
run_once "$scratch/game" warm_game >/dev/null
: >"$scratch/empty_times"
: >"$scratch/game_times"
for run in $(seq "$runs"); do
  # Alternating which goes first, so that neither always follows the other.
  if [ $((run % 2)) -eq 1 ]; then
    run_once "$scratch/empty" "empty_$run" >>"$scratch/empty_times"
    run_once "$scratch/game" "game_$run" >>"$scratch/game_times"
  else
    run_once "$scratch/game" "game_$run" >>"$scratch/game_times"
    run_once "$scratch/empty" "empty_$run" >>"$scratch/empty_times"
  fi
done
bl="$(cut -d' ' -f1 "$scratch/empty_times" | median)"; gl="$(cut -d' ' -f1 "$scratch/game_times" | median)"
bm="$(cut -d' ' -f2 "$scratch/empty_times" | median)"; gm="$(cut -d' ' -f2 "$scratch/game_times" | median)"
printf 'start to end of loading, bundled content:           %.3f s (median of %d, stamped by the program)\n' "$gl" "$runs"
printf 'start to end of loading, services and empty loop:   %.3f s\n' "$bl"
printf 'start-up work ratio %.2f (goal <= 1.5)\n' "$(echo "$gl / $bl" | bc -l)"
printf 'for information, to the main menu drawn with the logos clicked away: %.3f s against %.3f s\n' "$gm" "$bm"
