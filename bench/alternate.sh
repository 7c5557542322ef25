#!/usr/bin/env bash
# Runs the two sides of one benchmark pair each in its own process, alternating which goes first, and prints
# the median of each side's per-process medians (or fastest repetitions, where the benchmark asks for them)
# and their ratio: a pair whose result changed with the order in one process is compared this way.
#
#   bench/alternate.sh <benchmark binary> <ours> <baseline> [rounds, default 6]
#
# <ours> and <baseline> are full benchmark names as the binary prints them (e.g. BM_FunctionFromLua_Ours).
# With BASELINE_BINARY set, the baseline runs in that binary instead: one benchmark of two builds (a branch
# against main) compared the same way.
set -euo pipefail
binary="$1"; ours="$2"; baseline="$3"; rounds="${4:-6}"
baseline_binary="${BASELINE_BINARY:-$binary}"
[ -x "$binary" ] || { echo "no benchmark at $binary" >&2; exit 1; }
[ -x "$baseline_binary" ] || { echo "no benchmark at $baseline_binary" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One process running one benchmark; appends "<real> <cpu>" (its median when it repeats) to the file.
run_side() {
  local name="$1" file="$2" program="$3" escaped
  escaped="$(printf '%s' "$name" | sed 's/[][\.*^$()+?{}|]/\\&/g')"
  "$program" --benchmark_filter="^${escaped}(/[a-z_]+:[0-9.]+)*\$" --benchmark_out="$scratch/out.csv" --benchmark_out_format=csv \
    >/dev/null 2>"$scratch/err" || { cat "$scratch/err" >&2; exit 1; }
  # The CSV rows follow a header line starting with "name,"; the fastest repetition's row (where the
  # benchmark asks for it, see ratio_reporter.h) wins over the median row, which wins over single runs.
  # Names carry settings such as "/repeats:N". Times may come in exponent form, which bc does not read:
  # they are written out plainly.
  awk -F, -v want="\"$name\"" -v median="\"${name}_median\"" -v fastest="\"${name}_fastest\"" '
    /^name,/ { table = 1; next }
    { gsub(/\/[a-z_]+:[0-9.]+/, "", $1) }
    table && $1 == fastest { f = $3 " " $4 }
    table && $1 == median { m = $3 " " $4 }
    table && $1 == want && one == "" { one = $3 " " $4 }
    END { split(f != "" ? f : m != "" ? m : one, t, " "); printf "%.6f %.6f\n", t[1], t[2] }' "$scratch/out.csv" >>"$file"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$scratch/ours"; : >"$scratch/baseline"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then
    run_side "$ours" "$scratch/ours" "$binary"; run_side "$baseline" "$scratch/baseline" "$baseline_binary"
  else
    run_side "$baseline" "$scratch/baseline" "$baseline_binary"; run_side "$ours" "$scratch/ours" "$binary"
  fi
done
our_real="$(cut -d' ' -f1 "$scratch/ours" | median)"; our_cpu="$(cut -d' ' -f2 "$scratch/ours" | median)"
base_real="$(cut -d' ' -f1 "$scratch/baseline" | median)"; base_cpu="$(cut -d' ' -f2 "$scratch/baseline" | median)"
printf '%s / %s in alternating processes, median of %d each: %.2f (cpu %.2f); load %s\n' "$ours" "$baseline" \
  "$rounds" "$(echo "$our_real / $base_real" | bc -l)" "$(echo "$our_cpu / $base_cpu" | bc -l)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
