/*
 * Finds input files whatever the ASCII case of their names, recognizes a path that would reach one
 * of them, and turns text items into finite numbers. An error while listing a folder ends the
 * search quietly, while an ambiguous name or a bad number is thrown as a FatalError, worded so
 * that the report can use it.
 */
#include "commands/InputFiles.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "text/FatalError.h"
#include "text/NumberFormat.h"

namespace velorin {

namespace {

constexpr std::size_t kMaxQuotedItem = 40;
constexpr int kMaxLinkHops = 40;  // as the kernel follows them

}  // namespace

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Bytes outside A to Z, UTF-8 ones included, must match exactly, whatever the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string quotedItem(std::string_view text) {
    // The limit counts bytes. With 39 ASCII letters before a two-byte "ü" and more text after it,
    // the byte at index 40 continues the "ü", so the cut moves back to 39. A text of exactly 40
    // bytes is shown whole.
    std::size_t length = std::min(text.size(), kMaxQuotedItem);
    // Not inside a UTF-8 sequence: the cut would look like a broken byte of the file.
    while (length > 0 && length < text.size() &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::string shown(text.substr(0, length));
    if (length < text.size()) shown += "...";
    return "\"" + shown + "\"";
}

std::vector<std::string> inputFileSpellings(const std::filesystem::path& directory,
                                            std::string_view name) {
    std::error_code ec;
    if (std::filesystem::exists(directory / name, ec)) return {std::string(name)};
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (equalIgnoringAsciiCase(entry, name)) matches.push_back(entry);
    }
    // A folder is listed in no fixed order; sorting keeps the message the same from run to run.
    std::sort(matches.begin(), matches.end());
    return matches;
}

std::string findInputFile(const std::filesystem::path& directory, std::string_view name) {
    const std::vector<std::string> matches = inputFileSpellings(directory, name);
    if (matches.size() == 1) return matches.front();
    if (matches.empty()) return std::string(name);
    std::string spellings;
    for (const std::string& match : matches) {
        spellings += (spellings.empty() ? "" : ", ") + match;
    }
    throw FatalError(fatal::kFileNotFound, std::string(name), 0,
                     "mehrere Schreibweisen: " + spellings)
        .explained("only under several other spellings: " + spellings,
                   "rename the one to keep to " + std::string(name));
}

bool isInputFile(const std::filesystem::path& directory, const std::filesystem::path& file) {
    auto isInputName = [](std::string_view name) {
        return std::any_of(std::begin(kInputFiles), std::end(kInputFiles),
                           [&](const char* input) { return equalIgnoringAsciiCase(name, input); });
    };
    // A relative file is taken from the program's directory, not from the current one.
    std::filesystem::path path = file.is_absolute() ? file : directory / file;
    std::error_code ec;
    // The name itself and, for a link, every name on its way: a link to an input that is
    // missing now would create it.
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        std::filesystem::path folder = path.parent_path();
        if (folder.empty()) folder = ".";
        std::error_code sameError;
        if (isInputName(path.filename().string()) &&
            std::filesystem::equivalent(folder, directory, sameError)) {
            return true;
        }
        if (!std::filesystem::is_symlink(path, ec)) break;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    // The walk has moved path, so it is set again. This pass compares the files themselves and
    // finds an input reached under an unrelated name, such as a hard link.
    path = file.is_absolute() ? file : directory / file;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code sameError;
        if (isInputName(it->path().filename().string()) &&
            std::filesystem::equivalent(path, it->path(), sameError)) {
            return true;
        }
    }
    return false;
}

double numberOf(const Item& item, const std::string& fileName, const ItemName& what) {
    const std::optional<double> value = parseNumber(item.text);
    if (!value || !std::isfinite(*value)) {
        const std::string quoted = quotedItem(item.text);
        // Without an English name the account stays empty; composeReport then falls back on
        // defaultHappened and shows the German detail in its parentheses.
        throw FatalError(fatal::kNotANumber, fileName, item.line, what.german + ": " + quoted)
            .explained(what.english.empty() ? ""
                                            : what.english + ", " + quoted + ", is not a number");
    }
    return *value;
}

double readNumberItem(ScreenServices& screen, const ItemName& what) {
    return numberOf(screen.readItem(ItemKind::Number), screen.fileName(), what);
}

}  // namespace velorin
