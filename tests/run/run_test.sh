#!/usr/bin/env bash
# ./run keeps standard output for the program: it is run here from a copy of the repository whose
# tools/install-deps and cmake (first on PATH) are stand-ins that talk on standard output, and
# whose build/release/velorin is the program built by this build. Its calendar and its CSV on
# standard output must be whole and nothing else; its own lines and the folder notes go to
# standard error. The folder is prepared in a temporary HOME.
#   usage: run_test.sh PATH/TO/velorin SOURCE_DIR
set -u
program=$(readlink -f -- "$1")
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

repo="$work/re po"
mkdir -p "$repo/tools" "$repo/build/release" "$work/bin" "$work/home" "$work/elsewhere"
cp "$source/run" "$repo/run"
cp -r "$source/data" "$repo/data"
ln -s "$program" "$repo/build/release/velorin"
printf '#!/bin/sh\necho "Reading package lists... Done"\n' >"$repo/tools/install-deps"
printf '#!/bin/sh\necho "-- Configuring done"\necho "[100%%] Built target velorin"\n' \
    >"$work/bin/cmake"
chmod +x "$repo/tools/install-deps" "$work/bin/cmake"

run() {  # run ARGS...: ./run from elsewhere; output in out.txt and err.txt, status in $status
    (cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/home" TZ=UTC \
        PATH="$work/bin:$PATH" "$repo/run" "$@" >"$work/out.txt" 2>"$work/err.txt")
    status=$?
}

run transits --from 2026-03-01 --days 2 --format ics
[ "$status" -eq 0 ] || fail "ics: status $status; $(cat "$work/err.txt")"
# A calendar: CRLF lines, opened and closed once, every event closed.
if grep -qv $'\r$' "$work/out.txt"; then
    fail "ics: a line without CR: $(grep -v $'\r$' "$work/out.txt" | head -n 3)"
fi
[ "$(head -n 1 "$work/out.txt")" = $'BEGIN:VCALENDAR\r' ] ||
    fail "ics starts with $(head -n 1 "$work/out.txt")"
[ "$(tail -n 1 "$work/out.txt")" = $'END:VCALENDAR\r' ] ||
    fail "ics ends with $(tail -n 1 "$work/out.txt")"
events=$(grep -c $'^BEGIN:VEVENT\r$' "$work/out.txt")
[ "$events" -gt 0 ] && [ "$events" -eq "$(grep -c $'^END:VEVENT\r$' "$work/out.txt")" ] ||
    fail "ics: $events events, not all closed"
grep -q "VELORIN works in $work/home/.local/share/velorin" "$work/err.txt" ||
    fail "the banner is not on standard error: $(cat "$work/err.txt")"
grep -q "Built target velorin" "$work/err.txt" || fail "the build lines are not on standard error"
grep -q "VELORIN keeps its files in" "$work/err.txt" || fail "the first start does not say where"

run transits --from 2026-03-01 --days 2 --format csv
[ "$status" -eq 0 ] || fail "csv: status $status; $(cat "$work/err.txt")"
header=$(head -n 1 "$work/out.txt")
[ "$header" = "feature,utc,local,cm2_deg,jupiter_alt_deg,sun_alt_deg,observable" ] ||
    fail "csv starts with $header"
columns=$(awk -F, '{ print NF }' "$work/out.txt" | sort -u)
[ "$columns" = 7 ] || fail "csv rows of $columns columns"
[ "$(wc -l <"$work/out.txt")" -gt 1 ] || fail "csv without rows"
grep -q "VELORIN keeps its files in" "$work/err.txt" && fail "a later start says where again"

# The offset hint of prepare-folder reaches standard error, not the program's output.
printf 'Zone\r\n 5 \r\n' >"$work/home/.local/share/velorin/velorin5.cfg"
run --version
[ "$status" -eq 0 ] && [ "$(cat "$work/out.txt")" = "VELORIN 5.0" ] ||
    fail "--version: status $status, output [$(cat "$work/out.txt")]"
grep -qx "velorin5.cfg adds 5 hours to local time to get UT, but this computer now needs 0 (daylight saving?): type 0 at the title screen to use it" \
    "$work/err.txt" || fail "no offset hint: $(cat "$work/err.txt")"

# No folder to work in: ./run stops before the program.
(cd "$work/elsewhere" && env -u XDG_DATA_HOME -u HOME PATH="$work/bin:$PATH" \
    "$repo/run" --version >"$work/out.txt" 2>"$work/err.txt")
status=$?
[ "$status" -eq 1 ] && [ ! -s "$work/out.txt" ] ||
    fail "without HOME: status $status, output [$(cat "$work/out.txt")]"
grep -q "neither XDG_DATA_HOME nor HOME is set" "$work/err.txt" ||
    fail "without HOME: $(cat "$work/err.txt")"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
