#!/usr/bin/env bash
# The run command's back end must not outlive the app: the app exits, crashes, or the terminal's
# Ctrl-C reaches the whole command. A small stand-in app notes the back end's address; after the
# command ends, nothing may listen there any more.
#
#   run_stops_backend.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
ROOT="$1"
BUILD="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cat >"$WORK/app" <<'APP'
#!/usr/bin/env bash
echo "$HALVERN_SERVICE_BASE_URL" >"$CHECK_DIR/url"
case "$CHECK_MODE" in
    exit) exit 0 ;;
    crash) kill -SEGV $$ ;;
    interrupt) touch "$CHECK_DIR/waiting"; sleep 10 ;;
esac
APP
chmod +x "$WORK/app"

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
# Job control: each command started below gets a process group of its own, with Ctrl-C not
# ignored, as a terminal gives it.
set -m
declare -A runs
modes="${CHECK_MODES:-exit crash interrupt}"
for mode in $modes; do
    dir="$WORK/$mode"
    mkdir -p "$dir"
    CHECK_MODE="$mode" CHECK_DIR="$dir" HALVERN_APP="$WORK/app" HALVERN_SKIP_BUILD=1 \
        HALVERN_BUILD_DIR="$BUILD" HALVERN_RUN_DIR="$dir" DISPLAY="${DISPLAY:-:check}" \
        "$ROOT/scripts/run" >"$dir/out" 2>&1 &
    runs[$mode]=$!
done
if [ -n "${runs[interrupt]:-}" ]; then
    for _ in $(seq 300); do [ -e "$WORK/interrupt/waiting" ] && break; sleep 0.05; done
    kill -INT -- "-${runs[interrupt]}"
fi

for mode in $modes; do
    dir="$WORK/$mode"
    run="${runs[$mode]}"
    for _ in $(seq 300); do kill -0 "$run" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$run" 2>/dev/null; then
        fail "$mode: the run command did not end"
        kill -KILL -- "-$run" 2>/dev/null || true
    fi
    wait "$run" || true
    url="$(cat "$dir/url" 2>/dev/null || true)"
    port="${url##*:}"
    port="${port%%/*}"
    if [ -z "$port" ]; then
        fail "$mode: the app was not started"
        cat "$dir/out"
        continue
    fi
    for _ in $(seq 50); do listening "$port" || break; sleep 0.1; done
    if listening "$port"; then
        fail "$mode: the back end still listens on port $port after the run command ended"
        # Stop the one left behind: it is the only process using this check's own store.
        for pid in $(pgrep -f -- "--database $dir/backend.sqlite" || true); do kill "$pid" || true; done
    else
        echo "PASS $mode"
    fi
done
exit "$failures"
