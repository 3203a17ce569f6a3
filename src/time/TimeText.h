#pragma once
// The one grammar of a time typed on the command line (velorin cm, transits --from, --clock):
//   now
//   YYYY-MM-DD                              (0h)
//   YYYY-MM-DD HH:MM[:SS[.fff]]             (a T may stand for the space)
//   ... HH:MM[:SS[.fff]]Z  or  ...+HH:MM / ...-HH:MM      (a zone: UT, or its offset from UT)
// on the proleptic Gregorian calendar. What a time without a zone means (UT, or the computer's
// local time) is the caller's to say.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

// Date and time fields as written, or as a clock shows them.
struct CivilTime {
    std::int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;  // 0 <= second < 60, with its fraction
};

struct TypedTime {
    bool now = false;  // "now": the other fields are unset
    CivilTime civil;
    std::optional<int> zoneOffset_min;  // written zone, east of UT (Z: 0); nothing: none written
};

struct TimeTextParse {
    std::optional<TypedTime> time;
    bool shapeIsWrong = false;  // not of the grammar at all
    std::string whyNot;         // of the grammar, but no real date and time: the reason
};

TimeTextParse parseTimeText(std::string_view text);

// The forms the grammar takes, for messages.
inline constexpr const char* kTimeForms =
    "YYYY-MM-DD, 'YYYY-MM-DD HH:MM[:SS]' (or with T), optionally followed by Z or an offset "
    "+HH:MM or -HH:MM, or now";

// The UTC POSIX seconds of a typed time: its fields taken as UT when it writes no zone, `now_s`
// for "now". NaN for a date millions of years away.
double instantOf(const TypedTime& time, double now_s);

// The reading of the computer's local clock (the zone of TZ) at an instant, the fraction of the
// second kept; nothing when the C library cannot give one.
std::optional<CivilTime> localCivilTimeAt(double posix_s);

}  // namespace velorin
