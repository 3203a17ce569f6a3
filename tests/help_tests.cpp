// The help and information pages and the page of the keys beside the menu, each compared as a
// text dump with a page in
// tests/help_data/expected (how those were made: the README there). The pages are caught while
// their pause waits for Enter.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screens/Help.h"
#include "support/RecordingHost.h"
#include "support/Session.h"

namespace velorin {
namespace {

using test::RecordingHost;

std::string expectedPage(const std::string& name) {
    const std::string path = std::string(VELORIN_SOURCE_DIR) + "/tests/help_data/expected/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FeatureRow {
    std::string name;
    double latitude, longitude;
    std::string updated;
};

struct ImpactRow {
    std::string fragment;
    double day, hour, minute, latitude, longitude;
    std::string updated;
};

// A -22.6 latitude shows as -23 among the features and as -22.6 among the impacts; a 6-character
// fragment is cut to 4, an empty one padded; minutes and hours below 10 keep their field width.
const std::vector<ImpactRow> kTwelveImpacts = {
    {"A", 16, 20, 11, -44, 113, "07/94"},    {"C", 17, 7, 12, -44, 152, "07/94"},
    {"E", 17, 15, 11, -44, 82, "07/94"},     {"G", 18, 7, 33, -22.6, 311.26, "07/20/94"},
    {"H", 18, 19, 32, -44, 29, "07/94"},     {"K", 19, 10, 21, -44, 202, "07/94"},
    {"L", 19, 22, 17, -44, 277, "07/94"},    {"Q1", 20, 19, 44, -44, 0.4, "07/94"},
    {"R", 21, 5, 34, -44, -0.4, "07/94"},    {"S", 21, 15, 15, -44, 3.1, "07/94"},
    {"W2long", 22, 8, 6, -44, 140, "07/94"}, {"", 22, 8, 6, -44, 141, ""},
};

std::vector<ImpactRow> thirteenImpacts() {
    std::vector<ImpactRow> rows = kTwelveImpacts;
    rows.push_back({"V", 22, 4, 22, -44, 42, "07/94"});
    return rows;
}

// The Great Red Spot's name is never printed; "FA" moves the rest of its row one column right,
// "Z" leaves it in place.
const std::vector<FeatureRow> kThreeFeatures = {
    {"GRS", -22.6, 44.4, "07/20/94"}, {"FA", -33.1, 150.2, "07/19/94"}, {"Z", -41, 5, "06/94"}};

// 15 features make page 3 two rows longer than the screen.
const std::vector<FeatureRow> kFifteenFeatures = {
    {"GRS", -22.6, 44.4, "07/20/94"}, {"FA", -33.1, 150.2, "07/19/94"},
    {"BC", -32.0, 251.7, "07/19/94"}, {"DE", -31.4, 320.9, "07/19/94"},
    {"Y1", -40.3, 12.0, "06/94"},     {"Y2", -40.8, 96.6, "06/94"},
    {"Z1", -50.2, 33.3, "06/94"},     {"Z2", -50.9, 120.1, "06/94"},
    {"Z3", -51.0, 201.8, "06/94"},    {"Z4", -49.7, 270.4, "06/94"},
    {"Z5", -50.4, 340.6, "06/94"},    {"W1", -60.0, 10.0, ""},
    {"W2", -60.1, 100.0, "x"},        {"W3", -61.2, 190.0, "x"},
    {"W4", -62.3, 280.0, "x"},
};

void fill(ProgramState& s, const std::vector<FeatureRow>& features,
          const std::vector<ImpactRow>& impacts) {
    s.featureCount = static_cast<double>(features.size());
    for (std::size_t k = 0; k < features.size(); ++k) {
        const int i = static_cast<int>(k) + 1;
        s.featureTable.name[i] = features[k].name;
        s.featureTable.latitude[i] = features[k].latitude;
        s.featureTable.longitude[i] = features[k].longitude;
        s.featureTable.updated[i] = features[k].updated;
    }
    s.impactCount = static_cast<double>(impacts.size());
    for (std::size_t k = 0; k < impacts.size(); ++k) {
        const int j = static_cast<int>(k) + 1;
        const ImpactRow& r = impacts[k];
        s.impactTable.fragment[j] = r.fragment;
        s.impactTable.day[j] = r.day;
        s.impactTable.hour[j] = r.hour;
        s.impactTable.minute[j] = r.minute;
        s.impactTable.latitude[j] = r.latitude;
        s.impactTable.longitude[j] = r.longitude;
        s.impactTable.updated[j] = r.updated;
    }
}

// Runs showHelp from a main view state (43 rows, page `front` shown, the other one drawing) with
// `keys`, and returns the five pages as shown at the Enter that closed each.
struct HelpRun {
    RecordingHost host;
    ScreenServices screen{host};
    Program program{ProgramState{}, screen};
    std::vector<std::string> pages;

    HelpRun(const std::vector<FeatureRow>& features, const std::vector<ImpactRow>& impacts,
            std::vector<std::string> keys = {"\r", "\r", "\r", "\r", "\r"})
        : host(std::move(keys)) {
        fill(program.state, features, impacts);
        program.state.frontPage = 1;
        program.state.backPage = 0;
        screen.setGraphicsMode(1, 1);
        screen.setTextRows(43);
        screen.setGraphicsMode(0, 1);
        showHelp(program);
        for (std::size_t k = 0; k < host.shownAtKey.size(); ++k)
            pages.push_back(textDump(host.shownAtKey[k]));
    }
};

TEST(HelpPages, MatchExpectedDumps) {
    struct Case {
        const char* name;
        std::vector<FeatureRow> features;
        std::vector<ImpactRow> impacts;
    };
    const Case cases[] = {
        {"few", kThreeFeatures, kTwelveImpacts},        // note block with exactly 12 impacts
        {"many", kFifteenFeatures, thirteenImpacts()},  // page 3 scrolls; no note block
        {"none", {}, {}},                               // the empty Great Red Spot row still prints
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelpRun run(c.features, c.impacts);
        ASSERT_EQ(run.pages.size(), 5u);
        EXPECT_EQ(run.pages[0], expectedPage("commands.txt"));
        EXPECT_EQ(run.pages[1], expectedPage("feature_intro.txt"));
        EXPECT_EQ(run.pages[2], expectedPage(std::string(c.name) + "_features.txt"));
        EXPECT_EQ(run.pages[3], expectedPage(std::string(c.name) + "_impacts.txt"));
        EXPECT_EQ(run.pages[4], expectedPage("keys.txt"));
    }
}

TEST(HelpPages, UseTheShownPageAndRestoreTheViewGrid) {
    HelpRun run(kThreeFeatures, kTwelveImpacts, {"o", "k", "\r", "\r", "\r", "\r", "\r"});
    // Typed text is echoed after the prompt and has no other effect.
    ASSERT_EQ(run.host.shownAtKey.size(), 7u);
    const std::string page1 = textDump(run.host.shownAtKey[2]);
    EXPECT_NE(page1.find("\nPress <Enter>.ok\n"), std::string::npos) << page1;
    EXPECT_EQ(run.program.state.keyText, "");
    EXPECT_FALSE(run.program.ended);

    EXPECT_EQ(run.screen.drawPage(), 1);
    EXPECT_EQ(run.screen.shownPage(), 1);
    EXPECT_EQ(run.screen.textRows(), 43);
    EXPECT_EQ(run.screen.cursorRow(), 1);
    EXPECT_EQ(run.screen.cursorColumn(), 1);
    const Page& page = run.screen.page(1);
    EXPECT_EQ(std::count(page.pixels.begin(), page.pixels.end(), 0),
              static_cast<long>(page.pixels.size()))
        << "the page is left cleared for the redraw";
}

constexpr const char* kData =
    "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
    "3,features\r\n"
    "GRS,-22.6,44.4,48,07/20/94\r\n"
    "FA,-33.1,150.2,10,07/19/94\r\n"
    "Z,-41,5,10,06/94\r\n"
    "impacts follow\r\n"
    "1,impacts\r\n"
    "A,16,20,11,-44,113,12,07/94\r\n";

// Through the command loop and the data file: ? shows the pages, and after the last Enter the
// view is drawn again in its 43-row grid.
TEST(HelpCommand, ShowsThePagesThenTheViewAgain) {
    test::Session session(test::kZeroOffsetSettings, kData);
    const HeadlessResult& result = session.run(
        "\r?{text p1.txt}\r\r{text p3.txt}\r\r{text p5.txt}\r", LocalTime{1994, 7, 18, 12, 0, 0.0});

    EXPECT_EQ(result.exitStatus, 0) << result.error;
    EXPECT_EQ(session.dump("p1.txt"), expectedPage("commands.txt"));
    EXPECT_EQ(session.dump("p3.txt"), expectedPage("few_features.txt"));
    EXPECT_EQ(session.dump("p5.txt"), expectedPage("keys.txt"));
    EXPECT_EQ(std::count(result.textDump.begin(), result.textDump.end(), '\n'), 43);
    EXPECT_EQ(result.textDump.find("Press <Enter>."), std::string::npos);
}

}  // namespace
}  // namespace velorin
