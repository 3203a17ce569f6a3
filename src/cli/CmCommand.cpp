#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/Subcommands.h"
#include "cli/UtcText.h"
#include "time/PreciseMeridian.h"

namespace velorin {

namespace {

constexpr const char* kUsage = "give one UT time, as in velorin cm '2026-03-01 21:30'";

// Degrees to the thousandth, 360 rounding round to 0.
std::string thousandths(double deg) {
    double rounded = std::round(deg * 1000) / 1000;
    if (rounded >= 360) rounded -= 360;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", rounded);
    return text;
}

// The argument as the message shows it: quoted, on one line, not endless.
std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text.substr(0, 40)) out += (c >= ' ' && c <= '~') ? c : '?';
    return out + (text.size() > 40 ? "...\"" : "\"");
}

}  // namespace

int runCmCommand(const std::vector<std::string_view>& args) {
    if (args.size() != 1) {
        std::cerr << "velorin cm: " << kUsage << "\n";
        return 2;
    }
    const std::string quoted = shown(args[0]);
    const UtcText time = parseUtcText(args[0]);
    if (time.shapeIsWrong || !time.hasTime) {
        std::cerr << "velorin cm: " << quoted
                  << " is not a UT time; give it as YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS\n";
        return 2;
    }
    if (!time.posixSeconds) {
        std::cerr << "velorin cm: " << quoted << " does not exist: " << time.whyNot << "\n";
        return 2;
    }
    if (!withinPreciseSpan(*time.posixSeconds)) {
        std::cerr << "velorin cm: " << quoted << " lies outside the years " << kPreciseFirstYear
                  << " to " << kPreciseEndYear - 1 << ", which the ephemeris covers\n";
        return 2;
    }
    const CentralMeridians cm = preciseCentralMeridians(*time.posixSeconds);
    std::cout << "System I: " << thousandths(cm.systemI_deg) << "\n"
              << "System II: " << thousandths(cm.systemII_deg) << "\n"
              << "System III: " << thousandths(cm.systemIII_deg) << "\n";
    return 0;
}

}  // namespace velorin
