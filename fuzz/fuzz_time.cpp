// The typed times on any text: the UT time of the subcommands (YYYY-MM-DD[ HH:MM[:SS]]) and the
// headless clock (YYYY-MM-DD HH:MM:SS[.ff]). A time that is taken is a real one, and it is the
// time its digits say.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FuzzSupport.h"
#include "cli/UtcText.h"
#include "hosts/headless/HeadlessRunner.h"
#include "time/Instant.h"

using namespace velorin;

namespace {

int digits(std::string_view text, std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const UtcText utc = parseUtcText(text);
    if (utc.shapeIsWrong) VELORIN_FUZZ_CHECK(!utc.posixSeconds && !utc.hasTime);
    if (utc.posixSeconds) {
        VELORIN_FUZZ_CHECK(!utc.shapeIsWrong && utc.whyNot.empty());
        VELORIN_FUZZ_CHECK(std::isfinite(*utc.posixSeconds));
        const UtcFields fields = utcFieldsFromPosixSeconds(*utc.posixSeconds);
        VELORIN_FUZZ_CHECK(fields.year == digits(text, 0, 4));
        VELORIN_FUZZ_CHECK(fields.month == digits(text, 5, 2));
        VELORIN_FUZZ_CHECK(fields.day == digits(text, 8, 2));
        VELORIN_FUZZ_CHECK(fields.hour == (utc.hasTime ? digits(text, 11, 2) : 0));
        VELORIN_FUZZ_CHECK(fields.minute == (utc.hasTime ? digits(text, 14, 2) : 0));
        VELORIN_FUZZ_CHECK(std::fabs(fields.second - (utc.hasSeconds ? digits(text, 17, 2) : 0)) <
                           1e-3);
    } else if (!utc.shapeIsWrong) {
        VELORIN_FUZZ_CHECK(!utc.whyNot.empty());
    }

    if (const std::optional<LocalTime> clock = parseClockOption(text)) {
        VELORIN_FUZZ_CHECK(clock->year == digits(text, 0, 4));
        VELORIN_FUZZ_CHECK(clock->month >= 1 && clock->month <= 12);
        VELORIN_FUZZ_CHECK(clock->day >= 1 && clock->day <= 31);
        VELORIN_FUZZ_CHECK(clock->hour >= 0 && clock->hour <= 23);
        VELORIN_FUZZ_CHECK(clock->minute >= 0 && clock->minute <= 59);
        VELORIN_FUZZ_CHECK(clock->second >= 0 && clock->second < 60);
        VELORIN_FUZZ_CHECK(std::floor(clock->second) == digits(text, 17, 2));
        // The date is a real one: it survives the trip through POSIX seconds.
        const double seconds = posixSecondsFromUtc(clock->year, clock->month, clock->day, 0, 0, 0);
        const UtcFields back = utcFieldsFromPosixSeconds(seconds);
        VELORIN_FUZZ_CHECK(back.month == clock->month && back.day == clock->day);
    }
    return 0;
}
