#include "ega/SystemClock.h"

#include <ctime>

namespace velorin {

LocalTime systemLocalTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    LocalTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    // A leap second (tm_sec 60) is shown as the last instant of its minute.
    time.second =
        local.tm_sec >= 60 ? 59.99 : local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    return time;
}

}  // namespace velorin
