#!/usr/bin/env bash
# Window test: under Xvfb the window opens and shows the title screen at 4:3, saves it with
# Ctrl+F5 as numbered pictures in captures/ (its title names the picture for a few seconds),
# takes keys typed with xdotool (Enter at the title prompt, then x), records what it showed as a
# GIF, and the program ends with status 0 and prints the exit screen's credits. In another zone
# its title screen offers that zone's offset. Then a missing data file: the window shows more
# than the headless screen, below all of it (the English explanation), and waits for a key.
# Exit 77 (skipped) only when Xvfb is not installed.
#   usage: window_test.sh PATH/TO/velorin
set -u
binary=$(realpath "$1")

if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (tools/install-deps --tests installs it)"
    exit 77
fi
for tool in xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps --tests)"; exit 1; }
done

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
    printf '1,feature\r\nGRS,-22,60,10,July 1994\r\nImpacts\r\n1,impact\r\n'
    printf 'A,16,20,11,-44,183,5,July 1994\r\n'
} > VELORIN5.DAT

# The title screen as the program draws it, one pixel per pixel.
"$binary" --headless --keys '' --clock '1994-07-16 20:00:00' --screenshot page.png \
    || fail "headless run for the reference page failed"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb_pid=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=":$(head -n1 display.txt)"
export SDL_VIDEODRIVER=x11

"$binary" --record window.gif >stdout.txt 2>stderr.txt &
velorin_pid=$!
window=$(timeout 20 xdotool search --sync --name '^VELORIN$' | head -n1)
[ -n "$window" ] || fail "no window named VELORIN appeared; stderr: $(cat stderr.txt)"
sleep 1.5  # let the title screen reach the window

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window: ${WIDTH} x ${HEIGHT}"
[ $((WIDTH * 3)) -eq $((HEIGHT * 4)) ] || fail "window ${WIDTH} x ${HEIGHT} is not 4:3"

# The non-black content of the window against that of the page: the vertical scale must be
# 1.3714 times the horizontal one (640 x 350 shown at 4:3).
import -window "$window" grab.png || fail "screen grab failed"
bbox() { convert "$1" -fuzz 5% -trim -format '%w %h' info:; }
read -r page_w page_h <<<"$(bbox page.png)"
read -r grab_w grab_h <<<"$(bbox grab.png)"
echo "content: page ${page_w} x ${page_h}, window ${grab_w} x ${grab_h}"
awk -v pw="$page_w" -v ph="$page_h" -v gw="$grab_w" -v gh="$grab_h" 'BEGIN {
    if (pw < 100 || ph < 100) { print "page content too small"; exit 1 }
    ratio = (gh / ph) / (gw / pw)
    printf "pixel aspect %.4f (want 1.3714)\n", ratio
    exit (ratio > 1.33 && ratio < 1.41) ? 0 : 1
}' || fail "the picture is not shown at 4:3"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

# Ctrl+F5 twice: two pictures of the title screen, one pixel per pixel, never the same file.
mkdir captures
printf 'not a picture' > captures/velorin-0001.png
for number in 0002 0003; do
    xdotool key ctrl+F5
    for _ in $(seq 50); do [ -s "captures/velorin-$number.png" ] && break; sleep 0.1; done
    [ -s "captures/velorin-$number.png" ] || fail "Ctrl+F5 wrote no captures/velorin-$number.png"
done
sleep 0.5
[ "$(cat captures/velorin-0001.png)" = 'not a picture' ] || fail "Ctrl+F5 replaced a file"
[ "$(ls captures | wc -l)" -eq 3 ] || fail "Ctrl+F5 wrote more than asked: $(ls captures)"
grep -q "captures/velorin-0002.png" stdout.txt || fail "no word of the picture: $(cat stdout.txt)"
differing=$(compare -metric AE captures/velorin-0003.png page.png null: 2>&1)
[ "$differing" = 0 ] || fail "the picture is not the title screen ($differing pixels differ)"
echo "captures: $(ls captures | tr '\n' ' ')"
title=$(xdotool getwindowname "$window")
[ "$title" = "VELORIN - saved as captures/velorin-0003.png" ] || fail "the title after Ctrl+F5: $title"
for _ in $(seq 100); do [ "$(xdotool getwindowname "$window")" = VELORIN ] && break; sleep 0.1; done
[ "$(xdotool getwindowname "$window")" = VELORIN ] || fail "the title stays $(xdotool getwindowname "$window")"
echo "title after Ctrl+F5: $title, then VELORIN again"

xdotool key Return
sleep 2

# The animation updates only what changed in the window: what it leaves there is the picture a
# whole rescale of the page gives (the window resized away and back).
xdotool type a
xdotool type 10
xdotool key Return
sleep 1.5
xdotool key Return
sleep 0.5
import -window "$window" animated.png || fail "screen grab after the animation failed"
xdotool windowsize --sync "$window" $((WIDTH / 2)) $((HEIGHT / 2)) 2>/dev/null ||
    xdotool windowsize "$window" $((WIDTH / 2)) $((HEIGHT / 2))
sleep 0.5
xdotool windowsize --sync "$window" "$WIDTH" "$HEIGHT" 2>/dev/null ||
    xdotool windowsize "$window" "$WIDTH" "$HEIGHT"
sleep 0.5
import -window "$window" rescaled.png || fail "screen grab after the resize failed"
differing=$(compare -metric AE animated.png rescaled.png null: 2>&1)
[ "$differing" = 0 ] || fail "the animated window differs from a whole rescale ($differing pixels)"
echo "animation: the window as a whole rescale shows it"

xdotool type x

for _ in $(seq 300); do kill -0 "$velorin_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$velorin_pid" 2>/dev/null; then fail "the program did not end after x"; fi
wait "$velorin_pid"
status=$?
velorin_pid=""
[ "$status" -eq 0 ] || fail "exit status $status; stderr: $(cat stderr.txt)"
grep -q 'VELORIN 5.0' stdout.txt || fail "the credits were not printed: $(cat stdout.txt)"
frames=$(identify window.gif 2>/dev/null | wc -l)
echo "recording: $frames frames"
[ "$frames" -ge 3 ] || fail "window.gif holds $frames frames, not the title, view and exit screens"
differing=$(compare -metric AE "window.gif[0]" page.png null: 2>&1)
[ "$differing" = 0 ] || fail "the recording does not start with the title screen ($differing)"
echo "credits:"; cat stdout.txt

# In a zone whose offset is not the saved one, the window's title screen says so and offers the
# zone's, as a headless run does when told the computer's offset; Enter saves it.
"$binary" --headless --keys '' --clock '1994-07-16 20:00:00' --screenshot offered.png \
    --computer-offset -2 || fail "headless run for the offered offset failed"
TZ=XXX-2 "$binary" --record offset.gif >stdout.txt 2>stderr.txt &
velorin_pid=$!
window=$(timeout 20 xdotool search --sync --name '^VELORIN$' | head -n1)
[ -n "$window" ] || fail "no second window appeared; stderr: $(cat stderr.txt)"
sleep 1.5
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key Return
sleep 1
xdotool type x
for _ in $(seq 300); do kill -0 "$velorin_pid" 2>/dev/null || break; sleep 0.1; done
wait "$velorin_pid"
status=$?
velorin_pid=""
[ "$status" -eq 0 ] || fail "offered offset: exit status $status; stderr: $(cat stderr.txt)"
differing=$(compare -metric AE "offset.gif[0]" offered.png null: 2>&1)
[ "$differing" = 0 ] || fail "the title screen does not offer the zone's offset ($differing)"
[ "$(cat velorin5.cfg)" = "$(printf 'Window test\r\n-2 \r')" ] ||
    fail "Enter did not save the offered offset: $(od -c velorin5.cfg | head -n 2)"

# A fatal error: VELORIN5.DAT is missing once the title prompt is answered.
mkdir fatal && cd fatal || exit 1
printf 'Window test\r\n 0 \r\n' > velorin5.cfg
"$binary" --headless --keys '\r' --clock '1994-07-16 20:00:00' --screenshot headless.png 2>/dev/null
[ -s headless.png ] || fail "headless run of the fatal error wrote no picture"
"$binary" >stdout.txt 2>stderr.txt &
velorin_pid=$!
window=$(timeout 20 xdotool search --sync --name '^VELORIN$' | head -n1)
[ -n "$window" ] || fail "no window for the fatal error; stderr: $(cat stderr.txt)"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key Return
for _ in $(seq 50); do [ -s stderr.txt ] && break; sleep 0.1; done
sleep 0.5
xdotool key ctrl+F5
for _ in $(seq 50); do [ -s captures/velorin-0001.png ] && break; sleep 0.1; done
[ -s captures/velorin-0001.png ] || fail "Ctrl+F5 saved no picture of the fatal error"
grep -q "VELORIN5.DAT not found in" stderr.txt || fail "no English report: $(cat stderr.txt)"
# The bounding boxes (WxH+X+Y) of what the headless screen shows and of what the window adds.
read -r _ shown_h _ shown_y <<<"$(convert headless.png -format '%@' info: | tr 'x+' '  ')"
read -r _ added_h _ added_y <<<"$(convert headless.png captures/velorin-0001.png \
    -compose difference -composite -format '%@' info: | tr 'x+' '  ')"
echo "fatal error: the headless screen's text down to y $((shown_y + shown_h)), the window adds" \
    "$added_h rows from y $added_y"
[ "$added_h" -ge 14 ] && [ "$added_y" -ge $((shown_y + shown_h)) ] ||
    fail "the window does not add the explanation below the headless screen"
kill -0 "$velorin_pid" 2>/dev/null || fail "the program did not wait for a key after the error"
xdotool key space
for _ in $(seq 100); do kill -0 "$velorin_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$velorin_pid" 2>/dev/null && fail "the program did not end at the key after the error"
wait "$velorin_pid"
status=$?
velorin_pid=""
[ "$status" -eq 1 ] || fail "exit status $status after the fatal error"
echo "PASS"
