#pragma once
// The option values the lists of transits, moons and the night read alike: a start time, a
// number of days, a site, a format, an altitude limit and a time zone. Each throws UsageError
// with the option and its value in the message.

#include <optional>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "observing/Site.h"
#include "observing/Transits.h"
#include "text/UsageError.h"
#include "time/PreciseMeridian.h"
#include "time/TimeZone.h"

namespace velorin {

// The lists cover the precise ephemeris's span.
inline constexpr int kListFirstYear = kPreciseFirstYear;
inline constexpr int kListEndYear = kPreciseEndYear;  // a list ends before the year begins
inline constexpr int kListMostDays = 3660;

// --from TIME (time/TimeText.h; UT unless it names a zone): UTC POSIX seconds.
double readFromOption(std::string_view text, double now_s);

// --days N: a whole number of days, 1 to kListMostDays.
int readDaysOption(std::string_view text);

// --min-altitude, --max-sun-altitude: degrees, -90 to 90.
double readAltitudeOption(std::string_view option, std::string_view text);

// --tz AREA/CITY: a zone of the time zone database.
std::string readZoneOption(std::string_view text);

// --site LAT,LON[,HEIGHT_M].
Site readSiteOption(std::string_view text);

enum class ListFormat { Text, Csv, Ics };

// What `velorin transits` and `velorin moons` are both asked.
struct ListRequest {
    bool help = false;
    std::optional<double> from_s;  // nothing: now
    int days = 7;
    std::optional<Site> site;
    ListFormat format = ListFormat::Text;
    ObservingLimits limits;
    std::string zone;  // of --tz; empty: the computer's
};

// The value of `name` into `request` when it is one of the options above (--help, --from,
// --days, --site, --format, --min-altitude, --max-sun-altitude, --tz); false for another.
bool readListOption(std::string_view name, std::string_view value, double now_s,
                    ListRequest& request);

// The refusal of altitude limits without a site, once the whole line is read.
void checkListRequest(const CommandLine& line, const ListRequest& request);

// Why local times cannot be given without --tz: TZ names no zone (the C library would take it
// as UT without a word); nothing when they can.
std::optional<UsageError> unusableTzRefusal();

// The zone of a list's local times: --tz's `zone`, set in `scope` for as long as it lives, or the
// computer's. With no --tz and a TZ that names no zone, the refusal, unless the list holds UT
// alone (`utOnly`: an iCalendar list).
std::optional<UsageError> useListZone(const std::string& zone, bool utOnly,
                                      std::optional<LocalZoneScope>& scope);

// The refusal of a list that ends at `to_s` (UTC POSIX seconds), past the years the lists cover;
// nothing when it ends in time.
std::optional<UsageError> listEndRefusal(double to_s);

// The span a request lists, in UTC POSIX seconds.
struct ListSpan {
    double from_s = 0;
    double to_s = 0;
};

// The span of `request` (from `now_s` without --from), with the zone of its local times set in
// `scope` (useListZone); the refusal when the zone or the end cannot be used.
std::optional<UsageError> openList(const ListRequest& request, double now_s,
                                   std::optional<LocalZoneScope>& scope, ListSpan& span);

}  // namespace velorin
