#include "pictures/Captures.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace velorin {

namespace {

constexpr std::string_view kPrefix = "velorin-";
constexpr std::string_view kSuffix = ".png";
constexpr int kMaxTries = 1000;  // files that appear while we look; far beyond any real race
constexpr long long kHighestNumber = 99'999'999;  // higher numbers are not taken as ours
// The hidden temporary file's ".NAME.PID.XXXXXX" where the file system has no unnamed files.
constexpr std::string_view kTemporaryName = "velorin-capture";

// The number of a capture's file name, or 0 for any other name.
long long captureNumber(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.size() < 4 ||
        number > kHighestNumber)
        return 0;
    return number;
}

std::string captureName(long long number) {
    char name[40];
    std::snprintf(name, sizeof name, "velorin-%04lld.png", number);
    return name;
}

}  // namespace

std::filesystem::path saveCapture(const std::filesystem::path& folder, const Page& page,
                                  const Palette& palette, PictureShape shape) {
    std::error_code error;
    // The folder is written into through a link only when nobody else can have put it there.
    if (std::filesystem::is_symlink(folder, error) && !isOwnLink(folder))
        throw outputFileError(folder, {FileFault::Kind::UnsafeLink});
    std::filesystem::create_directories(folder, error);
    if (error) throw OutputFileError(folder.string() + ": " + error.message());
    long long highest = 0;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const long long number = captureNumber(entry->path().filename().string());
        if (number > highest) highest = number;
    }
    if (error) throw OutputFileError(folder.string() + ": " + error.message());
    // Written whole before it gets its name, so a picture under a number is never a part of one.
    PendingFile file;
    FileFault fault = file.openNew(folder, kTemporaryName);
    if (!fault)
        fault = file.write(pagePng(folder / captureName(highest + 1), page, palette, shape));
    for (int attempt = 1; !fault && attempt <= kMaxTries; ++attempt) {
        const std::string name = captureName(highest + attempt);
        fault = file.commitAsNew(name);
        if (!fault) return folder / name;
        if (fault.kind == FileFault::Kind::Exists) fault = {};
    }
    if (fault) throw outputFileError(folder, fault);
    throw OutputFileError(folder.string() + ": no free picture number");
}

}  // namespace velorin
