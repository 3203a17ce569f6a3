// The moons on the program's screens: the page of J (its rows are the contacts of the next 24
// hours, with altitudes at a site, the unseen marked), and the shadows and moons in transit that
// S or --shadows put on the view, which leave the view as it was while they are off.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "observing/MoonEvents.h"
#include "support/Session.h"
#include "time/Instant.h"

namespace velorin {
namespace {

// 2 November 2024, local time = UT: Io's shadow and Io on the disk.
const LocalTime kIoShadow{2024, 11, 2, 1, 30, 0.0};

TEST(MoonPage, ListsTheContactsOfTheNext24Hours) {
    test::Session session;
    HeadlessOptions options = session.options("\rJ{text page.txt}\r{text back.txt}", kIoShadow);
    options.site = Site{52.52, 13.405, 34};
    ASSERT_EQ(session.run(options).exitStatus, 0) << session.result().error;
    const std::vector<std::string> lines = test::dumpLines(session.dump("page.txt"));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_NE(lines[1].find("JUPITER'S MOONS"), std::string::npos);
    EXPECT_NE(lines[3].find("11-02-2024 01:30 UT"), std::string::npos);
    const double from = posixSecondsFromUtc(2024, 11, 2, 1, 30, 0);
    const std::vector<MoonEvent> events = moonEvents(from, from + 86400);
    ASSERT_FALSE(events.empty());
    ASSERT_LE(events.size(), 14u);  // one page
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string& row = lines.at(9 + i);
        EXPECT_EQ(row.rfind(std::string(" ") + moonNumeral(events[i].moon) + " " +
                                moonName(events[i].moon) + " ",
                            0),
                  0u)
            << row;
        EXPECT_NE(row.find(moonEventCode(events[i].kind)), std::string::npos) << row;
        EXPECT_EQ(row.find("unseen") != std::string::npos, !events[i].seen) << row;
        EXPECT_NE(row.find("\xC2\xB0"), std::string::npos) << row;  // altitudes
    }
    EXPECT_EQ(lines.at(9), " I Io         Sh.E  11-02-2024 02:09  11-02-2024 02:09    59.3\xC2\xB0  -35.7\xC2\xB0");
    // Enter returns to the view as it was.
    const std::string back = session.dump("back.txt");
    EXPECT_EQ(session.run("\r{text plain.txt}", kIoShadow).exitStatus, 0);
    EXPECT_EQ(back, session.dump("plain.txt"));
}

TEST(MoonMarks, SToggleShadowsAndMoonsOnTheView) {
    test::Session session;
    const Page plain = session.run("\r", kIoShadow).shown;
    const Page toggledTwice = session.run("\rss", kIoShadow).shown;
    EXPECT_EQ(toggledTwice.pixels, plain.pixels);
    const Page marked = session.run("\rS", kIoShadow).shown;
    HeadlessOptions options = session.options("\r", kIoShadow);
    options.moonMarks = true;
    const Page started = session.run(options).shown;
    EXPECT_EQ(started.pixels, marked.pixels);
    // Black appears on the disk (the shadow) and white (Io), nothing changes above the disk.
    int newBlack = 0, newWhite = 0, changedAboveDisk = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        if (plain.pixels[i] == marked.pixels[i]) continue;
        if (i / kPageWidth_px < 100) ++changedAboveDisk;
        newBlack += marked.pixels[i] == 0;
        newWhite += marked.pixels[i] == 15;
    }
    EXPECT_GT(newBlack, 20);
    EXPECT_GT(newWhite, 20);
    EXPECT_EQ(changedAboveDisk, 0);
    // A time with nothing in transit leaves the view alone.
    const LocalTime none{2024, 11, 2, 12, 0, 0.0};
    EXPECT_EQ(session.run("\rS", none).shown.pixels, session.run("\r", none).shown.pixels);
}

}  // namespace
}  // namespace velorin
