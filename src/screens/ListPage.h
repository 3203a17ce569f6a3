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

// How many pages `items` fill at `perPage` a page: at least one.
std::size_t pageCountOf(std::size_t items, std::size_t perPage);

// The lines that open page `page` (from 0) of `pageCount` of a list of the 24 hours from `from_s`:
// `title` (indented as given) between blank lines, and the span, with the page's number when
// there are several.
std::vector<std::string> listPageOpening(const std::string& title, double from_s, std::size_t page,
                                         std::size_t pageCount);

// Clears the shown page, shows each of `pages` (lines of CP437 text) on the 25-row grid with
// the pause line, then clears it again and goes back to the 43-row grid.
void showListPages(Program& program, const std::vector<std::vector<std::string>>& pages);

}  // namespace velorin
