#!/usr/bin/env bash
# The run command's terminal shows a short log by default; the app's detailed lines (replies
# among them) come back through QT_LOGGING_RULES. The app runs offscreen, saves its first screen
# and quits.
#
#   run_log_is_short.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
ROOT="$1"
BUILD="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

run() {  # run DIR [VAR=VALUE...]: the run command with the app offscreen, its output in DIR/out
    local dir="$1"
    shift
    mkdir -p "$dir"
    env "$@" QT_QPA_PLATFORM=offscreen DISPLAY="${DISPLAY:-:check}" HALVERN_SKIP_BUILD=1 \
        HALVERN_BUILD_DIR="$BUILD" HALVERN_RUN_DIR="$dir" QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
        timeout 60 "$ROOT/scripts/run" --screenshot "$dir/shot.png" >"$dir/out" 2>&1
}

run "$WORK/short" QT_LOGGING_RULES= &
short=$!
run "$WORK/detailed" QT_LOGGING_RULES="halvern.net.info=true" &
detailed=$!
wait "$short"
wait "$detailed"

failures=0
check() {  # check NAME FILE WANTED PATTERN
    if grep -q -- "$4" "$2"; then found=yes; else found=no; fi
    if [ "$found" = "$3" ]; then echo "PASS $1"; else echo "FAIL $1"; cat "$2"; failures=$((failures + 1)); fi
}
check "short log names the back end" "$WORK/short/out" yes "run: stand-in back end at"
check "short log names the demo account" "$WORK/short/out" yes "run: demo account"
check "short log holds no replies" "$WORK/short/out" no "reply 200 http"
check "logging rules bring the replies back" "$WORK/detailed/out" yes "reply 200 http"
exit "$failures"
