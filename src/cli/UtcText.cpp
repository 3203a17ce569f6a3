/*
 * Reads a UTC date, with or without a time, from fixed character positions and turns it into POSIX
 * seconds. The shape is checked first and the calendar ranges after it, so a caller can tell text
 * of the wrong form from a well-formed date that does not exist. The first gives shapeIsWrong, the
 * second a reason in whyNot, and only a valid date sets posixSeconds.
 */
#include "cli/UtcText.h"

#include "time/Instant.h"

namespace velorin {

namespace {

// `count` digits of `text` from `pos`, or -1.
int digitsAt(std::string_view text, std::size_t pos, std::size_t count) {
    // Tested before the loop so that no character past the end is read; -1 cannot be confused with
    // a value, since signs are not accepted.
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year and 1900 is not.
int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

}  // namespace

UtcText parseUtcText(std::string_view text) {
    UtcText result;
    const std::size_t length = text.size();
    // The length test comes first and guards the fixed positions after it.
    const bool dateShape = length >= 10 && digitsAt(text, 0, 4) >= 0 && text[4] == '-' &&
                           digitsAt(text, 5, 2) >= 0 && text[7] == '-' && digitsAt(text, 8, 2) >= 0;
    result.hasTime = length >= 16;
    result.hasSeconds = length == 19;
    const bool timeShape = !result.hasTime || (text[10] == ' ' && digitsAt(text, 11, 2) >= 0 &&
                                               text[13] == ':' && digitsAt(text, 14, 2) >= 0);
    const bool secondsShape = !result.hasSeconds || (text[16] == ':' && digitsAt(text, 17, 2) >= 0);
    // Only 10, 16 and 19 characters pass. At 17 the time flag is already set, which is why the
    // flags are cleared below.
    if (!dateShape || !timeShape || !secondsShape ||
        (length != 10 && length != 16 && length != 19)) {
        result.shapeIsWrong = true;
        result.hasTime = result.hasSeconds = false;
        return result;
    }
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = result.hasTime ? digitsAt(text, 11, 2) : 0;
    const int minute = result.hasTime ? digitsAt(text, 14, 2) : 0;
    const int second = result.hasSeconds ? digitsAt(text, 17, 2) : 0;
    if (month < 1 || month > 12) {
        result.whyNot = "there is no month " + std::to_string(month);
    } else if (day < 1 || day > daysInMonth(year, month)) {
        result.whyNot = day < 1 ? "there is no day 0"
                                : std::string(kMonthNames[month - 1]) + " " + std::to_string(year) +
                                      " has " + std::to_string(daysInMonth(year, month)) + " days";
    } else if (hour > 23) {
        result.whyNot = "hours run from 00 to 23";
    } else if (minute > 59) {
        result.whyNot = "minutes run from 00 to 59";
    } else if (second > 59) {
        // A leap second written as 60 is refused too.
        result.whyNot = "seconds run from 00 to 59";
    } else {
        result.posixSeconds = posixSecondsFromUtc(year, month, day, hour, minute, second);
    }
    return result;
}

}  // namespace velorin
