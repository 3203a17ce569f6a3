#!/usr/bin/env bash
# tools/ut-offset: the offset ./run seeds a new settings file with, for zones in whole, half and
# three-quarter hours, and the one line it prints when the saved offset is not the computer's
# present one; any file the program itself would refuse gives no line and status 0.
#   usage: ut_offset_test.sh PATH/TO/ut-offset
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Zone (POSIX TZ: hours west of UT) and the seeded text.
while IFS='|' read -r zone expected; do
    got=$(TZ=$zone "$tool" host)
    [ "$got" = "$expected" ] || fail "host in $zone: [$got], expected [$expected]"
done <<'CASES'
XXX-5:30|-5.5
XXX-5:45|-5.75
XXX+3:30| 3.5
XXX-12:45|-12.75
XXX-0:30|-.5
XXX+0:20| .3333
XXX-1|-1
XXX+10| 10
UTC| 0
CASES
notice() {
    echo "velorin5.cfg adds $1 hours to local time to get UT, but this computer now needs $2" \
        "(daylight saving?): type $2 at the title screen to use it"
}

# Zone, the file's bytes (printf format) and the line expected, "" for none.
check() {
    local zone=$1 bytes=$2 expected=$3 got status
    printf "$bytes" >"$work/velorin5.cfg"
    got=$(TZ=$zone "$tool" check "$work/velorin5.cfg" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || fail "check $bytes in $zone: status $status"
    [ "$got" = "$expected" ] || fail "check [$bytes] in $zone: [$got], expected [$expected]"
}

check XXX-5:30 'Zone\r\n-5.5 \r\n' ""
check XXX-5:30 'Zone\r\n-5.50\r\n' ""
check XXX-5:30 'Zone\r\n-5 \r\n' "$(notice -5 -5.5)"
check XXX-2 'Zone\r\n-1 \r\n' "$(notice -1 -2)"
check XXX-1 'Zone\r\n-1 \r\n' ""
check XXX+3:30 'Zone\r\n 3.5 \r\n' ""
check XXX+2:30 'Zone\r\n 3.5 \r\n' "$(notice 3.5 2.5)"
check XXX+5 'Zone\r\n+5\r\n' ""
check XXX+5 'Zone\r\n 5e0\r\n' ""
check XXX+5 'Zone\r\n 50D-1\r\n' ""
check XXX+4 'Zone\r\n 5,rest\r\n' "$(notice 5 4)"
check XXX+4 '  Zone , 5\r\n' "$(notice 5 4)"
check XXX+4 'Zone\n5\n' "$(notice 5 4)"
check XXX+4 'Zone\r5' "$(notice 5 4)"
check XXX+4 '"Zone, summer"\r\n 5 \r\n' "$(notice 5 4)"
check XXX+4 '"Zone\r\nsummer" , 5 \r\n' "$(notice 5 4)"
check XXX+4 '"Zone"5\r\n' "$(notice 5 4)"
check XXX+4 '\r\n 5 \r\n' "$(notice 5 4)"
# Files the program stops on, or reads another number from than it seems: no line.
check XXX+4 '' ""
check XXX+4 'Zone\r\n' ""
check XXX+4 'Zone\r\n\r\n' ""
check XXX+4 'Zone\r\nfive\r\n' ""
check XXX+4 'Zone, summer\r\n 5 \r\n' ""
check XXX+4 '"Zone\r\n 5 \r\n' ""
check XXX+4 'Zone\r\n\x1a 5 \r\n' ""
check XXX+4 'Zone\r\n 5\x00\r\n' ""
check XXX+4 'Zone\r\n5.5.5\r\n' ""
check XXX+4 'Zone\r\n-\r\n' ""
check XXX+4 '\xff\xfe\r\n 5 \r\n' "$(notice 5 4)"
check XXX+4 'Zone\r\n 1e999\r\n' "$(notice 1e999 4)"

got=$(TZ=XXX+4 "$tool" check "$work/missing.cfg" 2>&1) || fail "missing file: status $?"
[ -z "$got" ] || fail "missing file: [$got]"
mkdir "$work/dir.cfg"
got=$(TZ=XXX+4 "$tool" check "$work/dir.cfg" 2>&1) || fail "directory: status $?"
[ -z "$got" ] || fail "directory: [$got]"
"$tool" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no command: status not 2"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
