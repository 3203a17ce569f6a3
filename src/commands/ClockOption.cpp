/*
 * Turns typed text into the local time a clock is to show. parseTimeText settles the grammar, and
 * its result takes one of three paths: the present moment, an instant with a zone, or a plain
 * civil time copied field by field. The first two are read on localAt when the caller gives one,
 * otherwise on the computer's clock.
 */
#include "commands/ClockOption.h"

#include <chrono>

#include "ega/SystemClock.h"
#include "time/TimeText.h"

namespace velorin {

namespace {

std::optional<LocalTime> computerClockAt(double posix_s) {
    const std::optional<CivilTime> civil = localCivilTimeAt(posix_s);
    if (!civil) return std::nullopt;
    return LocalTime{static_cast<int>(civil->year), civil->month,  civil->day,
                     civil->hour,                   civil->minute, civil->second};
}

double posixSecondsNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

}  // namespace

std::optional<LocalTime> parseClockOption(std::string_view text, std::string* whyNot,
                                          LocalClockAt localAt) {
    const TimeTextParse parse = parseTimeText(text);
    // Failures leave through here, so whyNot is written only on failure and keeps its old content
    // on success.
    const auto refuse = [whyNot](std::string why) -> std::optional<LocalTime> {
        if (whyNot) *whyNot = std::move(why);
        return std::nullopt;
    };
    if (!parse.time)
        return refuse(parse.shapeIsWrong ? std::string("expected ") + kTimeForms : parse.whyNot);
    const TypedTime& typed = *parse.time;
    if (typed.now) {
        if (!localAt) return systemLocalTime();
        if (std::optional<LocalTime> now = localAt(posixSecondsNow())) return now;
        return refuse("this clock cannot show the present time");
    }
    if (typed.zoneOffset_min) {
        const std::optional<LocalTime> local =
            (localAt ? localAt : computerClockAt)(instantOf(typed, 0));
        if (!local) return refuse("this computer cannot show that instant in its time zone");
        return local;
    }
    // Without a zone the fields pass straight through: no clock is consulted, so the result does
    // not depend on the computer's time zone.
    const CivilTime& civil = typed.civil;
    return LocalTime{static_cast<int>(civil.year), civil.month,  civil.day,
                     civil.hour,                   civil.minute, civil.second};
}

}  // namespace velorin
