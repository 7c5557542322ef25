# Sourced by the benchmark scripts that run the real program: a scratch folder removed at exit and a private
# Xvfb server, killed at exit, whose display is exported as DISPLAY. The server names its display once it
# accepts connections.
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
