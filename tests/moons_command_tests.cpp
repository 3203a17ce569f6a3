// `velorin moons`: the CSV, text and iCalendar lists, moon selection and the refusals of bad
// command lines. Runs in-process with a fixed "now" in UTC.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/MoonsCommand.h"
#include "observing/MoonEvents.h"
#include "support/TzScope.h"
#include "time/Instant.h"

namespace velorin {
namespace {

// Every run gets this as its "now", so a list without --from starts here. The 15 seconds are there
// to show that headings stop at the minute: the start reads 09:30.
const double kNow_s = posixSecondsFromUtc(2026, 3, 18, 9, 30, 15);

// Holds the two streams apart, so a refusal can be checked for leaving out empty while err carries
// the message.
struct Outcome {
    int status = 0;
    std::string out, err;
};

// Runs the command in-process and captures what it writes. The zone object comes first and lives
// until the return, so the whole run happens under tz. The views only point into args, which must
// therefore outlive the call.
Outcome moons(const std::vector<std::string>& args, const char* tz = "UTC") {
    const test::TzScope zone(tz);
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    Outcome run;
    run.status = runMoonsCommand(views, {".", out, err, kNow_s});
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Cuts text at each separator. Empty pieces in the middle are kept, so CSV columns keep their
// positions; empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline drops an empty last piece. That suits lines, where "a\n" is one line, but a CSV row
    // ending in a comma has one more empty field: "a,b," must give three parts, not two.
    if (!text.empty() && text.back() == separator && separator == ',') parts.push_back("");
    return parts;
}

// Checks each row against moonEvents for the same span, so rows must come in the order of that
// list as well as agree with it.
TEST(MoonsCommand, CsvHasOneRowPerContactWithAltitudesAndTheObservableRule) {
    const Outcome run =
        moons({"--from", "2026-03-15", "--days", "3", "--site", "52.52,13.405,34", "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = split(run.out, '\n');
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "moon,event,utc,local,jupiter_alt_deg,sun_alt_deg,observable,seen");
    // moons() runs in UTC, where local midnight and UT midnight coincide: three days from 15 March
    // end at 18 March 00:00.
    const std::vector<MoonEvent> events = moonEvents(posixSecondsFromUtc(2026, 3, 15, 0, 0, 0),
                                                     posixSecondsFromUtc(2026, 3, 18, 0, 0, 0));
    // One heading line plus one line per event. The loop relies on this, since line i is compared
    // with events[i - 1].
    ASSERT_EQ(lines.size(), events.size() + 1);
    int unseen = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], ',');
        ASSERT_EQ(f.size(), 8u) << lines[i];
        const MoonEvent& e = events[i - 1];
        EXPECT_EQ(f[0], moonNumeral(e.moon));
        EXPECT_EQ(f[1], moonEventCode(e.kind));
        // A date of 10 characters, a separator, a time of 8 and the Z make 20. The local time has
        // the same first 19 characters' worth of layout, so its offset starts at index 19.
        EXPECT_EQ(f[2].size(), 20u);
        EXPECT_EQ(f[2].back(), 'Z');
        EXPECT_EQ(f[3].substr(19), "+00:00");
        const double jupiter = std::stod(f[4]), sun = std::stod(f[5]);
        // The rule is worked out again from the row's own columns: the contact is seen, Jupiter
        // stands at 15 degrees or more and the Sun at -6 or less. A seen contact with Jupiter at
        // 14.9 is "no" even in full darkness.
        const bool observable = f[7] == "yes" && jupiter >= 15 && sun <= -6;
        EXPECT_EQ(f[6], observable ? "yes" : "no") << lines[i];
        EXPECT_EQ(f[7], e.seen ? "yes" : "no");
        unseen += f[7] == "no";
    }
    // Makes sure the span really holds hidden contacts; otherwise the "no" side of the seen column
    // would go untested.
    EXPECT_GT(unseen, 0);
    // Without a site the altitudes and observable stay empty.
    const Outcome bare = moons({"--from", "2026-03-15", "--days", "1", "--format", "csv"});
    const std::vector<std::string> row = split(split(bare.out, '\n').at(1), ',');
    ASSERT_EQ(row.size(), 8u);
    // The joined string is empty only if all three fields are. The count of 8 above shows that
    // their commas are still written.
    EXPECT_EQ(row[4] + row[5] + row[6], "");
}

// Names match without regard to case, and --moon may be repeated to add moons, unlike --days,
// which is refused when given twice.
TEST(MoonsCommand, TextGroupsByNightAndMoonsAreChosenByNameOrNumeral) {
    const Outcome run = moons({"--from", "2026-03-15", "--days", "2", "--moon", "europa",
                               "--moon", "III"});
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.out.rfind("Galilean moons, 2026-03-15 00:00 to 2026-03-17 00:00 UT\n", 0), 0u);
    // The list starts at 00:00 on the 15th, and those early hours belong to the night that began
    // on the evening of the 14th.
    EXPECT_NE(run.out.find("\nNight of Saturday 2026-03-14\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  III   Oc.D   2026-03-15 "), std::string::npos) << run.out;
    // The padding after the numeral matters: "I" followed by spaces cannot match inside the "III"
    // rows that are expected here.
    EXPECT_EQ(run.out.find("  I     "), std::string::npos);
    EXPECT_EQ(run.out.find("  IV    "), std::string::npos);
    // Now is the default start.
    const Outcome now = moons({"--days", "1", "--moon", "io"});
    EXPECT_EQ(now.out.rfind("Galilean moons, 2026-03-18 09:30 to 2026-03-19 09:30 UT\n", 0), 0u);
}

TEST(MoonsCommand, IcsPairsSeenContactsIntoEvents) {
    const Outcome run = moons({"--from", "2026-03-15", "--days", "2", "--moon", "I", "--format", "ics"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
    // 2026-03-15: Oc.D seen, Ec.D and Oc.R hidden, Ec.R seen: two single contacts. 03-16: a
    // transit and a shadow transit, each one event from ingress to egress.
    EXPECT_NE(run.out.find("SUMMARY:Io occultation Oc.D\r\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SUMMARY:Io eclipse Ec.R\r\n"), std::string::npos);
    // A hidden contact leaves no trace, so the eclipse is listed by its reappearance alone.
    EXPECT_EQ(run.out.find("Ec.D"), std::string::npos);
    EXPECT_NE(run.out.find("SUMMARY:Io transit\r\n"), std::string::npos);
    EXPECT_NE(run.out.find("SUMMARY:Io shadow transit\r\n"), std::string::npos);
    // With a site, only events with an observable contact.
    const Outcome site = moons({"--from", "2026-03-15", "--days", "2", "--moon", "I",
                                "--site", "52.5,13.4", "--format", "ics"});
    ASSERT_EQ(site.status, 0);
    // Counts calendar entries by their opening line; searching on from at + 1 keeps the same one
    // from being found again.
    const auto events = [](const std::string& ics) {
        std::size_t count = 0;
        for (std::size_t at = ics.find("BEGIN:VEVENT"); at != std::string::npos;
             at = ics.find("BEGIN:VEVENT", at + 1)) {
            ++count;
        }
        return count;
    };
    // Both bounds are needed: the site must drop some entries, but an empty calendar would also
    // satisfy the second check.
    EXPECT_GT(events(site.out), 0u);
    EXPECT_LT(events(site.out), events(run.out));
    EXPECT_NE(site.out.find("GEO:52.500000;13.400000\r\n"), std::string::npos);
}

TEST(MoonsCommand, BadCommandLinesAreRefusedWithOneLine) {
    // says is a fragment that the message must contain, not the whole message.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Some cases depend on the calendar: 2026 has no 29 February, and 365 days from June 2999 run
    // past 3000-01-01. The last one holds an escape and a bell character, which must come back
    // spelled out as \x1b and \x07.
    const Case cases[] = {
        {{"--site", "91,0"}, "latitude"},
        {{"--from", "2026-02-29"}, "no such date"},
        {{"--from", "18.03.2026"}, "YYYY-MM-DD"},
        {{"--from", "2026-03-18 24:00"}, "hours run from 00 to 23"},
        {{"--from", "2999-06-01", "--days", "365"}, "3000-01-01"},
        {{"--days", "0"}, "1 to 3660"},
        {{"--format", "xml"}, "text, csv or ics"},
        {{"--days", "2", "--days=3"}, "--days is given twice"},
        {{"--min-altitude", "10"}, "need --site"},
        {{"--moon", "Amalthea"}, "Io, Europa, Ganymede, Callisto"},
        {{"--moon", ""}, "Io, Europa"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"tonight"}, "unexpected argument 'tonight'"},
        {{"--moon"}, "--moon needs a value"},
        {{"--help=yes"}, "takes no value"},
        {{"--mutual", "--mutual"}, "--mutual is given twice"},
        {{"--tz", "Europe/Berln"}, "no such time zone"},
        {{"--moon", "I\x1b]0;owned\a"}, "--moon 'I\\x1b]0;owned\\x07'"},
    };
    for (const Case& c : cases) {
        const Outcome run = moons(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err.rfind("velorin moons: ", 0), 0u) << run.err;
        // Exactly one newline, so a refusal stays a single line whatever the argument held.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << "-> " << run.err;
    }
    // Help that is asked for is no error: it goes to out with status 0.
    const Outcome help = moons({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Tr.I"), std::string::npos);
}

}  // namespace
}  // namespace velorin

namespace velorin {
namespace {

// Runs the same list twice, once with the zone set in the environment and once through --tz while
// the environment says UTC. The site's latitude begins with a minus and must still be taken as a
// value.
TEST(MoonsCommand, TzGivesTheZoneOfTheLocalTimesAndNightsForThisListOnly) {
    const std::vector<std::string> list = {"--from", "2026-03-18", "--days", "3", "--site",
                                           "-33.87,151.21"};
    std::vector<std::string> withTz = list;
    withTz.insert(withTz.end(), {"--tz", "Australia/Sydney"});
    const Outcome inZone = moons(list, "Australia/Sydney");
    const Outcome text = moons(withTz);
    ASSERT_EQ(text.status, 0) << text.err;
    std::string expected = inZone.out;
    // The texts may differ only in the phrase that says where the zone came from, so it is swapped
    // before the whole outputs are compared.
    const std::string computers = "Local times of this computer's time zone";
    ASSERT_NE(expected.find(computers), std::string::npos);
    expected.replace(expected.find(computers), computers.size(),
                     "Local times of Australia/Sydney");
    EXPECT_EQ(text.out, expected);
    // Sydney is still on daylight time in March, hence +11:00 and not +10:00.
    EXPECT_NE(text.out.find(" +11:00 "), std::string::npos) << text.out;
    std::vector<std::string> csv = list, csvWithTz = withTz;
    csv.insert(csv.end(), {"--format", "csv"});
    csvWithTz.insert(csvWithTz.end(), {"--format", "csv"});
    // The CSV has no such phrase, so the two outputs must be equal as they stand.
    EXPECT_EQ(moons(csvWithTz).out, moons(csv, "Australia/Sydney").out);

    // A TZ that names no zone is refused, never taken as UT; --tz stands in for it, and a
    // calendar holds UT alone.
    const Outcome refused = moons({"--days", "1"}, "Europe/Berln");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("velorin moons: TZ='Europe/Berln' names no time zone", 0), 0u)
        << refused.err;
    EXPECT_EQ(moons({"--days", "1", "--tz", "Europe/Berlin"}, "Europe/Berln").status, 0);
    EXPECT_EQ(moons({"--days", "1", "--format", "ics"}, "Europe/Berln").status, 0);
}

TEST(MoonsCommand, MutualEventsComeAsThreeRowsEach) {
    // The same day without --mutual is the baseline for the rows that must not change.
    const Outcome plain = moons({"--from", "2026-12-24", "--days", "1", "--format", "csv"});
    const Outcome run = moons({"--from", "2026-12-24", "--days", "1", "--mutual", "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = split(run.out, '\n');
    std::vector<std::string> kept;
    int begins = 0, maxima = 0, ends = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> f = split(line, ',');
        ASSERT_EQ(f.size(), 8u) << line;
        const std::string& event = f[1];
        // Mutual codes have five characters, as in 3E1.M: moon 3 eclipses moon 1, maximum. Contact
        // codes such as Oc.D have four. The heading's "event" also has five, but its second letter
        // is neither O nor E, so it goes to kept with the contacts.
        if (event.size() == 5 && (event[1] == 'O' || event[1] == 'E') && event[3] == '.') {
            // The moon of the row is the one that loses light.
            EXPECT_EQ(f[0], moonNumeral(event[2] - '1')) << line;
            // The last letter tells begin, maximum or end. Each comparison adds 1 or 0.
            begins += event[4] == 'B';
            maxima += event[4] == 'M';
            ends += event[4] == 'E';
        } else {
            kept.push_back(line);
        }
    }
    EXPECT_GT(maxima, 2);
    // Equal counts mean that no event lacks its begin or end row.
    EXPECT_EQ(begins, maxima);
    EXPECT_EQ(ends, maxima);
    EXPECT_EQ(kept, split(plain.out, '\n'));  // the contacts are as without --mutual
    const Outcome text = moons({"--from", "2026-12-24", "--days", "1", "--mutual"});
    EXPECT_NE(text.out.find("3E1.M"), std::string::npos);
    EXPECT_NE(text.out.find("% of the light lost"), std::string::npos);
    const Outcome ics = moons({"--from", "2026-12-24", "--days", "1", "--mutual", "--format", "ics"});
    // The calendar names the event behind 3E1 in words, the eclipsing moon first.
    EXPECT_NE(ics.out.find("SUMMARY:Ganymede eclipses Io\r\n"), std::string::npos) << ics.out;
    const Outcome twice = moons({"--mutual", "--mutual"});
    EXPECT_EQ(twice.status, 2);
    // The whole of err is compared here, where the table of bad command lines looks only for a
    // fragment.
    EXPECT_EQ(twice.err, "velorin moons: --mutual is given twice\n");
}

}  // namespace
}  // namespace velorin
