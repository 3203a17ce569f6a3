/*
 * Turns instants, offsets and angles into text fields and shows finished pages on the screen. A
 * caller gets its page count from pageCountOf, starts each page with listPageOpening, adds its own
 * rows and hands the whole set to showListPages. Only that last step touches the screen, and it
 * holds each page with a line entry whose text is dropped.
 */
#include "screens/ListPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/Cp437.h"
#include "time/Instant.h"

namespace velorin {

namespace {

constexpr const char* kPause = "Press <Enter>.";
constexpr char kDegree[] = {kDegreeSignCp437, 0};

}  // namespace

std::string minuteText(double posix) {
    // Rounding comes before the split into fields so that a carry reaches the hour and the date:
    // 23:59:40 becomes 00:00 of the next day.
    const UtcFields f = utcFieldsFromPosixSeconds(std::round(posix / 60) * 60);
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%04lld %02d:%02d", f.month, f.day,
                  static_cast<long long>(f.year), f.hour, f.minute);
    return text;
}

std::string localZoneText(double utOffsetHours) {
    // The sign flips because the offset is UT minus local time: 5.5 gives -330 minutes, shown as
    // UT-05:30. Sign and magnitude are kept apart so that -30 minutes still shows its minus.
    const long long minutes = std::llround(-utOffsetHours * 60);
    const long long magnitude = std::min<long long>(std::llabs(minutes), 999 * 60);
    char text[48];  // room for any long long, which is all GCC can tell of the fields
    std::snprintf(text, sizeof text, "UT%c%02lld:%02lld", minutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

std::string altitudeText(double degrees) {
    char text[24];
    const double rounded = std::round(degrees * 10) / 10;
    // Rounding -0.04 gives -0.0, which compares equal to 0 and is replaced by a plain 0.0.
    std::snprintf(text, sizeof text, "%.1f%s", rounded == 0 ? 0.0 : rounded, kDegree);
    return text;
}

std::string siteHintOf(const Program& program) {
    return program.siteHint.value_or(
        " Start VELORIN with --site LAT,LON for Jupiter's altitude at your site.");
}

std::size_t pageCountOf(std::size_t items, std::size_t perPage) {
    // Rounds up: 15 items at 14 a page give 28 / 14 = 2. No items give 0, raised to 1; perPage
    // must not be 0.
    return std::max<std::size_t>(1, (items + perPage - 1) / perPage);
}

std::vector<std::string> listPageOpening(const std::string& title, double from_s, std::size_t page,
                                         std::size_t pageCount) {
    std::string span = " The next 24 hours from " + minuteText(from_s) + " UT, the time on display";
    if (pageCount > 1) {
        span += " (" + std::to_string(page + 1) + " of " + std::to_string(pageCount) + ")";
    }
    return {"", title, "", span + "."};
}

void showListPages(Program& program, const std::vector<std::vector<std::string>>& pages) {
    ScreenServices& screen = program.screen;
    const int front = static_cast<int>(program.state.frontPage);
    screen.setGraphicsMode(front, front);
    screen.clearScreen();
    screen.setTextRows(25);
    for (const std::vector<std::string>& page : pages) {
        screen.clearScreen();
        for (const std::string& line : page) screen.printText(line);
        screen.readText(kPause);
    }
    screen.clearScreen();
    screen.setTextRows(43);
}

}  // namespace velorin
