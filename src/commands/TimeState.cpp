/*
 * Moves the time through the program state: clock to local fields, local fields to UT and
 * ephemeris fields, ephemeris fields to the central meridian. Each routine reads what an earlier
 * one left in the state, so normaliseTime must run before computeCentralMeridian whenever a local
 * field changes.
 */
#include "commands/TimeState.h"

#include "time/Calendar.h"
#include "time/CentralMeridian.h"

namespace velorin {

void readClock(Program& program) {
    const ClockTexts texts = program.screen.clockTexts();
    const CalendarFields f = fieldsFromClockTexts(texts.date, texts.time);
    ProgramState& s = program.state;
    s.localMonth = f.month;
    s.localDay = f.day;
    s.localYear = f.year;
    s.localHour = f.hour;
    s.localMinute = f.minute;
    s.localSecond = f.second;
}

void normaliseTime(Program& program) {
    ProgramState& s = program.state;
    const CalendarFields local{s.localYear, s.localMonth,  s.localDay,
                               s.localHour, s.localMinute, s.localSecond};
    const NormalisedTime t = normalisedTime(local, s.utOffsetHours);
    // The carried values replace the local ones because animateTime only adds to localMinute and
    // relies on the hour, day, month and year following here.
    s.localYear = t.local.year;
    s.localMonth = t.local.month;
    s.localDay = t.local.day;
    s.localHour = t.local.hour;
    s.localMinute = t.local.minute;
    s.localSecond = t.local.second;
    s.utYear = t.ut.year;
    s.utMonth = t.ut.month;
    s.utDay = t.ut.day;
    s.utHour = t.ut.hour;
    s.ephYear = t.ephemeris.year;
    s.ephMonth = t.ephemeris.month;
    s.ephDay = t.ephemeris.day;
    s.ephHour = t.ephemeris.hour;
    s.ephMinute = t.ephemeris.minute;
}

void computeCentralMeridian(Program& program) {
    ProgramState& s = program.state;
    const CentralMeridianSteps k =
        centralMeridianSteps({s.ephYear, s.ephMonth, s.ephDay, s.ephHour, s.ephMinute});
    // This overwrites two inputs, so a repeated call without normaliseTime would start from these
    // values.
    s.ephYear = k.year;
    s.ephMonth = k.month;
    s.cmLongitude = k.cmLongitude;
}

}  // namespace velorin
