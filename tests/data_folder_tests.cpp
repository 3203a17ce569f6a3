// The user's folder made ready before the program starts: the seeded files and settings, the
// offset hint, and the track kept current while the user leaves it unedited.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/DataFolder.h"
#include "support/FileSizeLimit.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"
#include "support/TzScope.h"

namespace velorin {
namespace {

using test::TempDir;

// Exercises the preparation of the user's folder at three levels: a zone turned into an offset and
// its text, the hint about a saved offset that no longer fits, and whole starts through
// prepareDataFolder or the built program. A test writes shipped files and a user's folder into
// temporary directories, runs one or more starts on them, and checks the files' bytes together
// with the lists in the returned FolderReport. Later starts work on what earlier ones left, so the
// order of steps inside a test matters. The record .velorin-shipped carries what one start knew of
// the track to the next.
const std::string kShippedTracks = "feature,date,longitude_deg,source\nGRS,2026-01-01,70,JUPOS\n";

// A folder of shipped files as data/ holds them.
struct Shipped {
    Shipped() {
        dir.write("VELORIN5.DAT", "data\r\n");
        dir.write("tracks.csv", kShippedTracks);
        // The label has leading spaces and a comma because a seeded settings file keeps just the
        // trimmed text before the comma, "Hours to add", and gets the computer's offset in place
        // of the 0.
        dir.write("velorin5.cfg", "  Hours to add, and more\r\n 0 \r\n");
    }
    TempDir dir;
};

std::string hex(std::uint64_t hash) {
    // Room for sixteen hex digits and the terminating zero; the padding in the format keeps a
    // small hash at sixteen digits too.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Zones as POSIX TZ gives them (hours west of UT), the offset the computer has and the text a
// new settings file gets.
TEST(ComputerOffset, IsTheZonesOffsetExactlyInTheFilesNumberForm) {
    // POSIX counts hours west of UT as positive, so XXX-5:30 lies east and needs -5.5 added to its
    // local time. In the text a space takes the place of a minus sign, no zero precedes the
    // decimal point, and 20 minutes, 1/3 hour, are cut to four decimals: " .3333".
    const struct {
        const char* zone;
        double hours;
        const char* text;
    } cases[] = {
        {"XXX-5:30", -5.5, "-5.5"}, {"XXX-5:45", -5.75, "-5.75"},
        {"XXX+3:30", 3.5, " 3.5"},  {"XXX-12:45", -12.75, "-12.75"},
        {"XXX-0:30", -0.5, "-.5"},  {"XXX+0:20", 1 / 3.0, " .3333"},
        {"XXX-1", -1, "-1"},        {"XXX+10", 10, " 10"},
        {"UTC", 0, " 0"},
    };
    for (const auto& c : cases) {
        const test::TzScope zone(c.zone);
        const std::optional<double> hours = computerUtOffsetHours();
        ASSERT_TRUE(hours) << c.zone;
        // The tolerance is far below the 0.00003 between 1/3 and .3333, so the number itself must
        // not be rounded as its text is.
        EXPECT_NEAR(*hours, c.hours, 1e-12) << c.zone;
        // Negative zero compares equal to 0 and passes the check above; its sign bit is what tells
        // the two apart.
        EXPECT_FALSE(*hours == 0 && std::signbit(*hours)) << c.zone;  // no "-0"
        EXPECT_EQ(offsetFileText(*hours), c.text) << c.zone;
    }
}

// Both numbers appear without the leading space of the file form, and the saved one in plain form:
// "+5" in the file is "5" here.
std::string notice(const std::string& saved, const std::string& now) {
    return "velorin5.cfg adds " + saved +
           " hours to local time to get UT, but this computer now "
           "needs " +
           now + " (daylight saving?): type " + now + " at the title screen to use it";
}

// The settings' bytes and the computer's offset: the hint, or none where the offsets agree or
// where the program itself stops on the file (or reads another number from it than it seems).
TEST(OffsetHint, OnlyWhenTheSavedOffsetIsReadableAndNotTheComputers) {
    // The offset is the second field of the file, and a field ends at a comma or a line end unless
    // it is quoted. So "Zone, summer" without quotes makes "summer" the offset and gives no hint,
    // while the quoted one leaves 5 to be read. 50D-1 is 50 times 0.1, which is 5. 5.0083 is about
    // 29.9 seconds away from 5 and counts as equal. Missing, malformed or overflowing numbers, and
    // 24, give no hint.
    const struct {
        // A std::string, since one row holds a zero byte that would end a C string early; that row
        // gives its length for the same reason.
        std::string bytes;
        double computer;
        std::string expected;
    } cases[] = {
        {"Zone\r\n-5.5 \r\n", -5.5, ""},
        {"Zone\r\n-5.50\r\n", -5.5, ""},
        {"Zone\r\n-5 \r\n", -5.5, notice("-5", "-5.5")},
        {"Zone\r\n-1 \r\n", -2, notice("-1", "-2")},
        {"Zone\r\n 3.5 \r\n", 2.5, notice("3.5", "2.5")},
        {"Zone\r\n+5\r\n", 5, ""},
        {"Zone\r\n 5e0\r\n", 5, ""},
        {"Zone\r\n 50D-1\r\n", 5, ""},
        {"Zone\r\n 5.0083\r\n", 5, ""},  // within half a minute
        {"Zone\r\n+5\r\n", 4, notice("5", "4")},
        {"Zone\r\n 5,rest\r\n", 4, notice("5", "4")},
        {"  Zone , 5\r\n", 4, notice("5", "4")},
        {"Zone\n5\n", 4, notice("5", "4")},
        {"Zone\r5", 4, notice("5", "4")},
        {"\"Zone, summer\"\r\n 5 \r\n", 4, notice("5", "4")},
        {"\"Zone\r\nsummer\" , 5 \r\n", 4, notice("5", "4")},
        {"\"Zone\"5\r\n", 4, notice("5", "4")},
        {"\r\n 5 \r\n", 4, notice("5", "4")},
        {"\xff\xfe\r\n 5 \r\n", 4, notice("5", "4")},
        {"Zone\r\n 5 \r\n", 1 / 3.0, notice("5", ".3333")},
        {"", 4, ""},
        {"Zone\r\n", 4, ""},
        {"Zone\r\n\r\n", 4, ""},
        {"Zone\r\nfive\r\n", 4, ""},
        {"Zone, summer\r\n 5 \r\n", 4, ""},
        {"\"Zone\r\n 5 \r\n", 4, ""},
        {"Zone\r\n\x1a 5 \r\n", 4, ""},
        {std::string("Zone\r\n 5\0\r\n", 10), 4, ""},
        {"Zone\r\n5.5.5\r\n", 4, ""},
        {"Zone\r\n-\r\n", 4, ""},
        {"Zone\r\n 1e999\r\n", 4, ""},
        {"Zone\r\n 24\r\n", 4, ""},
    };
    for (const auto& c : cases) {
        TempDir folder;
        folder.write("velorin5.cfg", c.bytes);
        EXPECT_EQ(offsetHint(folder.path(), c.computer).value_or(""), c.expected) << c.bytes;
    }
    TempDir folder;
    EXPECT_FALSE(offsetHint(folder.path(), 4)) << "no file";
    // Here the name exists but cannot be read as a file, so finding the name is not enough for a
    // hint.
    std::filesystem::create_directory(folder.path() / "velorin5.cfg");
    EXPECT_FALSE(offsetHint(folder.path(), 4)) << "a directory";
}

TEST(PrepareFolder, MakesAndSeedsAFolderWithTheComputersOffset) {
    const Shipped shipped;
    shipped.dir.write(".hidden", "not shipped");
    std::filesystem::create_directory(shipped.dir.path() / "folder");
    const TempDir home;
    // Neither "share" nor "velorin" exists yet, so parent folders have to be made as well.
    const std::filesystem::path folder = home.path() / "share" / "velorin";
    const FolderReport report = prepareDataFolder(shipped.dir.path(), folder, -5.5);
    EXPECT_TRUE(report.made);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.notes.empty()) << report.notes.front();
    EXPECT_EQ(TempDir::readFile(folder / "VELORIN5.DAT"), "data\r\n");
    EXPECT_EQ(TempDir::readFile(folder / "tracks.csv"), kShippedTracks);
    EXPECT_EQ(TempDir::readFile(folder / "velorin5.cfg"), "Hours to add\r\n-5.5 \r\n");
    // The search text starts and ends with a newline, so the name and hash must fill a whole line
    // of the record, with another line before it.
    EXPECT_NE(TempDir::readFile(folder / ".velorin-shipped")
                  .find("\ntracks.csv " + hex(contentHash(kShippedTracks)) + "\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / ".hidden"));
    EXPECT_FALSE(std::filesystem::exists(folder / "folder"));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    // The four are the three shipped files and the record .velorin-shipped.
    EXPECT_EQ(entries, 4) << "no temporary file is left";

    // A second start keeps what is there, also under another spelling, and says nothing.
    std::filesystem::rename(folder / "VELORIN5.DAT", folder / "velorin5.dat");
    std::filesystem::remove(folder / "velorin5.cfg");
    { std::ofstream(folder / "VELORIN5.CFG") << "Mine\r\n 1 \r\n"; }
    // The saved offset is 1 and the computer's is now 2, yet the file stays as it is and notes
    // stays empty: an existing settings file is not brought up to date here.
    const FolderReport again = prepareDataFolder(shipped.dir.path(), folder, 2);
    EXPECT_FALSE(again.made);
    EXPECT_TRUE(again.notes.empty());
    // These two checks need a file system that tells upper from lower case; elsewhere the renamed
    // files would be found under the shipped spelling.
    EXPECT_FALSE(std::filesystem::exists(folder / "VELORIN5.DAT"));
    EXPECT_FALSE(std::filesystem::exists(folder / "velorin5.cfg"));
    EXPECT_EQ(TempDir::readFile(folder / "VELORIN5.CFG"), "Mine\r\n 1 \r\n");
}

TEST(PrepareFolder, SaysWhatIsMissingAndWhatCannotBeWritten) {
    const TempDir empty;
    const TempDir folder;
    // Without a shipped settings file and without a known offset, the new file gets a label of the
    // program's own and 0. Of the three missing files, VELORIN5.DAT is the one that earns a note.
    FolderReport report = prepareDataFolder(empty.path(), folder.path(), std::nullopt);
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_EQ(report.notes[0], (empty.path() / "VELORIN5.DAT").string() +
                                   " is missing; VELORIN will stop without a data file");
    EXPECT_EQ(folder.read("velorin5.cfg"), "VELORIN settings\r\n 0 \r\n");

    // In the way of the folder: a file.
    folder.write("file", "x");
    EXPECT_THROW(prepareDataFolder(empty.path(), folder.path() / "file" / "velorin", 0),
                 std::runtime_error);

    // A full disk: no cut file under a final name, and a note for each file not written.
    const Shipped shipped;
    shipped.dir.write("tracks.csv", std::string(4096, '#'));
    const TempDir full;
    {
        // The limit of 1024 bytes lies between the 6 bytes of VELORIN5.DAT and the 4096 of the
        // track, so one copy succeeds and the other fails partway. The block ends the limit before
        // the results are checked.
        const test::FileSizeLimit limit(1024);
        report = prepareDataFolder(shipped.dir.path(), full.path(), 1);
    }
    EXPECT_FALSE(full.exists("tracks.csv"));
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_NE(
        report.notes[0].find("could not copy " + (shipped.dir.path() / "tracks.csv").string() +
                             " to " + full.path().string()),
        std::string::npos)
        << report.notes[0];
    EXPECT_EQ(full.read("VELORIN5.DAT"), "data\r\n");
}

// The user's tracks.csv and the folder's record before a start, the shipped track ("" for
// kShippedTracks), and what the start does; then what a newer shipped track does.
TEST(PrepareFolder, ReplacesATrackLeftAsShippedAndKeepsAnEditedOne) {
    const std::string older = "feature,date,longitude_deg,source\nGRS,2025-01-01,60,JUPOS\n";
    const std::string edited = older + "GRS,2026-02-01,68,observed\n";
    const std::string firstShipped =
        TempDir::readFile(std::filesystem::path(VELORIN_SOURCE_DIR) / "tests" / "folder_data" /
                          "tracks-first-shipped.csv");
    // An empty text would also change a row below, where an empty shipped track means
    // kShippedTracks.
    ASSERT_FALSE(firstShipped.empty());
    const std::string recordOfOlder = "tracks.csv " + hex(contentHash(older)) + "\n";
    const std::string recordOfShipped = "tracks.csv " + hex(contentHash(kShippedTracks)) + "\n";
    // A copy is replaced when its contents are known as shipped, either by the hash in the record
    // or as the very first track, which needs no record. Anything else is kept, and the user is
    // told once for each newer shipped track: "told" and a hash after the record's own hash mark
    // that this was done. The damaged record "12ab" vouches for nothing, so even the unedited
    // older track is kept. No row is both replaced and told.
    const struct {
        const char* what;
        std::string copy;
        std::string record;
        std::string shipped;
        bool replaced;
        bool told;
    } cases[] = {
        {"a recorded shipped copy", older, recordOfOlder, "", true, false},
        {"the copy seeded before the record", firstShipped, "", "", true, false},
        {"the copy seeded before the record, other record", firstShipped, recordOfOlder, "", true,
         false},
        {"an edited copy", edited, recordOfOlder, "", false, true},
        {"an edited copy without record", edited, "", "", false, true},
        {"an unknown copy and a damaged record", older, "tracks.csv 12ab\n", "", false, true},
        {"an edited copy already told of this track", edited,
         recordOfOlder.substr(0, recordOfOlder.size() - 1) + " told " +
             hex(contentHash(kShippedTracks)) + "\n",
         "", false, false},
        {"an edited copy of the track still shipped", edited, recordOfShipped, "", false, false},
        {"an edited copy of the track shipped before the record", firstShipped + "GRS,x,1,mine\n",
         "", firstShipped, false, false},
        {"the shipped one itself", kShippedTracks, "", "", false, false},
    };
    for (const auto& c : cases) {
        const Shipped shipped;
        const std::string shippedTracks = c.shipped.empty() ? kShippedTracks : c.shipped;
        shipped.dir.write("tracks.csv", shippedTracks);
        const TempDir folder;
        folder.write("tracks.csv", c.copy);
        // No record at all is a different start from an empty one, so the file is left out.
        if (!c.record.empty()) folder.write(".velorin-shipped", c.record);
        const FolderReport report = prepareDataFolder(shipped.dir.path(), folder.path(), 0);
        EXPECT_EQ(folder.read("tracks.csv"), c.replaced ? shippedTracks : c.copy) << c.what;
        EXPECT_EQ(report.newerShipped.size(), c.told ? 1u : 0u) << c.what;
        EXPECT_EQ(report.updated.size(), c.replaced ? 1u : 0u) << c.what;
        EXPECT_TRUE(report.notes.empty()) << c.what;

        // The next start with the same files says nothing and changes nothing.
        const std::string kept = folder.read("tracks.csv");
        // Silence here shows that the first start wrote down what it replaced or told; otherwise
        // an edited copy would be reported again.
        const FolderReport next = prepareDataFolder(shipped.dir.path(), folder.path(), 0);
        EXPECT_TRUE(next.newerShipped.empty()) << c.what;
        EXPECT_TRUE(next.updated.empty()) << c.what;
        EXPECT_EQ(folder.read("tracks.csv"), kept) << c.what;

        // A still newer track: a replaced copy follows it, an edited one is told of it.
        shipped.dir.write("tracks.csv", shippedTracks + "GRS,2026-06-01,72,JUPOS\n");
        const FolderReport newer = prepareDataFolder(shipped.dir.path(), folder.path(), 0);
        // These copies equal the shipped track after the first start. The last row began without a
        // record, so its following the newer track shows that an earlier start took its contents
        // up as shipped.
        const bool follows = c.replaced || c.copy == shippedTracks;
        EXPECT_EQ(folder.read("tracks.csv"), follows ? shipped.dir.read("tracks.csv") : c.copy)
            << c.what;
        EXPECT_EQ(newer.newerShipped.size(), follows ? 0u : 1u) << c.what;
        EXPECT_EQ(newer.updated.size(), follows ? 1u : 0u) << c.what;
    }
}

TEST(PrepareFolderCommand, PrintsTheFolderAndTheNotesApart) {
    const Shipped shipped;
    const TempDir home;
    const std::string folder = (home.path() / "xdg" / "velorin").string();
    const std::string environment = "XDG_DATA_HOME=" + (home.path() / "xdg").string();
    // With no folder argument the program takes "velorin" under XDG_DATA_HOME. Standard output
    // carries the path alone, so a caller can use it directly; the messages go to standard error.
    test::BinaryRun run = test::runProgram(home, {"prepare-folder", shipped.dir.path().string()},
                                           {environment, "TZ=XXX-2"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, folder + "\n");
    EXPECT_EQ(run.err, "velorin: VELORIN keeps its files in " + folder +
                           " (edit VELORIN5.DAT and tracks.csv there for new positions)\n");
    EXPECT_EQ(TempDir::readFile(folder + "/velorin5.cfg"), "Hours to add\r\n-2 \r\n");

    // A relative XDG_DATA_HOME is ignored; HOME's folder is taken.
    run = test::runProgram(home, {"prepare-folder", shipped.dir.path().string()},
                           {"XDG_DATA_HOME=relative", "HOME=" + home.path().string(), "TZ=XXX-3"});
    EXPECT_EQ(run.out, (home.path() / ".local/share/velorin").string() + "\n");

    // The folder is now given and already exists, so the message about where files are kept is
    // gone and the saved -2 against the computer's -3 is all there is to report.
    run = test::runProgram(home, {"prepare-folder", shipped.dir.path().string(), folder},
                           {"TZ=XXX-3"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, notice("-2", "-3") + "\n");

    shipped.dir.write("tracks.csv", kShippedTracks + "GRS,2026-06-01,72,JUPOS\n");
    // The temporary stream closes at the end of the statement, so the added row is on disk before
    // the program runs.
    std::ofstream(folder + "/tracks.csv", std::ios::app) << "GRS,2026-07-01,73,mine\n";
    // The zone is back at the saved -2, which silences the offset hint and leaves the track
    // message alone in the output.
    run = test::runProgram(home, {"prepare-folder", shipped.dir.path().string(), folder},
                           {"TZ=XXX-2"});
    EXPECT_EQ(run.err, "velorin: a new tracks.csv is shipped, " +
                           (shipped.dir.path() / "tracks.csv").string() + "; yours, " + folder +
                           "/tracks.csv, has edits of its own and is kept (copy the rows you "
                           "want from the shipped one)\n");

    // The first element names its type so that the loop's list can be deduced; the other braces
    // convert to it.
    for (const auto& args : {std::vector<std::string>{"prepare-folder"},
                             {"prepare-folder", "a", "b", "c"},
                             {"prepare-folder", "--bad"},
                             {"prepare-folder", ""}}) {
        run = test::runProgram(home, args);
        // Wrong arguments end with 2, a missing environment below with 1.
        EXPECT_EQ(run.exitStatus, 2) << args.size();
        EXPECT_TRUE(run.out.empty());
    }
    // Variables that are set but empty count as not set.
    run = test::runProgram(home, {"prepare-folder", shipped.dir.path().string()},
                           {"XDG_DATA_HOME=", "HOME="});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "velorin: neither XDG_DATA_HOME nor HOME is set, so there is no folder "
              "for VELORIN's files\n");
}

}  // namespace
}  // namespace velorin
