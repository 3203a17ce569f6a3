#!/usr/bin/env bash
# The window lost from outside ends the program as closing it does, with status 0 and the
# recording finished: destroyed by another client (xdotool windowclose), its connection killed
# (xdotool windowkill), and the X server gone. Each case runs under its own Xvfb. Exit 77
# (skipped) only when Xvfb is missing.
#   usage: window_lost_test.sh PATH/TO/velorin
set -u
binary=$(realpath "$1")

if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (tools/install-deps --tests installs it)"
    exit 77
fi
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing (tools/install-deps --tests)"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
velorin_pid=""
cleanup() {
    [ -n "$velorin_pid" ] && kill "$velorin_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$work" || exit 1
printf 'Window test\r\n 0 \r\n' > velorin5.cfg
# The zone of that offset, so that the title screen offers no other.
export TZ=UTC
{
    for i in 1 2 3 4 5 6 7 8 9 10 11; do printf 'Header line %s\r\n' "$i"; done
    printf '1,feature\r\nGRS,-22,60,10,July 1994\r\nImpacts\r\n0,impact\r\n'
} > VELORIN5.DAT
export SDL_VIDEODRIVER=x11

for case in windowclose windowkill server; do
    rm -f display.txt
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt 2>xvfb.log &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
    [ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
    export DISPLAY=":$(head -n1 display.txt)"

    # The recording, finished at the end, tells a clean end from an abrupt one.
    rm -f lost.gif
    "$binary" --record lost.gif >stdout.txt 2>stderr.txt &
    velorin_pid=$!
    window=$(timeout 20 xdotool search --sync --name '^VELORIN$' | head -n1)
    [ -n "$window" ] || fail "$case: no window appeared; stderr: $(cat stderr.txt)"
    sleep 1  # the title screen waits for the answer
    case $case in
        windowclose | windowkill) xdotool "$case" "$window" ;;
        server) kill "$xvfb_pid" ;;
    esac

    for _ in $(seq 100); do kill -0 "$velorin_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$velorin_pid" 2>/dev/null && fail "$case: the program still runs without its window"
    wait "$velorin_pid"
    status=$?
    velorin_pid=""
    [ "$status" -eq 0 ] || fail "$case: exit status $status; stderr: $(cat stderr.txt)"
    if grep -q 'X Error\|XIO' stderr.txt; then fail "$case: Xlib complained: $(cat stderr.txt)"; fi
    [ "$(tail -c 1 lost.gif | od -An -c | tr -d ' ')" = ";" ] || fail "$case: the recording is not finished"
    echo "$case: status 0; stderr: $(cat stderr.txt)"

    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
echo "PASS"
