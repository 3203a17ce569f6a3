#pragma once
// What the settings file and the data file have in common: both are found in the program's
// directory under a DOS-style name, and both hold numeric items that must be numbers. A name is
// looked up exactly first; on a case-sensitive host a single other spelling of it (such as
// "velorin5.dat") is taken as well, since DOS names carry no case.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ega/ScreenServices.h"

namespace velorin {

inline constexpr const char* kSettingsFile = "velorin5.cfg";
inline constexpr const char* kDataFile = "VELORIN5.DAT";
inline constexpr const char* kTracksFile = "tracks.csv";
// Every file the program reads from its directory, which nothing the program writes may replace.
inline constexpr const char* kInputFiles[] = {kSettingsFile, kDataFile, kTracksFile};

namespace fatal {
inline constexpr const char* kNotANumber = "Keine gültige Zahl";
inline constexpr const char* kNegativeSize = "Negative Größe";
}  // namespace fatal

// Whether two names are equal when ASCII letters are compared without their case.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// The names under which `name` exists in `directory`: `name` alone when it exists, else every
// entry whose name equals it ignoring ASCII case, sorted.
std::vector<std::string> inputFileSpellings(const std::filesystem::path& directory,
                                            std::string_view name);

// The name under which `name` exists in `directory`: `name` itself when it exists, else the one
// entry whose name equals it ignoring ASCII case, else `name` unchanged (opening it then fails
// with "Datei nicht gefunden"). Several other spellings and no exact one: fatal
// "Datei nicht gefunden", naming them.
std::string findInputFile(const std::filesystem::path& directory, std::string_view name);

// Whether `file` names one of kInputFiles in `directory`: the same file (also through another
// link), or, ignoring ASCII case, the same name in the same folder, also as what a link at
// `file` points to (when that file does not exist).
bool isInputFile(const std::filesystem::path& directory, const std::filesystem::path& file);

// An item's text as fatal messages show it: in double quotes, long ones shortened.
std::string quotedItem(std::string_view text);

// What a numeric item stands for, as the screen's German line names it ("Merkmal 1, Länge") and,
// for the report on standard error, in English ("the longitude of feature 1"; may be empty).
struct ItemName {
    ItemName(const char* german) : german(german) {}
    ItemName(std::string german) : german(std::move(german)) {}
    ItemName(std::string german, std::string english)
        : german(std::move(german)), english(std::move(english)) {}
    std::string german;
    std::string english;
};

// The value of numeric item `item` of file `fileName`. An item that is not a finite number (also
// an empty one) is fatal "Keine gültige Zahl", naming the file, the item's line, `what` and the
// item.
double numberOf(const Item& item, const std::string& fileName, const ItemName& what);

// Reads a numeric item of the open file and takes its value as numberOf does.
double readNumberItem(ScreenServices& screen, const ItemName& what);

}  // namespace velorin
