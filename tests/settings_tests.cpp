// The title screen and the settings file: the screen's layout, the answer to the offset question,
// the bytes of the rewritten file, and the fatal errors of the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/Settings.h"
#include "commands/SettingsText.h"
#include "ega/ScreenServices.h"
#include "program/Program.h"
#include "support/FakeHost.h"
#include "support/RunBinary.h"
#include "support/Session.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

using test::FakeHost;
using test::TempDir;

using test::dumpLines;
using test::dumpRow;

// Runs the title screen on `settings` with `keys` typed. When the keys run out at a prompt the
// screen stays as it was at that moment.
struct TitleRun {
    // The whole run happens inside the constructor, so `keys` has to hold everything to be typed,
    // and every check looks at the screen after it has ended or stopped at a prompt.
    explicit TitleRun(const std::string& settings, const std::string& keys,
                      std::optional<double> computerUtOffset = std::nullopt) {
        // Empty settings write no file at all, which is the case of a missing file. A test of a
        // file that exists but is empty can't go through this struct.
        if (!settings.empty()) dir.write("velorin5.cfg", settings);
        host.addKeys(keys);
        program.computerUtOffsetHours = computerUtOffset;
        // Only EndOfInput is caught. Other exceptions leave the constructor and fail the test, so
        // an unexpected error in the settings file isn't taken for a screen waiting at its prompt.
        try {
            runTitleScreen(program);
            finished = true;
        } catch (const EndOfInput&) {
        }
    }
    // Dumps the page on display, which need not be the page being drawn to.
    std::string dump() const { return textDump(screen.page(screen.shownPage())); }

    // The order of these members matters, since they are constructed from top to bottom: `screen`
    // is built from `host` and `dir`, and `program` from `screen`. Moving one above what it needs
    // would use an object that doesn't exist yet.
    TempDir dir;
    FakeHost host;
    ScreenServices screen{host, dir.path()};
    Program program{{}, screen};
    bool finished = false;
};

TEST(OffsetAnswer, AcceptsWholeHoursBelowADay) {
    using Kind = OffsetAnswer::Kind;
    // `hours` is compared only in the rows of kind Use; the 0 in the Keep and Refuse rows is a
    // filler. The limit is on the value, not on the number of digits: a long run of zeros before
    // 23 is accepted, while 24 is refused, and so is a number too big for a 64-bit integer.
    const struct {
        const char* answer;
        Kind kind;
        double hours;
    } cases[] = {
        {"", Kind::Keep, 0},
        {"   ", Kind::Keep, 0},
        {"5", Kind::Use, 5},
        {"12", Kind::Use, 12},
        {"-7", Kind::Use, -7},
        {"-10", Kind::Use, -10},
        {"007", Kind::Use, 7},
        {" 5 ", Kind::Use, 5},
        {"+3", Kind::Use, 3},
        {"0", Kind::Use, 0},
        {"-0", Kind::Use, 0},
        {"23", Kind::Use, 23},
        {"-23", Kind::Use, -23},
        {"0000000000000000000000000000000023", Kind::Use, 23},
        {"24", Kind::Refuse, 0},
        {"-24", Kind::Refuse, 0},
        {"99999999999999999999", Kind::Refuse, 0},
        {"7-", Kind::Refuse, 0},
        {"--5", Kind::Refuse, 0},
        {"+-5", Kind::Refuse, 0},
        {"-", Kind::Refuse, 0},
        {"+", Kind::Refuse, 0},
        {"5.3", Kind::Refuse, 0},
        {"1e1", Kind::Refuse, 0},
        {"abc", Kind::Refuse, 0},
        {"5 5", Kind::Refuse, 0},
        {"- 5", Kind::Refuse, 0},
    };
    for (const auto& c : cases) {
        const OffsetAnswer answer = parseOffsetAnswer(c.answer);
        EXPECT_EQ(answer.kind, c.kind) << '"' << c.answer << '"';
        if (c.kind == Kind::Use) {
            EXPECT_EQ(answer.hours, c.hours) << '"' << c.answer << '"';
            // EXPECT_EQ can't tell -0.0 from 0.0, because the two compare equal. The sign bit
            // does, and it catches an answer of "-0" that keeps its minus sign.
            EXPECT_FALSE(std::signbit(answer.hours) && answer.hours == 0) << "negative zero";
        }
    }
}

// Time zones are off UT by quarter hours at most: India -5.5, Nepal -5.75, Newfoundland 3.5.
TEST(OffsetAnswer, AcceptsQuarterHoursAndNoOtherFraction) {
    using Kind = OffsetAnswer::Kind;
    // Quarters are exact in binary, so the hours can be compared without a tolerance. Zeros at the
    // end change nothing (3.2500 is 3.25), but the whole fraction counts: 5.255 is refused
    // although it begins with .25. Digits are needed on both sides of the point, and 24.0 fails on
    // the limit, not on its form.
    const struct {
        const char* answer;
        Kind kind;
        double hours;
    } cases[] = {
        {"-5.5", Kind::Use, -5.5},   {"-5.75", Kind::Use, -5.75},     {"3.5", Kind::Use, 3.5},
        {"+9.25", Kind::Use, 9.25},  {" -12.75 ", Kind::Use, -12.75}, {"0.5", Kind::Use, 0.5},
        {"-0.25", Kind::Use, -0.25}, {"23.75", Kind::Use, 23.75},     {"-23.75", Kind::Use, -23.75},
        {"3.50", Kind::Use, 3.5},    {"3.2500", Kind::Use, 3.25},     {"5.0", Kind::Use, 5},
        {"-0.00", Kind::Use, 0},     {"05.5", Kind::Use, 5.5},        {"5.3", Kind::Refuse, 0},
        {"5.05", Kind::Refuse, 0},   {"5.255", Kind::Refuse, 0},      {"5.05000", Kind::Refuse, 0},
        {"24.0", Kind::Refuse, 0},   {"24.5", Kind::Refuse, 0},       {"5.", Kind::Refuse, 0},
        {".5", Kind::Refuse, 0},     {"-.5", Kind::Refuse, 0},        {"5.5.5", Kind::Refuse, 0},
        {"5.-5", Kind::Refuse, 0},   {"5,5", Kind::Refuse, 0},        {"5. 5", Kind::Refuse, 0},
        {"5.5e0", Kind::Refuse, 0},
    };
    for (const auto& c : cases) {
        const OffsetAnswer answer = parseOffsetAnswer(c.answer);
        EXPECT_EQ(answer.kind, c.kind) << '"' << c.answer << '"';
        if (c.kind == Kind::Use) {
            EXPECT_EQ(answer.hours, c.hours) << '"' << c.answer << '"';
            EXPECT_FALSE(std::signbit(answer.hours) && answer.hours == 0) << "negative zero";
        }
    }
}

// A label has to come back unchanged when the file is next read. A comma would end the item early,
// leading spaces would be dropped and a line end would split it, so these three get quotes. Quotes
// in the middle of a label need none, and an empty label stays an empty line.
TEST(SettingsLabel, IsQuotedOnlyWhenReadingItBackNeedsIt) {
    EXPECT_EQ(labelLine("Central Europe"), "Central Europe");
    EXPECT_EQ(labelLine(""), "");
    EXPECT_EQ(labelLine("say \"hi\""), "say \"hi\"");
    EXPECT_EQ(labelLine("a, b"), "\"a, b\"");
    EXPECT_EQ(labelLine("  indented"), "\"  indented\"");
    EXPECT_EQ(labelLine("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(TitleScreen, RowsColumnsAndLeadingSpaces) {
    // With no keys the run stops at the first prompt, so the screen is seen before anything is
    // typed on it.
    const TitleRun run("Local zone\r\n 5 \r\n", "");
    ASSERT_FALSE(run.finished);
    const std::string dump = run.dump();
    // Entry r - 1 is row r, counted from 1. The last row ends at the colon although the prompt has
    // a space after it: the dump leaves out blanks at the end of a row.
    const std::string expected[] = {
        "",
        "",
        "",
        "",
        std::string(32, ' ') + "V E L O R I N",
        std::string(33, ' ') + "Version 5.0",
        "",
        "",
        std::string(12, ' ') + "This program will display the approximate locations of a few",
        "",
        std::string(7, ' ') + "features on the southern hemisphere of Jupiter as seen from Earth.",
        "",
        std::string(7, ' ') + "The impact sites of the fragments of comet Shoemaker-Levy 9 are",
        "",
        std::string(7, ' ') + "also shown after they rotate past the limb of Jupiter and appear",
        "",
        std::string(7, ' ') + "as dark spots.",
        "",
        "",
        std::string(19, ' ') + "Enter the number of hours to add to local",
        std::string(17, ' ') + "time to get Universal Time (Default ->  5 ) :",
    };
    for (int r = 1; r <= 21; ++r) EXPECT_EQ(dumpRow(dump, r), expected[r - 1]) << "row " << r;
    EXPECT_EQ(dumpLines(dump).size(), 25u);
    // The answer is typed right after ") : ".
    EXPECT_EQ(run.screen.cursorRow(), 21);
    // 17 columns of indent, 39 characters up to and including "-> ", 3 for " 5 " and 4 for ") : "
    // make 63, so the answer starts in column 64.
    EXPECT_EQ(run.screen.cursorColumn(), 17 + 39 + 3 + 4 + 1);
}

TEST(TitleScreen, NegativeDefaultTakesThePlaceOfTheSpace) {
    // The default is three characters wide in both cases, " 5 " or "-6 ", so the closing
    // parenthesis and the answer stay in the same columns for one-digit offsets of either sign.
    const TitleRun run("Local zone\r\n-6\r\n", "");
    EXPECT_EQ(dumpRow(run.dump(), 21),
              std::string(17, ' ') + "time to get Universal Time (Default -> -6 ) :");
}

TEST(TitleScreen, LeavesBothPagesClearedAndWorkingShown) {
    const TitleRun run("Local zone\r\n 5 \r\n", "3\r");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.program.state.utOffsetHours, 3);
    EXPECT_EQ(run.screen.drawPage(), 0);
    EXPECT_EQ(run.screen.shownPage(), 0);
    // The title is shown in 25 rows; once it is answered the screen has 43, so the dump below has
    // to have 43 lines as well.
    EXPECT_EQ(run.screen.textRows(), 43);
    const std::vector<std::string> shown = dumpLines(textDump(run.screen.page(0)));
    ASSERT_EQ(shown.size(), 43u);
    for (int r = 1; r <= 43; ++r) {
        EXPECT_EQ(shown[r - 1], r == 22 ? std::string(34, ' ') + " Working..." : "") << r;
    }
    const Page& hidden = run.screen.page(1);
    // The count of zero pixels equals the size of the page only if every pixel is zero. The text
    // is checked separately below: a dump of nothing but line feeds has no character on any row.
    EXPECT_EQ(std::count(hidden.pixels.begin(), hidden.pixels.end(), 0),
              static_cast<long>(hidden.pixels.size()));
    EXPECT_EQ(textDump(hidden).find_first_not_of('\n'), std::string::npos);
}

TEST(TitleScreen, RefusedAnswerIsCorrectedAndAskedAgain) {
    // The one answer is refused and no key is left for the next, so the run stops at the second
    // prompt with both questions on the screen.
    const TitleRun run("Local zone\r\n 5 \r\n", "7-\r");
    ASSERT_FALSE(run.finished);
    const std::string dump = run.dump();
    // The refused answer stays where it was typed. The message comes below it from the first
    // column, and only the last line of the question is repeated, with the same default.
    EXPECT_EQ(dumpRow(dump, 21),
              std::string(17, ' ') + "time to get Universal Time (Default ->  5 ) : 7-");
    EXPECT_EQ(dumpRow(dump, 22), "Korrigieren Sie die Eingabe");
    EXPECT_EQ(dumpRow(dump, 23),
              std::string(17, ' ') + "time to get Universal Time (Default ->  5 ) :");
    EXPECT_EQ(run.screen.cursorRow(), 23);
}

// The computer's offset, when it is not the saved one, is the default and is named on row 19;
// an equal one (to the minute) changes nothing on the screen.
TEST(TitleScreen, OffersTheComputersOffsetWhenTheSavedOneIsAnother) {
    const std::string question = std::string(17, ' ') + "time to get Universal Time (Default -> ";
    // The screen with no computer's offset is the reference for the two equal cases and, further
    // down, for the rows that the notice must leave alone.
    const std::string plain = TitleRun("Zone\r\n-1 \r\n", "").dump();
    EXPECT_EQ(TitleRun("Zone\r\n-1 \r\n", "", -1.0).dump(), plain);
    // 0.008 hours are 28.8 seconds, which is less than half a minute, so this offset counts as the
    // saved one and no notice appears.
    EXPECT_EQ(TitleRun("Zone\r\n-1 \r\n", "", -1.008).dump(), plain) << "within half a minute";

    const std::string offered = TitleRun("Zone\r\n-1 \r\n", "", -2.0).dump();
    const std::string notice =
        "The saved offset is -1, this computer's is now -2 (daylight saving?)";
    // The notice is centred on the 80 columns: it is 68 characters long, so the indent is 6.
    EXPECT_EQ(dumpRow(offered, 19), std::string((80 - notice.size()) / 2, ' ') + notice);
    EXPECT_EQ(dumpRow(offered, 21), question + "-2 ) :");
    // Apart from the notice and the default in the question, no row may differ from the plain
    // screen.
    for (int row = 1; row <= 25; ++row) {
        if (row != 19 && row != 21) {
            EXPECT_EQ(dumpRow(offered, row), dumpRow(plain, row)) << row;
        }
    }
    // A refused answer asks again with the same default.
    EXPECT_EQ(dumpRow(TitleRun("Zone\r\n-1 \r\n", "x\r", -2.0).dump(), 23), question + "-2 ) :");

    // Numbers in the notice have at most six significant digits, so -12.123456 is shown as
    // -12.1235. The text is then 59 characters long and starts after 10 blanks. Row 20 is checked
    // too, since a longer notice must not run into the question.
    const std::string longNumbers = TitleRun("Zone\r\n-12.123456\r\n", "", -12.75).dump();
    EXPECT_EQ(dumpRow(longNumbers, 19),
              std::string(10, ' ') + "The saved offset is -12.1235, this computer's is now -12.75");
    EXPECT_EQ(dumpRow(longNumbers, 20),
              std::string(19, ' ') + "Enter the number of hours to add to local");
}

// Enter takes the offered offset and saves it; a typed one is used and saved as always.
TEST(SettingsFile, EnterSavesTheOfferedOffsetAndTypingWorksAsBefore) {
    // The saved file has both items on one line and a third after them. A rewrite puts label and
    // offset on lines of their own, keeps the blank after "Zone" and drops the rest. In the last
    // row the computer agrees with the file, so Enter has nothing to save and every byte stays.
    // Typing the saved -1 while -2 is offered still rewrites the file.
    const struct {
        const char* keys;
        double computer;
        const char* file;
        double offset;
    } cases[] = {
        {"\r", -2, "Zone \r\n-2 \r\n", -2},   {"  \r", 5.5, "Zone \r\n 5.5 \r\n", 5.5},
        {"-1\r", -2, "Zone \r\n-1 \r\n", -1}, {"3\r", -2, "Zone \r\n 3 \r\n", 3},
        {"\r", -1, "Zone , -1,rest\r\n", -1},
    };
    for (const auto& c : cases) {
        const TitleRun run("Zone , -1,rest\r\n", c.keys, c.computer);
        ASSERT_TRUE(run.finished) << c.keys;
        EXPECT_EQ(run.program.state.utOffsetHours, c.offset) << c.keys << c.computer;
        EXPECT_EQ(run.dir.read("velorin5.cfg"), c.file) << c.keys << c.computer;
    }
}

TEST(SettingsFile, BytesAfterEachKindOfAnswer) {
    // Whether the file is written depends on the answer and not on the value: Enter leaves even an
    // untidy file alone, while typing the 5 it already holds rewrites it. The new file has two
    // lines, each ended by carriage return and line feed, with a space after the number and one
    // before it unless it is negative.
    const struct {
        const char* name;
        std::string before;
        std::string keys;
        std::string after;
        double offset;
    } cases[] = {
        {"empty answer keeps the file byte for byte", "Zone ,  5,rest\r\nmore", "\r",
         "Zone ,  5,rest\r\nmore", 5},
        {"only spaces count as empty", "Zone\r\n-2\r\n", "   \r", "Zone\r\n-2\r\n", -2},
        {"zero", "Zone\r\n 5 \r\n", "0\r", "Zone\r\n 0 \r\n", 0},
        {"negative", "Zone\r\n 5 \r\n", "-7\r", "Zone\r\n-7 \r\n", -7},
        {"same value rewritten", "Zone\r\n5\r\n", "5\r", "Zone\r\n 5 \r\n", 5},
        {"one line with a comma", "Zone,-1\r\n", "3\r", "Zone\r\n 3 \r\n", 3},
        {"leading spaces of the label", "   Zone\r\n 5 \r\n", "1\r", "Zone\r\n 1 \r\n", 1},
        {"extra lines are lost", "Zone\r\n 5 \r\nextra\r\nlines\r\n", "2\r", "Zone\r\n 2 \r\n", 2},
        {"line feeds alone", "Zone\n-1\n", "-1\r", "Zone\r\n-1 \r\n", -1},
        {"last item without a line end", "Zone\r\n 4", "\r", "Zone\r\n 4", 4},
        {"quoted label with a comma", "\"Zone, summer\"\r\n 1 \r\n", "-2\r",
         "\"Zone, summer\"\r\n-2 \r\n", -2},
        {"empty label", "\r\n 1 \r\n", "2\r", "\r\n 2 \r\n", 2},
        {"refused answers, then one taken", "Zone\r\n 5 \r\n", "7-\rx\r24\r5.3\r+4\r",
         "Zone\r\n 4 \r\n", 4},
        {"minus zero", "Zone\r\n 5 \r\n", "-0\r", "Zone\r\n 0 \r\n", 0},
    };
    for (const auto& c : cases) {
        const TitleRun run(c.before, c.keys);
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.dir.read("velorin5.cfg"), c.after) << c.name;
        EXPECT_EQ(run.program.state.utOffsetHours, c.offset) << c.name;
        // Counts the entries of the directory. Exactly one may remain, so a temporary or backup
        // file made while saving would fail here.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name << ": no file left beside it";
    }
}

// A fractional offset is written in the plain number form, read back and kept by Enter, and
// offered as the default in that form.
TEST(SettingsFile, FractionalOffsetRoundTrip) {
    // All the runs share this directory, and each reads what the one before it wrote, so the order
    // of the rows matters. TitleRun won't do here because it makes a new directory every time.
    TempDir dir;
    dir.write("velorin5.cfg", "Zone\r\n 5 \r\n");
    // The rows with Enter alone expect the text of the row above, which shows that the written
    // form can be read again. That form has no zero before the point, -.5 for -0.5, and none at
    // the end, 3.5 for 3.50.
    const struct {
        const char* keys;
        const char* file;
        double offset;
    } runs[] = {
        {"-5.75\r", "Zone\r\n-5.75 \r\n", -5.75}, {"\r", "Zone\r\n-5.75 \r\n", -5.75},
        {"3.50\r", "Zone\r\n 3.5 \r\n", 3.5},     {"-0.5\r", "Zone\r\n-.5 \r\n", -0.5},
        {"\r", "Zone\r\n-.5 \r\n", -0.5},
    };
    for (const auto& r : runs) {
        // Host, screen and program are new for each run, so the offset can pass from one to the
        // next only through the file.
        FakeHost host;
        host.addKeys(r.keys);
        ScreenServices screen(host, dir.path());
        Program program{{}, screen};
        runTitleScreen(program);
        EXPECT_EQ(program.state.utOffsetHours, r.offset) << r.keys;
        EXPECT_EQ(dir.read("velorin5.cfg"), r.file) << r.keys;
    }
    const std::string question = std::string(17, ' ') + "time to get Universal Time (Default -> ";
    // The default is formatted from the number and not copied from the file: 3.5 is saved here
    // without a space in front, but the prompt shows one.
    EXPECT_EQ(dumpRow(TitleRun("Zone\r\n-5.5 \r\n", "").dump(), 21), question + "-5.5 ) :");
    EXPECT_EQ(dumpRow(TitleRun("Zone\r\n3.5\r\n", "").dump(), 21), question + " 3.5 ) :");
}

TEST(SettingsFile, OtherSpellingOfTheNameIsReadAndRewritten) {
    TempDir dir;
    dir.write("VELORIN5.CFG", "Zone\r\n 5 \r\n");
    FakeHost host;
    host.addKeys("-3\r");
    ScreenServices screen(host, dir.path());
    Program program{{}, screen};
    runTitleScreen(program);
    // The answer goes back into the file that was read, under the name it has. A second file in
    // the usual spelling would leave two that disagree.
    EXPECT_EQ(dir.read("VELORIN5.CFG"), "Zone\r\n-3 \r\n");
    EXPECT_FALSE(dir.exists("velorin5.cfg"));
}

TEST(SettingsFile, FatalErrorsEndTheProgramWithStatusOne) {
    const struct {
        const char* name;
        // Keeps a missing file (no value) apart from an empty one (""), as the two end in
        // different errors.
        std::optional<std::string> settings;
        const char* error;
    } cases[] = {
        {"missing", std::nullopt, "Datei nicht gefunden: velorin5.cfg"},
        {"empty", "", "Eingabe nach Dateiende: velorin5.cfg, Zeile 1"},
        {"one item", "Zone\r\n", "Eingabe nach Dateiende: velorin5.cfg, Zeile 2"},
        {"not a number", "Zone\r\nfive\r\n",
         "Keine gültige Zahl: velorin5.cfg, Zeile 2 (Stunden zur Weltzeit: \"five\")"},
        {"empty number", "Zone\r\n\r\n",
         "Keine gültige Zahl: velorin5.cfg, Zeile 2 (Stunden zur Weltzeit: \"\")"},
        {"label holding a comma", "Zone, summer\r\n 1 \r\n",
         "Keine gültige Zahl: velorin5.cfg, Zeile 1 (Stunden zur Weltzeit: \"summer\")"},
    };
    for (const auto& c : cases) {
        test::Session session(c.settings, std::nullopt);
        const HeadlessResult& result = session.run("\r");
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.name << ": " << result.error;
    }
}

TEST(SettingsFile, SeveralOtherSpellingsAreNotGuessedBetween) {
    TempDir dir;
    dir.write("VELORIN5.CFG", "Zone\r\n 5 \r\n");
    dir.write("Velorin5.cfg", "Zone\r\n 1 \r\n");
    FakeHost host;
    // No keys are typed. If one of the two files were chosen, the run would reach the prompt and
    // end with EndOfInput, which isn't caught here, so the test would fail.
    ScreenServices screen(host, dir.path());
    Program program{{}, screen};
    try {
        runTitleScreen(program);
        FAIL() << "no error";
    } catch (const FatalError& error) {
        // The message is the one for a missing file; the full text also has to name both
        // candidates, so that the user can see which files are in the way.
        EXPECT_EQ(error.message(), fatal::kFileNotFound);
        EXPECT_NE(std::string(error.what()).find("VELORIN5.CFG, Velorin5.cfg"), std::string::npos)
            << error.what();
    }
}

TEST(SettingsFile, SavedOffsetOfADayOrMoreStopsBeforeTheTitle) {
    // The limit is the one for typed answers, a magnitude below 24, and it holds for both signs.
    // 1e308 is a valid double, so it is refused for its size and not for its form.
    const struct {
        const char* saved;
        bool refused;
    } cases[] = {
        {"1e308", true}, {"-1e308", true}, {"24", true},     {"-24", true},
        {"30", true},    {"23.75", false}, {"-23.5", false}, {"-12", false},
    };
    for (const auto& c : cases) {
        test::Session session(std::string("Zone\r\n") + c.saved + "\r\n");
        const HeadlessResult& result = session.run("\r");
        if (!c.refused) {
            EXPECT_EQ(result.exitStatus, 0) << c.saved << ": " << result.error;
            EXPECT_EQ(result.state.utOffsetHours, std::stod(c.saved));
            continue;
        }
        EXPECT_EQ(result.exitStatus, 1) << c.saved;
        // The whole text is compared, including the number as it is spelled in the file.
        EXPECT_EQ(result.error, std::string("Keine gültige Zahl: velorin5.cfg, Zeile 2 "
                                            "(Stunden zur Weltzeit: \"") +
                                    c.saved + "\" ist nicht kleiner als 24)");
        // The screen must not hold the title, which shows that the offset is checked before
        // anything of it is drawn.
        EXPECT_EQ(result.textDump.find("V E L O R I N"), std::string::npos) << c.saved;
    }
}

// A headless run offers the computer's offset only when --computer-offset gives it one.
TEST(SettingsFile, HeadlessRunsOfferAnOffsetOnlyWhenGivenOne) {
    TempDir dir;
    dir.write("velorin5.cfg", "Zone\r\n-1 \r\n");
    dir.write("VELORIN5.DAT", TempDir::readFile(VELORIN_SOURCE_DIR "/data/VELORIN5.DAT"));
    // With no keys the program stops at the title prompt, and the text of that screen goes to
    // title.txt, where row 19 shows whether an offset was offered.
    const std::vector<std::string> keys = {"--headless", "--keys", "", "--text", "title.txt"};
    // In this notation XXX-2 is a zone two hours ahead of UT, so -2 would have to be added to
    // local time. The file says -1, so a run that looked at the clock of the machine would show
    // the notice.
    test::BinaryRun run = test::runProgram(dir, keys, {"TZ=XXX-2"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(dumpRow(dir.read("title.txt"), 19), "");

    std::vector<std::string> offered = keys;
    offered.insert(offered.end(), {"--computer-offset", "-2"});
    run = test::runProgram(dir, offered);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(dumpRow(dir.read("title.txt"), 19).find("this computer's is now -2"),
              std::string::npos);

    // Wrong arguments end with status 2, while errors in the settings file end with 1. An empty
    // value is an error here, although at the prompt an empty answer keeps the default.
    for (const char* bad : {"24", "x", "", "-5h"}) {
        run = test::runProgram(dir, {"--headless", "--keys", "", "--computer-offset", bad});
        EXPECT_EQ(run.exitStatus, 2) << bad;
        EXPECT_NE(run.err.find("--computer-offset"), std::string::npos) << bad;
    }
}

}  // namespace
}  // namespace velorin
