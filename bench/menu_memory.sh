#!/usr/bin/env bash
# The resident memory of the game at its main menu, on the bundled content, for two builds side by side: each
# run starts the program on its own X server, clicks the logos away, waits for the main menu's first drawn
# frame (the program's "startup:" line), lets it stand two seconds and reads the process's resident size
# (VmRSS) and its peak (VmHWM). The runs alternate between the builds; prints the median of each and the
# difference (aim: the new build at least 20 MB lower than the old one).
#
#   bench/menu_memory.sh <new build tree> <old build tree> [runs, default 5]
#
# Needs Xvfb and xdotool; the program runs with SDL's dummy audio driver. Build each tree as ./run builds it:
# cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build/release
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
new="$(cd "$1" && pwd)/zt"
old="$(cd "$2" && pwd)/zt"
runs="${3:-5}"
for program in "$new" "$old"; do
  [ -x "$program" ] || { echo "no program at $program: build the tree first" >&2; exit 1; }
done
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool" >&2; exit 1; }

. "$top/bench/private_xvfb.sh"

mkdir -p "$scratch/game"
for group in data localization splash; do ln -s "$top/content/$group" "$scratch/game/$group"; done

# Runs the program until its main menu has stood two seconds; prints "<resident kB> <peak kB>".
run_once() {
  local zt="$1" run="$2"
  local out="$scratch/out_$run" pid window="" done=""
  # A private runtime folder, as the game requires before it takes its single-instance lock there.
  mkdir -p -m 700 "$scratch/home_$run"
  (cd "$scratch/game" && exec env -u ZT_PLATFORM ZT_INPUT_TRACE=1 SDL_AUDIODRIVER=dummy \
      XDG_RUNTIME_DIR="$scratch/home_$run" XDG_DATA_HOME="$scratch/home_$run" "$zt" >"$out" 2>&1) &
  pid=$!
  for _ in $(seq 3000); do
    if grep -q '^startup: Main Menu working drawn at' "$out"; then done=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    [ -z "$window" ] && window="$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && xdotool mousemove --window "$window" 16 16 click 1 >/dev/null 2>&1 || true
    sleep 0.1
  done
  local sizes=""
  if [ -n "$done" ]; then
    sleep 2
    sizes="$(awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 } END { print r, h }' "/proc/$pid/status" 2>/dev/null || true)"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$sizes" ] || { echo "run $run of $zt never showed the main menu:" >&2; cat "$out" >&2; exit 1; }
  echo "$sizes"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$scratch/new_sizes"
: >"$scratch/old_sizes"
for run in $(seq "$runs"); do
  # Alternating which goes first, so that neither always follows the other.
  if [ $((run % 2)) -eq 1 ]; then
    run_once "$new" "new_$run" >>"$scratch/new_sizes"
    run_once "$old" "old_$run" >>"$scratch/old_sizes"
  else
    run_once "$old" "old_$run" >>"$scratch/old_sizes"
    run_once "$new" "new_$run" >>"$scratch/new_sizes"
  fi
done
nr="$(cut -d' ' -f1 "$scratch/new_sizes" | median)"; or="$(cut -d' ' -f1 "$scratch/old_sizes" | median)"
nh="$(cut -d' ' -f2 "$scratch/new_sizes" | median)"; oh="$(cut -d' ' -f2 "$scratch/old_sizes" | median)"
printf 'resident at the main menu: %.1f MB (the old build: %.1f MB), median of %d\n' \
  "$(echo "$nr / 1024" | bc -l)" "$(echo "$or / 1024" | bc -l)" "$runs"
printf 'lower by %.1f MB (aim >= 20); peak %.1f MB against %.1f MB\n' "$(echo "($or - $nr) / 1024" | bc -l)" \
  "$(echo "$nh / 1024" | bc -l)" "$(echo "$oh / 1024" | bc -l)"
