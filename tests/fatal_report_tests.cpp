// The English report of a fatal error on standard error: each fatal path of the files, run
// through the whole program, gives a line that names the file with its absolute folder, says what
// happened and what to do, keeps the German message, and holds no raw control bytes. And the
// escaping of text bound for a terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "commands/FatalReport.h"
#include "support/Session.h"
#include "text/FatalError.h"
#include "text/TerminalText.h"

namespace velorin {
namespace {

using test::TempDir;

std::string header() {
    std::string text;
    for (int i = 1; i <= 11; ++i) text.append(1, 'h').append(std::to_string(i)).append("\r\n");
    return text;
}

// The report of the run's fatal error, in the session's folder.
std::string reportOf(test::Session& session, const FatalContext& base = {}) {
    // A run without a fatal error comes back as plain text instead of stopping the test, so the
    // caller's comparison fails and shows the error that did occur.
    const HeadlessResult& result = session.run("5\r");
    if (!result.fatal) return "no fatal error; error: " + result.error;
    FatalContext context = base;
    // The folder in `base` is always overwritten, because the session's temporary path is known
    // only at run time. Callers choose only the launcher and the shipped folder.
    context.directory = session.dir().path();
    return fatalReport(*result.fatal, context);
}

TEST(FatalReport, NamesTheFileItsFolderWhatHappenedAndWhatToDo) {
    const struct {
        const char* name;
        // Without settings the case gets valid ones with a zero offset, so that the run gets past
        // them to the data file.
        std::optional<std::string> settings;
        // Without data the session has no VELORIN5.DAT. The three cases with faulty settings still
        // expect a report on velorin5.cfg, which holds only while the settings are read before the
        // data file is missed.
        std::optional<std::string> data;
        const char* report;  // after "velorin: ", with D for the folder
    } cases[] = {
        {"data file missing", "Zone\r\n 0 \r\n", std::nullopt,
         "VELORIN5.DAT not found in D (Datei nicht gefunden); VELORIN reads its files from the "
         "current directory: copy the shipped data/VELORIN5.DAT there, or start VELORIN with "
         "./run"},
        {"settings end early", "Zone\r\n", std::nullopt,
         "line 2 of velorin5.cfg in D: the file ends where another item must follow (Eingabe "
         "nach Dateiende); the file holds a label without commas and, on the next line, the hours "
         "to add to local time to get UT, such as -1"},
        {"settings offset not a number", "Zone, summer\r\n 1 \r\n", std::nullopt,
         "line 1 of velorin5.cfg in D: the UT offset, \"summer\", is not a number (Keine gültige "
         "Zahl); the file holds a label without commas and, on the next line, the hours to add "
         "to local time to get UT, such as -1"},
        {"settings offset out of reach", "Zone\r\n1e308\r\n", std::nullopt,
         "line 2 of velorin5.cfg in D: the UT offset, \"1e308\", is 24 hours or more, which no "
         "time zone needs (Keine gültige Zahl); the file holds a label without commas and, on the "
         "next line, the hours to add to local time to get UT, such as -1"},
        {"data ends in a record", std::nullopt, header() + "2,F\r\nGRS,-22,40,48,x\r\nBA,-33\r\n",
         "line 15 of VELORIN5.DAT in D: the file ends where another item must follow (Eingabe "
         "nach Dateiende); a record lacks an item, or a count is larger than the records after "
         "it"},
        {"a count not a number", std::nullopt, header() + "x,F\r\n",
         "line 12 of VELORIN5.DAT in D: the number of features, \"x\", is not a number (Keine "
         "gültige Zahl); write a number there; a comma inside a text item makes two items of it "
         "and shifts every item after it"},
        {"an impact's hour not a number", std::nullopt,
         header() + "0,F\r\nI\r\n1,I\r\nA,16,2O,11,-44,113,12,x\r\n",
         "line 15 of VELORIN5.DAT in D: the hour of impact 1, \"2O\", is not a number (Keine "
         "gültige Zahl); write a number there; a comma inside a text item makes two items of it "
         "and shifts every item after it"},
        {"negative size", std::nullopt, header() + "0,F\r\nI\r\n1,I\r\nA,16,20,11,-44,113,-1,x\r\n",
         "line 15 of VELORIN5.DAT in D: the size of impact 1, \"-1\", is negative (Negative "
         "Größe); a size is a radius in pixels, 0 or more"},
        {"a 21st record", std::nullopt,
         [] {
             std::string text = header() + "21,F\r\n";
             for (int i = 1; i <= 21; ++i) text += "F,-30,10,5,x\r\n";
             return text;
         }(),
         "line 33 of VELORIN5.DAT in D: feature 21 is one record more than the 20 the table holds "
         "(Index außerhalb des Bereichs); at most 20 records of each kind fit: lower the count to "
         "20 and remove the records beyond it"},
    };
    for (const auto& c : cases) {
        // The session gets views into the strings of `cases`, which outlive it. Both branches of
        // each conditional must have the optional type, hence the explicit conversions.
        test::Session session(
            c.settings ? std::optional<std::string_view>(*c.settings) : test::kZeroOffsetSettings,
            c.data ? std::optional<std::string_view>(*c.data) : std::nullopt);
        std::string want = std::string("velorin: ") + c.report;
        // Only the first " D" is replaced, and in each expected text that is the placeholder:
        // "(Datei" has a bracket before its D, and VELORIN5.DAT has no space there. A new case
        // must keep the placeholder ahead of any other word starting with D. Without a match,
        // replace() would throw std::out_of_range.
        want.replace(want.find(" D"), 2, std::string(1, ' ').append(session.dir().path().string()));
        EXPECT_EQ(reportOf(session), want) << c.name;
    }
}

// The advice for a missing data file depends on two things: whether the shipped folder really
// holds a copy, and which command started the program. The four cases cross "./run" and "velorin"
// with a folder that has the file and one that is empty.
TEST(FatalReport, MissingFileAdviceFollowsTheLauncher) {
    TempDir shipped;
    shipped.write("VELORIN5.DAT", test::kMinimalData);
    TempDir empty;
    const struct {
        FatalContext context;
        // A text that starts with a semicolon must follow the German message directly. The one
        // that starts with a comma comes after the path of the shipped file, so it is only
        // searched for anywhere in the report.
        std::string advice;
    } cases[] = {
        {{".", "./run", shipped.path()}, "; ./run copies the shipped one there"},
        {{".", "velorin", shipped.path()}, "; velorin copies the shipped one there"},
        {{".", "velorin", empty.path()},
         "; the shipped one, " + (empty.path() / "VELORIN5.DAT").string() +
             ", is missing as well: install VELORIN again"},
        {{".", "./run", empty.path()}, ", is missing as well: restore it (git checkout data)"},
    };
    for (const auto& c : cases) {
        test::Session session(test::kZeroOffsetSettings, std::nullopt);
        const std::string report = reportOf(session, c.context);
        // For the case that starts with a comma this check covers only the part up to the German
        // message; the next one then looks for the advice itself.
        EXPECT_NE(report.find("VELORIN5.DAT not found in " + session.dir().path().string() +
                              " (Datei nicht gefunden)" + (c.advice[0] == ';' ? c.advice : "")),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find(c.advice), std::string::npos) << report;
    }
}

TEST(FatalReport, OddFilesOfTheRightName) {
    // Neither file has the exact name velorin5.cfg, and the report must list both spellings rather
    // than pick one. This needs a file system that tells upper from lower case, as otherwise the
    // second write would replace the first file.
    const std::string several = [] {
        test::Session session(std::nullopt, test::kMinimalData);
        session.dir().write("VELORIN5.CFG", "Zone\r\n 5 \r\n");
        session.dir().write("Velorin5.cfg", "Zone\r\n 1 \r\n");
        return reportOf(session);
    }();
    EXPECT_NE(several.find("velorin5.cfg not found in "), std::string::npos) << several;
    EXPECT_NE(several.find(", only under several other spellings: VELORIN5.CFG, Velorin5.cfg "
                           "(Datei nicht gefunden); rename the one to keep to velorin5.cfg"),
              std::string::npos)
        << several;

    // A folder called VELORIN5.DAT counts as a missing file, with the same German message, but the
    // advice is about the folder in the way.
    test::Session folder(test::kZeroOffsetSettings, std::nullopt);
    std::filesystem::create_directory(folder.dir().path() / "VELORIN5.DAT");
    const std::string report = reportOf(folder);
    EXPECT_NE(report.find(", only a folder of that name (Datei nicht gefunden); rename or remove "
                          "that folder"),
              std::string::npos)
        << report;

    // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
    // If the program opened it like a regular file, this test would hang instead of failing.
    test::Session fifo(test::kZeroOffsetSettings, std::nullopt);
    ASSERT_EQ(::mkfifo((fifo.dir().path() / "VELORIN5.DAT").c_str(), 0600), 0);
    const std::string special = reportOf(fifo);
    EXPECT_NE(special.find(": it is no regular file but a FIFO, a device or a socket, which the "
                           "program does not wait for (Gerät-E/A-Fehler); put the file itself "
                           "there"),
              std::string::npos)
        << special;

    test::Session huge;  // sparse: no disk space needed
    // 65 << 20 is 68157440 bytes, one MiB above the limit of 64 MiB that the report names.
    // resize_file needs an existing file, which the default session provides.
    std::filesystem::resize_file(huge.dir().path() / "VELORIN5.DAT", 65 << 20);
    const std::string large = reportOf(huge);
    EXPECT_NE(large.find("VELORIN5.DAT in " + huge.dir().path().string() +
                         ": it is larger than 64 MiB, far more than such a file holds "
                         "(Gerät-E/A-Fehler); check that it is the right file"),
              std::string::npos)
        << large;

    if (::geteuid() != 0) {  // root reads whatever the mode says
        test::Session locked;
        // With no permission bits the file exists but cannot be opened, so the report must give
        // the system's reason and not call the file missing.
        std::filesystem::permissions(locked.dir().path() / "velorin5.cfg",
                                     std::filesystem::perms::none);
        const std::string denied = reportOf(locked);
        EXPECT_NE(denied.find("velorin5.cfg in " + locked.dir().path().string() +
                              ": it cannot be read: Permission denied (Zugriff nicht gestattet); "
                              "make it readable for you"),
                  std::string::npos)
            << denied;
    }
}

TEST(FatalReport, TracksFileErrorNamesItsPath) {
    test::Session session;
    session.dir().write("tracks.csv",
                        "feature,date,longitude_deg,source\r\nGRS,1994-07-01,4O,x\r\n");
    EXPECT_EQ(reportOf(session), "velorin: " + session.dir().path().string() +
                                     "/tracks.csv, line 2: longitude_deg \"4O\" is not a number; "
                                     "correct it there, or remove tracks.csv: without it every "
                                     "feature keeps its longitude from VELORIN5.DAT");
}

TEST(FatalReport, FileBytesReachTheTerminalEscaped) {
    // The longitude holds an escape sequence that sets a terminal's window title, ended by BEL,
    // and then a byte that is not valid in UTF-8. The item is no number, so the report quotes it
    // and each of these bytes has to come out as \xNN.
    test::Session session(test::kZeroOffsetSettings,
                          header() + "1,F\r\nGRS,-22,4\x1b]0;owned\x07\xff,48,x\r\nI\r\n0,I\r\n");
    const std::string report = reportOf(session);
    EXPECT_NE(report.find("the longitude of feature 1, \"4\\x1b]0;owned\\x07\\xff\", is not"),
              std::string::npos)
        << report;
    // The escape byte must be absent from the whole report, not only from the quoted item.
    EXPECT_EQ(report.find('\x1b'), std::string::npos);
    // The screen shows the same bytes as code page 437 glyphs, as it shows any text.
    EXPECT_NE(session.result().textDump.find("Keine gültige Zahl"), std::string::npos);
}

// The item "4\0O" is followed through both outputs: the run's error keeps the raw NUL byte, while
// the text for standard error shows it as \x00 and goes on to the closing bracket. Code that
// passed the message on as a C string would cut it after the 4.
TEST(FatalReport, ANulByteDoesNotEndTheLine) {
    using namespace std::string_literals;
    // The s suffix keeps the text after the NUL; as a plain literal the data would end at "4".
    test::Session session(test::kZeroOffsetSettings,
                          header() + "1,F\r\nGRS,-22,4\0O,48,x\r\nI\r\n0,I\r\n"s);
    const HeadlessResult& result = session.run("5\r");
    ASSERT_TRUE(result.fatal);
    EXPECT_EQ(result.error,
              "Keine gültige Zahl: VELORIN5.DAT, Zeile 13 (Merkmal 1, Länge: \"4\0O\")"s);
    // Only the first line, the German message, is compared here.
    const std::string lines = fatalStandardError(*result.fatal, {});
    EXPECT_EQ(lines.substr(0, lines.find('\n')),
              "Keine gültige Zahl: VELORIN5.DAT, Zeile 13 (Merkmal 1, Länge: \"4\\x00O\")");
}

TEST(FatalReport, ErrorsWithoutAFileOrAnEnglishAccount) {
    // Launcher and shipped folder are empty, since none of these errors gives advice that depends
    // on them.
    const FatalContext context{"/home/ann/velorin", "", ""};
    // An error that names no file is reported as internal, and the folder appears only as the
    // place of the files to send along.
    EXPECT_EQ(fatalReport(FatalError(fatal::kIllegalFunctionCall), context),
              "velorin: an internal error stopped the program (Unzulässiger Funktionsaufruf); "
              "please report it on the project's issue tracker, with the files of "
              "/home/ann/velorin");
    // A thrower that gives no English keeps its German particulars in the report.
    EXPECT_EQ(
        fatalReport(FatalError(fatal::kDeviceIoError, "sub/tracks.csv", 4, "kein Ende"), context),
        "velorin: line 4 of tracks.csv in /home/ann/velorin/sub: reading or writing it "
        "failed (Gerät-E/A-Fehler: kein Ende); check the disk and the file");
    // An absolute path keeps its own folder, /usr/share/x, and the context's folder is not put in
    // front of it. A relative one, like sub/tracks.csv above, is joined to the context's folder
    // first.
    EXPECT_EQ(fatalReport(FatalError(fatal::kFileNotFound, "/usr/share/x/font.psf.gz"), context),
              "velorin: font.psf.gz not found in /usr/share/x (Datei nicht gefunden); check that "
              "it is there");
}

TEST(TerminalSafe, EscapesWhatATerminalWouldActOnOrGarble) {
    const struct {
        const char* text;
        const char* safe;
    } cases[] = {
        {"plain text, a\\b", "plain text, a\\b"},
        {"Größe 10°", "Größe 10°"},
        {"\x1b[2J", "\\x1b[2J"},
        {"a\tb\r\nc", "a\\tb\\r\\nc"},
        {"\x01\x7f", "\\x01\\x7f"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"cut \xc3", "cut \\xc3"},
        {"\xc0\xaf", "\\xc0\\xaf"},                // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a surrogate
        {"\xc2\x85|\xc2\x9b", "\\u0085|\\u009b"},  // C1 controls, NEL and CSI
        {"abc\xe2\x80\xae"
         "def",
         "abc\\u202edef"},  // right-to-left override
        {"\xf0\x9f\x99\x82", "\xf0\x9f\x99\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminalSafe(c.text), c.safe) << c.safe;
    // The table holds C strings, which end at a NUL, so this case needs a std::string with its
    // length given.
    EXPECT_EQ(terminalSafe(std::string("a\0b", 3)), "a\\x00b");
}

}  // namespace
}  // namespace velorin
