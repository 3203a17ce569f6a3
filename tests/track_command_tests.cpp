// `velorin track add`: the row a timed transit becomes, where it goes in tracks.csv, what the
// transit list makes of it at once, and the refusals, each leaving the file as it was. Runs
// in-process in a fixture directory, besides one run of the program itself.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Subcommands.h"
#include "commands/DataFolder.h"
#include "observing/Tracks.h"
#include "support/FileSizeLimit.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"
#include "time/Instant.h"

namespace velorin {
namespace {

using test::TempDir;

// The tests lean on these values: GRS at longitude 40 is what the program falls back on without a
// track, and GRS and FA are the names listed when a feature is unknown.
constexpr const char* kTwoFeatures =
    "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
    "2,features\r\n"
    "GRS,-22,40,48,06/94\r\n"
    "FA,-33,150,10,06/94\r\n"
    "impacts follow\r\n"
    "1,impacts\r\n"
    "A,16,20,11,-44,113,12,07/94\r\n";

constexpr const char* kHeader = "feature,date,longitude_deg,source\n";
// One row: the Great Red Spot stands at 72 from then on.
const std::string kStanding = std::string(kHeader) + "GRS,2026-03-01,72,JUPOS\n";

// What `now` means to a command run in-process, so that a row added with it has a known instant.
const double kNow_s = posixSecondsFromUtc(2026, 12, 25, 12, 0, 0);

struct Outcome {
    int status = 0;
    std::string out, err;
};

// `transits` picks the transit list in place of the track command. Both work on the same directory
// and clock, so a list made after an add sees the row just written.
Outcome run(const TempDir& dir, const std::vector<std::string>& args,
            bool transits = false) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    Outcome outcome;
    const CommandContext context{dir.path(), out, err, kNow_s};
    outcome.status = transits ? runTransitsCommand(views, context) : runTrackCommand(views, context);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// `args` is a copy, so putting "add" in front does not change the caller's list.
Outcome trackAdd(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "add");
    return run(dir, args);
}

// The UT instants of the Great Red Spot's transits in a list from `from`, one day long.
std::vector<double> grsTransits(const TempDir& dir, const std::string& from) {
    const Outcome list =
        run(dir, {"--from", from, "--days", "1", "--feature", "GRS", "--format", "csv"}, true);
    // ASSERT works only in functions that return void, so a failure is just recorded here, and the
    // callers check that the result is not empty.
    EXPECT_EQ(list.status, 0) << list.err;
    std::vector<double> instants;
    // The six groups are the year down to the second. The list gives whole seconds, so the
    // instants are whole seconds too.
    const std::regex utc(R"(GRS,(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z,)");
    // A default-constructed iterator marks the end. The other one points into list.out, which has
    // to stay unchanged during the loop.
    for (std::sregex_iterator m(list.out.begin(), list.out.end(), utc), end; m != end; ++m) {
        instants.push_back(posixSecondsFromUtc(std::stoi((*m)[1]), std::stoi((*m)[2]),
                                               std::stoi((*m)[3]), std::stoi((*m)[4]),
                                               std::stoi((*m)[5]), std::stoi((*m)[6])));
    }
    return instants;
}

// The fraction of the second is cut off, which loses nothing for the instants from grsTransits.
std::string utcText(double posix_s) {
    const UtcFields f = utcFieldsFromPosixSeconds(posix_s);
    // With a four-digit year the text is 20 characters and a terminating zero, well within 40.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(f.year),
                  f.month, f.day, f.hour, f.minute, static_cast<int>(f.second));
    return text;
}

// A transit seen five minutes after the one the track predicted lies some 3 degrees higher;
// five minutes before, as much lower. The list made next crosses at the new longitude.
TEST(TrackAdd, ATransitSeenLaterLiesHigherAndTheListFollowsIt) {
    // Jupiter turns by about 0.6 degrees a minute, so 300 seconds make 3.0 degrees. A later
    // transit means a higher longitude, hence the equal signs of late_s and the difference.
    const struct {
        double late_s;
        const char* difference;
    } cases[] = {
        {300, "The row lies +3.0 degrees from it: the transit came 5.0 minutes later than it "
              "predicted."},
        {-300, "The row lies -3.0 degrees from it: the transit came 5.0 minutes earlier than it "
               "predicted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.late_s);
        TempDir dir;
        dir.write("VELORIN5.DAT", kTwoFeatures);
        dir.write("tracks.csv", kStanding);
        const std::vector<double> predicted = grsTransits(dir, "2026-12-20");
        ASSERT_FALSE(predicted.empty());
        // The time seen is taken from the program's own prediction, so the test needs no ephemeris
        // value of its own.
        const double seen = predicted[0] + c.late_s;

        // Typed in small letters; the row must still say GRS.
        const Outcome added = trackAdd(dir, {"grs", utcText(seen)});
        ASSERT_EQ(added.status, 0) << added.err;
        EXPECT_EQ(added.err, "");
        std::istringstream lines(added.out);
        std::string line;
        std::getline(lines, line);
        // Group 1 is the whole row as reported and group 2 its longitude, which is left open. The
        // time text holds no characters special to a regex, so it can go in as it is.
        const std::regex row("Added to tracks\\.csv, line 3: (GRS," + utcText(seen) +
                             ",(\\d+\\.\\d),observed)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, row)) << line;
        // The reported row must be exactly what was appended, with the old text unchanged before
        // it.
        EXPECT_EQ(dir.read("tracks.csv"), kStanding + m[1].str() + "\n");
        std::getline(lines, line);
        // 1 March is day 60 of 2026 and 20 December is day 354, which gives the 294 days. The 72.0
        // is the single row of kStanding carried forward.
        EXPECT_EQ(line,
                  "Before it, the track of GRS gave 72.0 degrees at that instant, extrapolated 294 "
                  "days past its last row (2026-03-01).");
        std::getline(lines, line);
        EXPECT_EQ(line, c.difference);

        // The next day's transits come as much later (or earlier), at the new longitude.
        const std::vector<double> before = grsTransits(dir, "2026-12-21");
        dir.write("tracks.csv", kStanding);
        const std::vector<double> without = grsTransits(dir, "2026-12-21");
        ASSERT_EQ(before.size(), without.size());
        ASSERT_FALSE(before.empty());
        // The row keeps a tenth of a degree, so it can be off by 0.05, about 5 seconds of
        // rotation, and the list times are whole seconds. 15 seconds leaves room for both.
        EXPECT_NEAR(before[0] - without[0], c.late_s, 15);
    }
}

// Where the row goes, and the file around it as it was: at the end after the feature's last
// row, or before its first later row; the line ends of the file; a file made when there is none.
TEST(TrackAdd, PutsTheRowInDateOrderAndKeepsTheRestOfTheFile) {
    const std::string mixed = std::string(kHeader) +
                              "GRS,2026-01-01,70,JUPOS\n"
                              "BA,2026-06-01,10,x\n"
                              "GRS,2027-01-01,80,JUPOS\n";
    const struct {
        const char* what;
        std::string file;   // "" for none
        std::string feature;
        int line;           // of the new row
        std::string rest;   // the file without the new row
    } cases[] = {
        {"after the last row", kStanding, "GRS", 3, kStanding},
        {"before a later row, past other features' rows", mixed, "GRS", 4, mixed},
        {"a feature that only tracks.csv has", mixed, "ba", 5, mixed},
        {"line ends CR LF, the last line without one",
         "\xEF\xBB\xBF# c\r\nfeature,date,longitude_deg,source\r\nGRS,2026-03-01,72,x", "GRS", 4,
         "\xEF\xBB\xBF# c\r\nfeature,date,longitude_deg,source\r\nGRS,2026-03-01,72,x\r\n"},
        {"the last line ending in the CR of a CR LF", kHeader + std::string("GRS,2026-03-01,72,\"x\"\r"),
         "GRS", 3, kHeader + std::string("GRS,2026-03-01,72,\"x\"\r\n")},
        {"no tracks.csv", "", "GRS", 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("VELORIN5.DAT", kTwoFeatures);
        if (!c.file.empty()) dir.write("tracks.csv", c.file);
        const Outcome added = trackAdd(dir, {c.feature, "2026-12-20 07:44"});
        ASSERT_EQ(added.status, 0) << added.err;
        const std::string text = dir.read("tracks.csv");
        const FeatureTracks tracks = parseTracks(text, "tracks.csv");  // it stays readable

        // "ba" must come out as BA, the spelling used in tracks.csv.
        const std::string feature = c.feature == "ba" ? "BA" : "GRS";
        // getline stops at the line feed and leaves the CR in the line, so a row in a CR LF file
        // ends in CR before the line feed is put back. A lone CR at the very end of the file does
        // not count, as there is no CR LF pair in it; the new row then ends in a plain line feed.
        const std::string crlf = c.file.find("\r\n") != std::string::npos ? "\r" : "";
        std::vector<std::string> lines;
        std::istringstream split(text);
        for (std::string line; std::getline(split, line);) lines.push_back(line + "\n");
        // Checked before the index below, which would otherwise run past the end.
        ASSERT_GE(lines.size(), static_cast<std::size_t>(c.line));
        const std::string row = lines[c.line - 1];
        EXPECT_EQ(row.rfind(feature + ",2026-12-20T07:44:00Z,", 0), 0u) << row;
        EXPECT_TRUE(row.ends_with(",observed" + crlf + "\n")) << row;
        EXPECT_NE(added.out.find(", line " + std::to_string(c.line) + ": "), std::string::npos)
            << added.out;
        if (c.file.empty()) {
            EXPECT_EQ(text.rfind("# ", 0), 0u) << text;
            EXPECT_EQ(lines[c.line - 2], kHeader);
            EXPECT_NE(added.out.find("VELORIN5.DAT gave GRS 40.0 degrees (it had no track)"),
                      std::string::npos)
                << added.out;
        } else {
            // Everything but the new row, joined again, must match byte for byte.
            std::string rest;
            for (int i = 0; i < static_cast<int>(lines.size()); ++i)
                if (i != c.line - 1) rest += lines[i];
            EXPECT_EQ(rest, c.rest);
        }
        const bool onlyTracked = feature == "BA";
        // Two truth values are compared, so the notice must be there for BA and must be absent for
        // GRS.
        EXPECT_EQ(added.out.find("VELORIN5.DAT has no feature BA") != std::string::npos,
                  onlyTracked)
            << added.out;
        const FeatureTrack* track = findTrack(tracks, feature);
        ASSERT_NE(track, nullptr);
        // The checks above look at the text; this one asks whether the parsed track holds the
        // instant that was typed.
        EXPECT_TRUE(std::any_of(
            track->points.begin(), track->points.end(), [](const TrackPoint& p) {
                return p.posixSeconds == posixSecondsFromUtc(2026, 12, 20, 7, 44, 0);
            }));
    }
}

// A note reads back as it was typed (blanks at its ends dropped), whatever it holds of the
// file's syntax.
TEST(TrackAdd, NotesReadBackAsTyped) {
    // A comma would split the field, a quote could open a quoted one, and # begins a comment line,
    // so the writer has to protect each in a way that the reader undoes. Text outside ASCII must
    // pass unchanged.
    const struct {
        const char* note;
        const char* source;
    } cases[] = {
        {"Smith, 20 cm", "Smith, 20 cm"},
        {"say \"hi\"", "say \"hi\""},
        {"#3 of the night", "#3 of the night"},
        {"  padded\t", "padded"},
        {"naïve ünïcode °", "naïve ünïcode °"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        TempDir dir;
        dir.write("VELORIN5.DAT", kTwoFeatures);
        dir.write("tracks.csv", kStanding);
        const Outcome added = trackAdd(dir, {"GRS", "now", "--note", c.note});
        ASSERT_EQ(added.status, 0) << added.err;
        const FeatureTracks tracks = parseTracks(dir.read("tracks.csv"), "tracks.csv");
        ASSERT_EQ(tracks.size(), 1u);
        // Point 0 is the March row of kStanding, and point 1 is the new one, as its date is later.
        ASSERT_EQ(tracks[0].points.size(), 2u);
        EXPECT_EQ(tracks[0].points[1].source, c.source);
        EXPECT_EQ(tracks[0].points[1].posixSeconds, kNow_s);
    }
}

TEST(TrackAdd, RefusesBadInputInOneLineAndLeavesTheFileAsItWas) {
    // The BA row gives the message about an unknown feature something to name from tracks.csv
    // besides the features of the data file.
    const std::string tracks = kStanding + "BA,2026-06-01,10,x\n";
    // The last case types 2026-03-01T00:00Z where the file has only the date. Both are the same
    // instant, so it counts as a duplicate though the texts differ. The notes refused as not being
    // one line include an escape character and a byte that is not valid UTF-8, not just a line
    // feed.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "expected add FEATURE TIME"},
        {{"list"}, "expected add FEATURE TIME"},
        {{"add"}, "add needs FEATURE and TIME"},
        {{"add", "GRS"}, "add needs a TIME after the feature"},
        {{"add", "GRS", "now", "extra"}, "unexpected argument 'extra'"},
        {{"add", "GRS", "now", "--bogus"}, "unknown option '--bogus'"},
        {{"add", "GRS", "tonight"}, "'tonight' is not a time"},
        {{"add", "GRS", "2026-02-29 21:30"}, "February 2026 has 28 days"},
        {{"add", "GRS", "3000-01-01"}, "lies outside the years 1000 to 2999"},
        {{"add", "Q9", "now"},
         "unknown feature 'Q9'; VELORIN5.DAT has GRS, FA, and tracks.csv has rows for BA"},
        {{"add", "GRS", "now", "--note", ""}, "--note needs a text"},
        {{"add", "GRS", "now", "--note", "two\nlines"}, "--note 'two\\nlines': a note is one line"},
        {{"add", "GRS", "now", "--note", "\x1b[2J"}, "a note is one line"},
        {{"add", "GRS", "now", "--note", "\xff"}, "a note is one line"},
        {{"add", "GRS", "2026-03-01T00:00Z"},
         "tracks.csv already has a row of GRS at 2026-03-01 (line 2)"},
    };
    for (const auto& c : cases) {
        // back() on an empty vector is undefined, so the case without arguments shows an empty
        // text.
        const std::string shown = c.args.empty() ? "" : c.args.back();
        SCOPED_TRACE(shown);
        TempDir dir;
        dir.write("VELORIN5.DAT", kTwoFeatures);
        dir.write("tracks.csv", tracks);
        const Outcome outcome = run(dir, c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // The prefix is the same for a missing or unknown subcommand.
        EXPECT_EQ(outcome.err.rfind("velorin track add: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        // One line even when the argument itself holds a line feed, which is why the message shows
        // it as \n.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(dir.read("tracks.csv"), tracks);
    }
}

// Files that cannot be used or written: one line (or the data file's report) and status 1; the
// tracks file stays as it was.
TEST(TrackAdd, FilesItCannotUseOrWrite) {
    {
        TempDir dir;
        dir.write("tracks.csv", kStanding);
        const Outcome outcome = trackAdd(dir, {"GRS", "now"});
        // Status 1 is for files, as against 2 for bad input.
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("VELORIN5.DAT"), std::string::npos) << outcome.err;
        EXPECT_EQ(dir.read("tracks.csv"), kStanding);
    }
    {
        TempDir dir;
        dir.write("VELORIN5.DAT", kTwoFeatures);
        // The longitude is a 7 and the letter O, so the existing row cannot be read as a number,
        // and the add must stop before it writes.
        const std::string broken = kStanding + "GRS,2026-04-01,7O,x\n";
        dir.write("tracks.csv", broken);
        const Outcome outcome = trackAdd(dir, {"GRS", "now"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("tracks.csv, line 3: longitude_deg \"7O\" is not a number"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(dir.read("tracks.csv"), broken);
    }
    {
        TempDir dir;
        dir.write("VELORIN5.DAT", kTwoFeatures);
        // The comment line alone is longer than the limit of 1024 bytes set below, so a new copy
        // of the file cannot be written in full. The file itself has to be in place before the
        // limit applies.
        const std::string long_ = kStanding + "# " + std::string(2000, 'x') + "\n";
        dir.write("tracks.csv", long_);
        Outcome outcome;
        {
            // The inner block ends the limit before the results are checked; `outcome` is declared
            // outside it for that reason.
            const test::FileSizeLimit limit(1024);
            outcome = trackAdd(dir, {"GRS", "now"});
        }
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        // The words in brackets are the system's text for EFBIG, the error of a write past the
        // size limit.
        EXPECT_EQ(outcome.err, "velorin track add: cannot write " +
                                   (dir.path() / "tracks.csv").string() +
                                   " (File too large); it is as it was\n");
        EXPECT_EQ(dir.read("tracks.csv"), long_);
    }
}

// A row added makes the folder's copy an edited one: a newer shipped track does not replace it,
// and the user is told where that one is.
TEST(TrackAdd, TheFolderKeepsTheCopyWithTheRowWhenANewTrackShips) {
    TempDir shipped;
    shipped.write("VELORIN5.DAT", kTwoFeatures);
    shipped.write("tracks.csv", kStanding);
    TempDir folder;
    // The folder is still empty, so this call copies the shipped files in and has nothing to
    // remark on. It has to come before the add, which changes that copy.
    ASSERT_TRUE(prepareDataFolder(shipped.path(), folder.path(), 0).notes.empty());
    ASSERT_EQ(folder.read("tracks.csv"), kStanding);

    ASSERT_EQ(trackAdd(folder, {"GRS", "2026-12-20 07:44"}).status, 0);
    const std::string withRow = folder.read("tracks.csv");
    // From here on both sides have changed: the folder's copy has the added row, and the shipped
    // one a row for September.
    shipped.write("tracks.csv", kStanding + "GRS,2026-09-01,90,JUPOS\n");
    const FolderReport report = prepareDataFolder(shipped.path(), folder.path(), 0);
    // The file is not listed as updated but under newerShipped, and its text keeps the row.
    EXPECT_TRUE(report.updated.empty());
    EXPECT_EQ(report.newerShipped, std::vector<std::string>{"tracks.csv"});
    EXPECT_EQ(folder.read("tracks.csv"), withRow);
}

// The program itself: `velorin track add` and its usage, and `velorin --help` names it.
TEST(TrackCommand, RunsAsTheProgramsSubcommand) {
    TempDir dir;
    dir.write("VELORIN5.DAT", kTwoFeatures);
    const test::BinaryRun added =
        test::runProgram(dir, {"track", "add", "GRS", "2026-12-20T07:44:00Z", "--note", "me"});
    EXPECT_EQ(added.exitStatus, 0) << added.err;
    EXPECT_EQ(added.out.rfind("Added to tracks.csv, line 4: GRS,2026-12-20T07:44:00Z,", 0), 0u)
        << added.out;
    // The note takes the place of "observed" as the last field.
    EXPECT_TRUE(dir.read("tracks.csv").ends_with(",me\n"));

    const test::BinaryRun usage = test::runProgram(dir, {"track", "add", "--help"});
    EXPECT_EQ(usage.exitStatus, 0);
    EXPECT_EQ(usage.out.rfind("Usage: velorin track add FEATURE TIME [--note TEXT]\n", 0), 0u);
    // `track --help` must give the same usage as `track add --help`.
    EXPECT_EQ(test::runProgram(dir, {"track", "--help"}).out, usage.out);
    EXPECT_NE(test::runProgram(dir, {"--help"}).out.find("velorin track add FEATURE TIME"),
              std::string::npos);
}

}  // namespace
}  // namespace velorin
