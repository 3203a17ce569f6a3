#!/usr/bin/env bash
# cmake --install into a temporary prefix (with a space in it), then the installed velorin run
# headless from another directory with HOME in a temporary directory: it makes and seeds its
# folder (the shipped files, a settings file with the zone's offset), runs there, keeps what is
# already there, brings a track left as shipped up to date, honours XDG_DATA_HOME, and gives the
# installed program's advice when the shipped data is gone. Also the desktop entry, the icons
# and the manual page.
#   usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -u
cmake=$1
build=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix="$work/pre fix"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { echo "FAIL: cmake --install: $(cat "$work/install.log")"; exit 1; }

for file in bin/velorin libexec/velorin/velorin; do
    [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
done
for data in "$source"/data/*; do
    cmp -s "$data" "$prefix/share/velorin/${data##*/}" || fail "data/${data##*/} is not installed"
done

desktop="$prefix/share/applications/velorin.desktop"
grep -qx "Exec=\"$prefix/bin/velorin\"" "$desktop" || fail "desktop entry: $(grep Exec "$desktop")"
grep -qx 'Categories=Science;Astronomy;Education;' "$desktop" || fail "desktop entry categories"
grep -qx 'Icon=velorin' "$desktop" || fail "desktop entry icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
for size in 48 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/velorin.png"
    # The PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
    header=$(od -An -tx1 -N24 "$icon" 2>/dev/null | tr -d ' \n')
    want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
    [ "$header" = "$want" ] || fail "icon ${size}x${size}: header $header"
done
manual="$prefix/share/man/man1/velorin.1"
if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$manual" 2>&1)
    [ -z "$warnings" ] || fail "velorin.1: $warnings"
fi
# Every option of --help is in the manual, the subcommands' too.
program="$prefix/libexec/velorin/velorin"
for option in $({ "$program" --help; "$program" transits --help; "$program" moons --help;
    "$program" tonight --help; "$program" track --help; } | grep -o -- '--[a-z][a-z-]*' |
    sort -u); do
    grep -q -- "${option//-/\\\\-}" "$manual" || fail "velorin.1 does not describe $option"
done

# A first run: the folder is made and seeded, the program runs in it with the zone's offset.
mkdir "$work/elsewhere" "$work/home"
run() {  # run HOME [ENV...] -- ARGS...: the installed command from elsewhere; status in $status
    local home=$1
    shift
    local env=()
    while [ "$1" != -- ]; do env+=("$1"); shift; done
    shift
    (cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$home" TZ=XXX-2 "${env[@]}" \
        "$prefix/bin/velorin" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt")
    status=$?
}
folder="$work/home/.local/share/velorin"
run "$work/home" -- --headless --keys '\r' --clock '1994-07-16 20:00:00' --text "$work/screen.txt"
[ "$status" -eq 0 ] || fail "first run: status $status; $(cat "$work/stderr.txt")"
grep -q "VELORIN keeps its files in $folder" "$work/stderr.txt" ||
    fail "first run does not say where the files are: $(cat "$work/stderr.txt")"
for data in "$source"/data/*; do
    [ "${data##*/}" = velorin5.cfg ] && continue
    cmp -s "$data" "$folder/${data##*/}" || fail "${data##*/} is not seeded"
done
label=$(head -n 1 "$source/data/velorin5.cfg" | tr -d '\r')
[ "$(cat "$folder/velorin5.cfg")" = "$(printf '%s\r\n-2 \r' "$label")" ] ||
    fail "seeded settings: $(od -c "$folder/velorin5.cfg" | head -3)"
grep -q 'Univ\. Time : *18: 0: 0' "$work/screen.txt" ||
    fail "the view does not show UT 18:00 for local 20:00 at offset -2: $(cat "$work/screen.txt")"
[ -z "$(ls "$work/elsewhere")" ] || fail "files written in the current directory: $(ls "$work/elsewhere")"

# Later runs keep the user's files; a relative output name lands in the folder.
printf 'Mine\r\n 5 \r\n' >"$folder/velorin5.cfg"
echo "my data" >"$folder/VELORIN5.DAT"
run "$work/home" TZ=XXX+5 -- --headless --keys '' --text screen.txt
[ "$status" -eq 0 ] || fail "second run: status $status; $(cat "$work/stderr.txt")"
[ "$(cat "$folder/velorin5.cfg")" = "$(printf 'Mine\r\n 5 \r')" ] || fail "settings replaced"
[ "$(cat "$folder/VELORIN5.DAT")" = "my data" ] || fail "data file replaced"
[ -f "$folder/screen.txt" ] || fail "--text screen.txt was not written in the folder"
[ ! -s "$work/stderr.txt" ] || fail "second run said: $(cat "$work/stderr.txt")"

run "$work/home" XDG_DATA_HOME="$work/xdg" -- --version
[ "$status" -eq 0 ] && [ "$(cat "$work/stdout.txt")" = "VELORIN 5.0" ] ||
    fail "--version: status $status, stdout $(cat "$work/stdout.txt")"
[ -f "$work/xdg/velorin/VELORIN5.DAT" ] || fail "XDG_DATA_HOME is not used"
run "$work/home2" XDG_DATA_HOME=relative -- --version
[ -f "$work/home2/.local/share/velorin/VELORIN5.DAT" ] || fail "a relative XDG_DATA_HOME is used"

# A new shipped track replaces a copy left as shipped; an edited copy is kept, and said so once.
shippedTracks="$prefix/share/velorin/tracks.csv"
echo "GRS,2026-12-01,60,newer" >>"$shippedTracks"
run "$work/home" TZ=XXX+5 -- --version
cmp -s "$shippedTracks" "$folder/tracks.csv" ||
    fail "the unedited tracks.csv is not brought up to date"
grep -q "tracks.csv had no edits of yours and is now the newly shipped one" "$work/stderr.txt" ||
    fail "the update is not said: $(cat "$work/stderr.txt")"
echo "GRS,2026-12-02,61,mine" >>"$folder/tracks.csv"
echo "GRS,2026-12-03,62,newest" >>"$shippedTracks"
for start in first second; do
    run "$work/home" TZ=XXX+5 -- --version
    [ "$(tail -n 1 "$folder/tracks.csv")" = "GRS,2026-12-02,61,mine" ] ||
        fail "the edited tracks.csv is replaced"
    said="a new tracks.csv is shipped, $shippedTracks; yours, $folder/tracks.csv, has edits"
    told=$(grep -c "$said" "$work/stderr.txt")
    [ "$told" -eq "$([ $start = first ] && echo 1 || echo 0)" ] ||
        fail "the $start start says $told times that a new track is shipped: $(cat "$work/stderr.txt")"
done

# Started through a symbolic link, as from another bin folder.
mkdir "$work/bin"
ln -s "$prefix/bin/velorin" "$work/bin/velorin"
(cd "$work/elsewhere" && HOME="$work/home3" "$work/bin/velorin" --version >"$work/stdout.txt" 2>&1)
[ "$(tail -n 1 "$work/stdout.txt")" = "VELORIN 5.0" ] || fail "through a link: $(cat "$work/stdout.txt")"

# The window module is found beside the installed program: without a display it is the module
# that refuses (the loader would say that it cannot load it).
run "$work/home" DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= --
[ "$status" -eq 1 ] && grep -q "velorin: no display to show the window on" "$work/stderr.txt" ||
    fail "the window without a display: status $status; $(cat "$work/stderr.txt")"

# Without the shipped data file, the launcher and the program say what applies.
rm "$prefix/share/velorin/VELORIN5.DAT"
run "$work/home4" -- --headless --keys '\r'
[ "$status" -eq 1 ] || fail "without data: status $status"
grep -qF "velorin: $prefix/share/velorin/VELORIN5.DAT is missing" "$work/stderr.txt" ||
    fail "without data, the launcher: $(cat "$work/stderr.txt")"
grep -qF "velorin: VELORIN5.DAT not found in $work/home4/.local/share/velorin (Datei nicht gefunden); the shipped one, $prefix/share/velorin/VELORIN5.DAT, is missing as well: install VELORIN again" \
    "$work/stderr.txt" || fail "without data, the program: $(cat "$work/stderr.txt")"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
