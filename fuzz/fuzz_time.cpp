// The headless clock on any text (--clock and the page's ?clock=, the one grammar of typed times):
// a clock that is taken reads a real local date and time. (fuzz_command_line takes the grammar
// itself through the subcommands.)

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FuzzSupport.h"
#include "commands/ClockOption.h"
#include "time/Instant.h"

using namespace velorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<LocalTime> clock = parseClockOption(text)) {
        VELORIN_FUZZ_CHECK(clock->month >= 1 && clock->month <= 12);
        VELORIN_FUZZ_CHECK(clock->day >= 1 && clock->day <= 31);
        VELORIN_FUZZ_CHECK(clock->hour >= 0 && clock->hour <= 23);
        VELORIN_FUZZ_CHECK(clock->minute >= 0 && clock->minute <= 59);
        VELORIN_FUZZ_CHECK(clock->second >= 0 && clock->second < 60);
        // The date is a real one: it survives the trip through POSIX seconds.
        const double seconds = posixSecondsFromUtc(clock->year, clock->month, clock->day, 0, 0, 0);
        const UtcFields back = utcFieldsFromPosixSeconds(seconds);
        VELORIN_FUZZ_CHECK(back.month == clock->month && back.day == clock->day);
    }
    return 0;
}
