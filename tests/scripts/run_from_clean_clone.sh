#!/usr/bin/env bash
# A newcomer's first run: the run command in a fresh clone of this tree's last commit, with a
# build folder of its own and no display. It builds only the app and the back end, shows the
# build's progress, saves the first screen through a virtual display and leaves no back end
# running. The clone lies inside this build folder and compiles through the same compiler
# cache with paths relative to its own tree, so that it reuses what this build compiled.
#
#   run_from_clean_clone.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
ROOT="$1"
BUILD="$2"
if ! git -C "$ROOT" rev-parse --verify -q HEAD >/dev/null; then
    echo "SKIP: $ROOT is not a git checkout"
    exit 77
fi
WORK="$(mktemp -d "$BUILD/run-from-clone.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
CLONE="$WORK/halvern"
git clone -q --no-checkout "$ROOT" "$CLONE"
git -C "$CLONE" fetch -q "$ROOT" HEAD
git -C "$CLONE" checkout -q --detach FETCH_HEAD

OUT="$WORK/out"
started=$SECONDS
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u HALVERN_BUILD_DIR -u HALVERN_RUN_DIR \
    -u HALVERN_HOME -u HALVERN_SKIP_BUILD -u HALVERN_APP -u HALVERN_SANITIZE \
    CCACHE_BASEDIR="$CLONE" CCACHE_NOHASHDIR=true QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    timeout 1500 "$CLONE/scripts/run" >"$OUT" 2>&1 </dev/null || status=$?
echo "the run command took $((SECONDS - started)) s"

failures=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
says() { grep -qE -- "$1" "$OUT"; }

[ "$status" = 0 ] && pass "the run command succeeded" || fail "the run command ended with status $status"
says '^build: configuring' && pass "says it configures" || fail "does not say it configures"
says '^build: building halvern halvern-backend' && pass "says what it builds" || fail "does not say what it builds"
says '^\[[0-9]+/[0-9]+\] ' && pass "shows the build's progress" || fail "shows no build progress"
says '^run: starting' && pass "says what it starts" || fail "does not say what it starts"
built_tests="$(find "$CLONE/build" -name 'tst_*' -type f -perm -u+x | head -n 3)"
if [ -z "$built_tests" ] && ! says 'tst_|halvern_testsupport'; then
    pass "no test program was built"
else
    fail "test programs were built: ${built_tests:-see the build log}"
fi
SHOT="$CLONE/build/run/first-screen.png"
if [ -s "$SHOT" ] && [ "$(head -c 8 "$SHOT" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; then
    pass "the first screen was saved"
else
    fail "no picture of the first screen at $SHOT"
fi
url="$(head -n 1 "$CLONE/build/run/backend.url" 2>/dev/null || true)"
port="${url##*:}"
port="${port%%/*}"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
left="$(pgrep -f -- "$CLONE/build/backend/halvern-backend" || true)"
if [ -z "$port" ]; then
    fail "the back end did not start"
elif listening "$port" || [ -n "$left" ]; then
    fail "a back end was left running (port $port)"
    for pid in $left; do kill "$pid" || true; done
else
    pass "no back end was left"
fi
if [ "$failures" -gt 0 ]; then
    echo "--- output of the run command"
    cat "$OUT"
fi
exit "$failures"
