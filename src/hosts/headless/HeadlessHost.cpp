#include "hosts/headless/HeadlessHost.h"

#include <cmath>

#include "ega/SystemClock.h"
#include "pictures/PngWriter.h"

namespace velorin {

namespace {

constexpr long long kSecondsPerDay = 86400;

// Days from 1970-01-01 to the given date, and back (H. Hinnant's civil calendar algorithms).
long long daysFromCivil(long long year, int month, int day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(long long days, int& year, int& month, int& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

}  // namespace

double secondsSinceEpoch(const LocalTime& time) {
    const long long days = daysFromCivil(time.year, time.month, time.day);
    return static_cast<double>(days * kSecondsPerDay + time.hour * 3600LL + time.minute * 60LL) +
           time.second;
}

LocalTime civilTimeAt(double seconds) {
    const double whole = std::floor(seconds);
    const auto total = static_cast<long long>(whole);
    long long days = total / kSecondsPerDay;
    long long inDay = total % kSecondsPerDay;
    if (inDay < 0) {
        inDay += kSecondsPerDay;
        --days;
    }
    LocalTime time;
    civilFromDays(days, time.year, time.month, time.day);
    time.hour = static_cast<int>(inDay / 3600);
    time.minute = static_cast<int>(inDay / 60 % 60);
    time.second = static_cast<double>(inDay % 60) + (seconds - whole);
    return time;
}

void writeTextDumpFile(const std::filesystem::path& file, const Page& page) {
    writeOutputFile(file, textDump(page));
}

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> script, std::optional<LocalTime> clock,
                           std::filesystem::path directory, PictureShape shotShape)
    : script_(std::move(script)),
      fixedClock_(clock),
      directory_(std::move(directory)),
      shotShape_(shotShape) {
    for (std::size_t i = 0; i < script_.size(); ++i) {
        const ScriptEvent::Kind kind = script_[i].kind;
        if (kind == ScriptEvent::Kind::Shot || kind == ScriptEvent::Kind::Text)
            picturesUpTo_ = i + 1;
    }
}

void HeadlessHost::present(const Frame& frame) {
    if (next_ < picturesUpTo_) shown_ = frame.page();
    palette_ = frame.palette();
    mode_ = frame.mode();
}

std::string HeadlessHost::pollKey() {
    for (;;) {
        if (idleLeft_ > 0) {
            --idleLeft_;
            return "";
        }
        if (next_ >= script_.size()) throw EndOfInput();
        const ScriptEvent& event = script_[next_++];
        switch (event.kind) {
            case ScriptEvent::Kind::Key:
                return event.key;
            case ScriptEvent::Kind::Idle:
                idleLeft_ = event.polls;
                continue;  // {idle 0} is no poll at all
            case ScriptEvent::Kind::Wait:
                waited_s_ += event.seconds;
                return "";
            case ScriptEvent::Kind::Shot:
                writePagePng(directory_ / event.file, shown_, palette_, shotShape_);
                return "";
            case ScriptEvent::Kind::Text:
                writeTextDumpFile(directory_ / event.file, shown_);
                return "";
        }
    }
}

void HeadlessHost::waitForInput(int) {}

LocalTime HeadlessHost::readClock() {
    const LocalTime base = fixedClock_ ? *fixedClock_ : systemLocalTime();
    if (waited_s_ == 0) return base;
    return civilTimeAt(secondsSinceEpoch(base) + waited_s_);
}

}  // namespace velorin
