/*
 * Checks zone names and the TZ variable against the zone files on disk, and switches the zone of
 * the whole process for the life of an object. Both checks go through isZoneFile, which reads the
 * first bytes, so a file that merely exists does not pass. LocalZoneScope checks nothing itself;
 * callers need isTimeZoneName first.
 */
#include "time/TimeZone.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace velorin {

namespace {

std::filesystem::path zoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

// A regular file that starts as every compiled zone does.
bool isZoneFile(const std::filesystem::path& file) {
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no zone file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, sizeof magic) && std::string_view(magic, 4) == "TZif";
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The start of a POSIX zone rule: a name of three or more letters (or one in <...>) and an
// offset that opens with a digit or a sign.
bool isPosixZoneRule(std::string_view rule) {
    std::size_t end = 0;
    if (rule.starts_with("<")) {
        end = rule.find('>');
        // At least three characters must stand between the brackets. In "<+0330>-3:30" the closing
        // one is at 6, so the offset is looked for from 7.
        if (end == std::string_view::npos || end < 4) return false;
        ++end;
    } else {
        while (end < rule.size() && isLetter(rule[end])) ++end;
        if (end < 3) return false;
    }
    if (end < rule.size() && (rule[end] == '+' || rule[end] == '-')) ++end;
    return end < rule.size() && isDigit(rule[end]);
}

}  // namespace

bool isTimeZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // The loop also runs when start equals the size, so "Europe/" yields an empty last part and is
    // refused.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part.front() == '.') return false;
        for (const char c : part) {
            if (!isLetter(c) && !isDigit(c) && c != '_' && c != '-' && c != '+') return false;
        }
        start = slash + 1;
    }
    return isZoneFile(zoneFolder() / std::string(name));
}

std::optional<std::string> unusableTzVariable() {
    const char* value = std::getenv("TZ");
    if (value == nullptr || *value == 0) return std::nullopt;
    std::string_view tz = value;
    // A leading colon asks for a file, so the text after it is not tried as a POSIX rule.
    const bool fileOnly = tz.starts_with(":");
    if (fileOnly) tz.remove_prefix(1);
    const std::filesystem::path file(tz);
    const bool usable =
        !tz.empty() && (isZoneFile(file.is_absolute() ? file : zoneFolder() / file) ||
                        (!fileOnly && isPosixZoneRule(tz)));
    if (usable) return std::nullopt;
    return std::string(value);
}

LocalZoneScope::LocalZoneScope(std::string_view zoneName) {
    // The value is copied because setenv may invalidate the pointer from getenv.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", (":" + std::string(zoneName)).c_str(), 1);
    ::tzset();
}

// Unset and empty TZ mean different zones, so an unset one is removed again, not set to "".
LocalZoneScope::~LocalZoneScope() {
    if (old_) {
        ::setenv("TZ", old_->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace velorin
