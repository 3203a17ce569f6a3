#pragma once
// What the pages that list timed events (the transit page, the moons' page) share: their time,
// zone and altitude fields, the line on how to give a site, and showing their pages one by one
// on the 25-row grid, each closed with Enter.

#include <string>
#include <vector>

#include "program/Program.h"

namespace velorin {

// "MM-DD-YYYY HH:MM": the UT instant (POSIX seconds) to the nearest minute.
std::string minuteText(double posix);
// Local time minus UT, "UT+01:00"; utOffsetHours is UT minus local time.
std::string localZoneText(double utOffsetHours);
// Degrees to a tenth with the degree sign; -0.0 shows as 0.0.
std::string altitudeText(double degrees);
// The line on how to give a site when none is known: the host's, or --site's.
std::string siteHintOf(const Program& program);

// Clears the shown page, shows each of `pages` (lines of CP437 text) on the 25-row grid with
// the pause line, then clears it again and goes back to the 43-row grid.
void showListPages(Program& program, const std::vector<std::vector<std::string>>& pages);

}  // namespace velorin
