#include "commands/ClockOption.h"

#include "ega/SystemClock.h"
#include "time/TimeText.h"

namespace velorin {

std::optional<LocalTime> parseClockOption(std::string_view text, std::string* whyNot) {
    const TimeTextParse parse = parseTimeText(text);
    const auto refuse = [whyNot](std::string why) -> std::optional<LocalTime> {
        if (whyNot) *whyNot = std::move(why);
        return std::nullopt;
    };
    if (!parse.time)
        return refuse(parse.shapeIsWrong ? std::string("expected ") + kTimeForms : parse.whyNot);
    const TypedTime& typed = *parse.time;
    if (typed.now) return systemLocalTime();
    std::optional<CivilTime> civil = typed.civil;
    if (typed.zoneOffset_min) {
        civil = localCivilTimeAt(instantOf(typed, 0));
        if (!civil) return refuse("this computer cannot show that instant in its time zone");
    }
    return LocalTime{static_cast<int>(civil->year),
                     civil->month,
                     civil->day,
                     civil->hour,
                     civil->minute,
                     civil->second};
}

}  // namespace velorin
