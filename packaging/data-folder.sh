# The user's VELORIN folder, ${XDG_DATA_HOME:-$HOME/.local/share}/velorin, made and seeded with
# what is missing there: the shipped files are copied (VELORIN5.DAT, tracks.csv, ...), and a new
# velorin5.cfg gets the shipped label and this computer's offset from UT. Files already there are
# never touched. Sourced (bash) by ./run and by the installed velorin command.

# velorin_prepare_data_folder NAME SHIPPED UT_OFFSET
#   NAME       how the caller names itself in messages ("run", "velorin")
#   SHIPPED    the folder of the shipped files
#   UT_OFFSET  the ut-offset tool
# Sets velorin_data_folder, and velorin_data_folder_new to 1 when it had to be made (else 0).
# Returns 1, with a message, when there is no folder to work in.
velorin_prepare_data_folder() {
    local name=$1 shipped=$2 ut_offset=$3 base file target label
    base=${XDG_DATA_HOME:-}
    # A relative XDG_DATA_HOME is invalid and is ignored, as the XDG base directory rules say.
    [[ $base == /* ]] || base=""
    if [ -z "$base" ]; then
        if [ -z "${HOME:-}" ]; then
            echo "$name: neither XDG_DATA_HOME nor HOME is set, so there is no folder for" \
                "VELORIN's files" >&2
            return 1
        fi
        base=$HOME/.local/share
    fi
    velorin_data_folder=$base/velorin
    velorin_data_folder_new=0
    [ -d "$velorin_data_folder" ] || velorin_data_folder_new=1
    if ! mkdir -p -- "$velorin_data_folder"; then
        echo "$name: cannot make the folder $velorin_data_folder for VELORIN's files" >&2
        return 1
    fi

    for file in "$shipped"/*; do
        [ -f "$file" ] || continue
        target=$velorin_data_folder/${file##*/}
        [ "${file##*/}" != velorin5.cfg ] && [ ! -e "$target" ] || continue
        cp -- "$file" "$target" || echo "$name: could not copy $file to $velorin_data_folder" >&2
    done
    if [ ! -e "$velorin_data_folder/VELORIN5.DAT" ]; then
        echo "$name: $shipped/VELORIN5.DAT is missing; VELORIN will stop without a data file" >&2
    fi
    if [ ! -e "$velorin_data_folder/velorin5.cfg" ]; then
        # The label of the shipped settings (its first item: up to a comma or the line end), and
        # the hours to add to local time to get UT, exactly (-5.5 in India).
        label=""
        if [ -e "$shipped/velorin5.cfg" ]; then
            label=$(head -n 1 "$shipped/velorin5.cfg" | tr -d '\r' | cut -d, -f1 | sed 's/^ *//')
        fi
        [ -n "$label" ] || label="VELORIN settings"
        printf '%s\r\n%s \r\n' "$label" "$("$ut_offset" host)" >"$velorin_data_folder/velorin5.cfg" ||
            echo "$name: could not write $velorin_data_folder/velorin5.cfg" >&2
    fi
    # One line when daylight saving has moved the clock away from the saved offset; on standard
    # error, so that the output of a subcommand stays clean.
    "$ut_offset" check "$velorin_data_folder/velorin5.cfg" >&2 || true
    return 0
}
