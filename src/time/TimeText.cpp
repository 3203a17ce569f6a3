/*
 * Turns typed text into date and time fields, such fields into POSIX seconds, and POSIX seconds
 * into the fields of the local clock. Parsing has two stages: a cursor takes the text from left to
 * right and checks only its shape, then whyNot checks the ranges of the numbers. A wrong shape and
 * an impossible date therefore end in different fields of the result, and a time is set only when
 * both stages pass. A written zone is merely recorded by the parser; instantOf applies it.
 */
#include "time/TimeText.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "time/Instant.h"

namespace velorin {

namespace {

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

// Reads the text from left to right; every step either takes what it wants or leaves the
// position as it was.
class Cursor {
public:
    // Only a view is kept, so the text must outlive the cursor and the fraction taken from it.
    explicit Cursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }

    bool take(char c) {
        if (atEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // Exactly `count` digits.
    std::optional<int> digits(std::size_t count) {
        // The length test comes first because the loop indexes without one. The position moves
        // only after the whole group has passed, so a failed read consumes nothing.
        if (pos_ + count > text_.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = pos_; i < pos_ + count; ++i) {
            if (text_[i] < '0' || text_[i] > '9') return std::nullopt;
            value = value * 10 + (text_[i] - '0');
        }
        pos_ += count;
        return value;
    }

    // A point and at least one digit, as the fraction they write ("" when there is no point).
    std::optional<std::string_view> fraction() {
        // No point at all is a success with an empty result; a point without a digit after it is a
        // failure.
        if (!take('.')) return std::string_view{};
        const std::size_t start = pos_;
        while (!atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        if (pos_ == start) return std::nullopt;
        // The view steps back one character to include the point: "07.25" yields ".25".
        return text_.substr(start - 1, pos_ - start + 1);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

TimeTextParse wrongShape() {
    TimeTextParse parse;
    parse.shapeIsWrong = true;
    return parse;
}

// Why fields of the right shape name no instant; empty when they do.
std::string whyNot(const CivilTime& c, int second, std::optional<int> zoneHours, int zoneMinutes) {
    // The month must pass before the day is looked at, since it selects the month length and
    // indexes kMonthNames.
    if (c.month < 1 || c.month > 12) return "there is no month " + std::to_string(c.month);
    if (c.day < 1) return "there is no day 0";
    const int days = daysInGregorianMonth(c.year, c.month);
    if (c.day > days) {
        return std::string(kMonthNames[c.month - 1]) + " " + std::to_string(c.year) + " has " +
               std::to_string(days) + " days";
    }
    // Upper limits are enough here, because digits() accepts no sign and so gives no negative
    // number.
    if (c.hour > 23) return "hours run from 00 to 23";
    if (c.minute > 59) return "minutes run from 00 to 59";
    if (second > 59) return "seconds run from 00 to 59";
    if (zoneHours && (*zoneHours > 23 || zoneMinutes > 59)) {
        return "an offset from UT runs from -23:59 to +23:59";
    }
    return {};
}

}  // namespace

TimeTextParse parseTimeText(std::string_view text) {
    TimeTextParse parse;
    if (text == "now") {
        parse.time = TypedTime{true, {}, std::nullopt};
        return parse;
    }
    Cursor at(text);
    CivilTime civil;
    const std::optional<int> year = at.digits(4);
    if (!year || !at.take('-')) return wrongShape();
    const std::optional<int> month = at.digits(2);
    if (!month || !at.take('-')) return wrongShape();
    const std::optional<int> day = at.digits(2);
    if (!day) return wrongShape();
    civil.year = *year;
    civil.month = *month;
    civil.day = *day;

    int second = 0;
    std::string_view fraction;
    std::optional<int> zoneHours;
    int zoneMinutes = 0;
    bool zoneWest = false;
    if (!at.atEnd()) {
        if (!at.take(' ') && !at.take('T')) return wrongShape();
        const std::optional<int> hour = at.digits(2);
        if (!hour || !at.take(':')) return wrongShape();
        const std::optional<int> minute = at.digits(2);
        if (!minute) return wrongShape();
        civil.hour = *hour;
        civil.minute = *minute;
        if (at.take(':')) {
            const std::optional<int> seconds = at.digits(2);
            // The fraction is read only after two digits of seconds, so the one test below catches
            // both missing seconds and a bare point.
            const std::optional<std::string_view> digits = seconds ? at.fraction() : std::nullopt;
            if (!digits) return wrongShape();
            second = *seconds;
            fraction = *digits;
        }
        // Z sets an offset of zero, which is not the same as writing no zone: then zoneHours stays
        // empty. In the other branch zoneWest becomes true only when a minus sign is taken.
        if (at.take('Z')) {
            zoneHours = 0;
        } else if (at.take('+') || (zoneWest = at.take('-'))) {
            zoneHours = at.digits(2);
            const std::optional<int> minutes =
                zoneHours && at.take(':') ? at.digits(2) : std::nullopt;
            if (!minutes) return wrongShape();
            zoneMinutes = *minutes;
        }
    }
    // Anything left over after a complete form spoils the shape, even a single trailing space.
    if (!at.atEnd()) return wrongShape();

    parse.whyNot = whyNot(civil, second, zoneHours, zoneMinutes);
    if (!parse.whyNot.empty()) return parse;
    civil.second = second;
    if (!fraction.empty()) {
        // The copy gives strtod the terminating null that a string_view does not promise; ".25" is
        // read as "0.25".
        const std::string digits = "0" + std::string(fraction);
        civil.second += std::strtod(digits.c_str(), nullptr);
        // A long run of nines rounds up to 1, which would turn 59 seconds into 60. The largest
        // double below 60 keeps the range CivilTime states.
        if (civil.second >= 60) civil.second = std::nextafter(60.0, 0.0);  // ".99999999999999999"
    }
    TypedTime time{false, civil, std::nullopt};
    if (zoneHours) {
        // The sign applies to hours and minutes together: -03:30 gives 210, then -210.
        const int offset_min = *zoneHours * 60 + zoneMinutes;
        time.zoneOffset_min = zoneWest ? -offset_min : offset_min;
    }
    parse.time = time;
    return parse;
}

double instantOf(const TypedTime& time, double now_s) {
    if (time.now) return now_s;
    const CivilTime& c = time.civil;
    // East is positive, so subtracting the offset leads to UT. The minute may leave 0 to 59: 00:10
    // at +01:00 passes -50, and the conversion has to carry it into the hour and day.
    return posixSecondsFromUtc(static_cast<double>(c.year), c.month, c.day, c.hour,
                               c.minute - time.zoneOffset_min.value_or(0), c.second);
}

std::optional<CivilTime> localCivilTimeAt(double posix_s) {
    // Written as a negated comparison so that NaN is refused too. The limit also keeps the cast to
    // a 64-bit time_t in range.
    if (!(std::abs(posix_s) < 1e16)) return std::nullopt;
    // Rounding down rather than towards zero keeps the fraction in [0, 1) before 1970: -0.25
    // splits into -1 and 0.75.
    const double whole = std::floor(posix_s);
    const auto seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    CivilTime civil;
    civil.year = local.tm_year + 1900LL;
    civil.month = local.tm_mon + 1;
    civil.day = local.tm_mday;
    civil.hour = local.tm_hour;
    civil.minute = local.tm_min;
    // A leap second (tm_sec 60) is shown as the last instant of its minute.
    civil.second =
        local.tm_sec >= 60 ? std::nextafter(60.0, 0.0) : local.tm_sec + (posix_s - whole);
    return civil;
}

}  // namespace velorin
