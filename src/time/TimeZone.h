#pragma once
// Time zones of the time zone database (tzdata), as the C library's local time uses them through
// the TZ variable. The C library takes a TZ that names no zone it knows ("Europe/Berln") as UT
// without a word, so names are checked here before they are used.

#include <optional>
#include <string>
#include <string_view>

namespace velorin {

// True when `name` ("Europe/Berlin", "UTC") is a zone of the database: a zone file below TZDIR
// (default /usr/share/zoneinfo). Relative names only; no "." or ".." parts.
bool isTimeZoneName(std::string_view name);

// The value of TZ when it names no zone the C library can use (neither a zone file nor a POSIX
// zone rule such as "EST5EDT" or "<+0330>-3:30"); nothing when TZ is unset, empty (UT) or usable.
std::optional<std::string> unusableTzVariable();

// Sets the zone of the C library's local time for the object's life, then restores TZ.
class LocalZoneScope {
public:
    explicit LocalZoneScope(std::string_view zoneName);
    ~LocalZoneScope();
    LocalZoneScope(const LocalZoneScope&) = delete;
    LocalZoneScope& operator=(const LocalZoneScope&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace velorin
