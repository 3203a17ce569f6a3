// The headless host and its entry point: the key script parser, the scripted host (idle, wait,
// shots, end of input, the clock), runs through runHeadless on a tiny fixture directory, the PNG
// writer, and the real binary's command line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/ClockOption.h"
#include "ega/FatalLine.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/HeadlessRunner.h"
#include "hosts/headless/KeyScript.h"
#include "pictures/PngWriter.h"
#include "support/ReadPng.h"
#include "support/Session.h"
#include "text/Cp437.h"

namespace velorin {
namespace {

using Kind = ScriptEvent::Kind;
using test::TempDir;
namespace fs = std::filesystem;

// These helpers build the events a parsed script is expected to hold. Each fills the one field its
// kind uses, the key text, the poll count, the seconds or the file name, and leaves the others
// zero or empty, so an expected list reads in the order of the script it stands beside.
ScriptEvent key(std::string k) { return {Kind::Key, std::move(k), 0, 0, {}}; }
// An extended key is two characters, a NUL and then its code, so F1 with code 59 is "\0;". The
// braces build the string from a list of characters; a plain C string would end at the NUL and
// come out empty.
ScriptEvent scan(int code) { return key(std::string{'\0', static_cast<char>(code)}); }
ScriptEvent idle(long long n) { return {Kind::Idle, {}, n, 0, {}}; }
ScriptEvent wait(double s) { return {Kind::Wait, {}, 0, s, {}}; }
ScriptEvent shot(std::string f) { return {Kind::Shot, {}, 0, 0, std::move(f)}; }
ScriptEvent text(std::string f) { return {Kind::Text, {}, 0, 0, std::move(f)}; }

// Parses each script and compares the whole event list, so a missing, extra or reordered event
// fails as surely as a wrong one.
TEST(KeyScript, ParsesEveryEscapeAndToken) {
    struct Case {
        const char* script;
        std::vector<ScriptEvent> events;
    };
    // Both \r and \n give the Enter key "\r", and a closing brace with no opening one is an
    // ordinary key. Function keys count up from 59, so {F10} is 59 + 9 = 68. The last script is
    // UTF-8: its four bytes are two characters and must give two one-byte CP437 keys.
    const Case cases[] = {
        {"", {}},
        {"aX?", {key("a"), key("X"), key("?")}},
        {R"(\r\n\b\e\t\\\{)",
         {key("\r"), key("\r"), key("\b"), key("\x1b"), key("\t"), key("\\"), key("{")}},
        {"}", {key("}")}},
        {"{F1}{F10}{Home}{Up}{PgUp}{Left}{Right}{End}{Down}{PgDn}{Ins}{Del}",
         {scan(59), scan(68), scan(71), scan(72), scan(73), scan(75), scan(77), scan(79), scan(80),
          scan(81), scan(82), scan(83)}},
        {"{F5}", {scan(63)}},
        {"{idle 3}{idle 0}{idle  12 }", {idle(3), idle(0), idle(12)}},
        {"{wait 60}{wait 0.25}{wait .5}{wait 2.}", {wait(60), wait(0.25), wait(0.5), wait(2)}},
        {"{shot out/a b.png}{text screen.txt}", {shot("out/a b.png"), text("screen.txt")}},
        {"M{idle 2}m", {key("M"), idle(2), key("m")}},
        {"\xc2\xb0\xc3\xa4", {key("\xf8"), key("\x84")}},  // degree sign 248, a-umlaut 132
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseKeyScript(c.script).events(), c.events) << "script: " << c.script;
    }
}

// A refusal has to be std::invalid_argument and its message has to say where the script went
// wrong. Positions count from 1 and point at the start of the bad token: in "x{F1" that is the
// brace at 2, and in "{idle 2x}" it is 1, not the place of the x.
TEST(KeyScript, RefusesMalformedScriptsNamingThePosition) {
    struct Case {
        std::string script;
        const char* position;
    };
    // The 20-digit idle count does not fit a long long, so it must be refused and not wrapped.
    // Scripts holding a NUL are built with an explicit length, because a conversion from a plain
    // literal would stop at the NUL and test a shorter script. The last two cases look at the
    // quoted token too: control bytes appear as \x escapes, and an overlong token is shortened
    // with dots.
    const Case cases[] = {
        {"ab\\", "position 3"},
        {"\\q", "position 1"},
        {"x{F1", "position 2"},
        {"{F11}", "position 1"},
        {"{f1}", "position 1"},
        {"ab{Foo}", "position 3"},
        {"{idle}", "position 1"},
        {"{idle -1}", "position 1"},
        {"{idle 2x}", "position 1"},
        {"{idle 99999999999999999999}", "position 1"},
        {"{wait}", "position 1"},
        {"{wait -1}", "position 1"},
        {"{wait 1e3}", "position 1"},
        {"{wait 1.2.3}", "position 1"},
        {"{wait 2000000000}", "position 1"},
        {"{shot}", "position 1"},
        {"{text   }", "position 1"},
        {"a\xff", "position 2"},
        {"\xe2\x82\xac", "position 1"},  // the euro sign has no CP437 code
        {std::string("a\0b", 3), "position 2"},
        {std::string("x\\\0", 3), "unknown escape \\\\x00 at position 2"},
        {std::string("x{F\0\x1b}", 6), "{F\\x00\\x1b} at position 2"},  // escaped, not cut
        {"{" + std::string(100, 'F') + "}", "{FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF...} at position 1"},
    };
    for (const Case& c : cases) {
        // Both ways of going wrong are reported without leaving the loop: a script that is
        // accepted reaches ADD_FAILURE, and one refused with the wrong position fails the search
        // in the message.
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.position), std::string::npos)
                << c.script << " -> " << error.what();
        }
    }
}

// Bounds what a parsed script occupies in memory. A ScriptEvent carries a count, a number of
// seconds and two texts, so keeping one for each single-byte key would break these limits many
// times over; the parsed form has to be more compact and build the events on request.
TEST(KeyScript, HoldsALongScriptInAFewTimesItsBytes) {
    // A keys file may be 16 MiB: its events must take no more room than a few times its bytes.
    const std::string keys(1 << 20, 'a');
    // One round of this text is 41 bytes and gives 8 events, one of each sort: an escape, a plain
    // key, a scan code, a UTF-8 letter, an idle, a wait, a shot and a text.
    std::string mixed;
    while (mixed.size() < (1 << 20)) mixed += "\\rM{F1}\xc3\xa4{idle 2}{wait 1}{shot a}{text b}";
    for (const std::string& script : {keys, mixed}) {
        EXPECT_LE(parseKeyScript(script).memoryBytes(), 4 * script.size());
    }
    // Plain keys have a tighter limit, two bytes a key plus a fixed 64: for the 1,048,576 keys
    // here that is 2,097,216 bytes.
    EXPECT_LE(parseKeyScript(keys).memoryBytes(), 2 * keys.size() + 64);
    const std::vector<ScriptEvent> events = parseKeyScript(mixed).events();
    // Nine events are one round of eight plus the first of the next, which shows that unpacking
    // stays in step after the tokens that carry numbers or file names.
    EXPECT_EQ(std::vector<ScriptEvent>(events.begin(), events.begin() + 9),
              (std::vector<ScriptEvent>{key("\r"), key("M"), scan(59), key("\x84"), idle(2),
                                        wait(1), shot("a"), text("b"), key("\r")}));
}

TEST(HeadlessHost, PlaysOneEventPerPollThenEndsInput) {
    TempDir dir;
    // With no clock given the host uses the real one, which this test doesn't read. Relative
    // output names such as t.txt are resolved against the directory passed last.
    HeadlessHost host(parseKeyScript("a{idle 2}{idle 0}{text t.txt}\r"), std::nullopt, dir.path());
    EXPECT_EQ(host.pollKey(), "a");
    EXPECT_EQ(host.pollKey(), "");
    EXPECT_EQ(host.pollKey(), "");
    EXPECT_FALSE(dir.exists("t.txt"));
    // The file was absent after the second idle poll and exists after this one, so an output token
    // runs when its own poll comes and not earlier, while the script is read ahead.
    EXPECT_EQ(host.pollKey(), "");  // {idle 0} takes no poll; {text} takes this one
    EXPECT_TRUE(dir.exists("t.txt"));
    EXPECT_EQ(host.pollKey(), "\r");
    EXPECT_THROW(host.pollKey(), EndOfInput);
    // The second throw matters: the end of input is a lasting state, so a caller that polls again
    // after catching the first exception still can't receive a key.
    EXPECT_THROW(host.pollKey(), EndOfInput);
}

// The pixel and the letter are set separately: set() colours one pixel, while cells[0] holds a
// character that is not drawn. The picture must therefore come from the pixels and the text dump
// from the cells.
TEST(HeadlessHost, ShotWritesTheLastPresentedPage) {
    TempDir dir;
    HeadlessHost host(parseKeyScript("{shot s.png}{text s.txt}"), std::nullopt, dir.path());
    Page page;
    page.clear(25);
    page.set(3, 2, 4);
    page.cells[0] = 'V';
    Palette palette = kDefaultPalette;
    // Remapping attribute 4 shows that the shot uses the palette of the presented frame and not
    // the default. EGA colour 20 is 16 + 4: bit 2 gives red at two thirds (AA) and bit 4 gives
    // green at one third (55), hence AA 55 00 below.
    palette[4] = 20;
    host.present(Frame(page, palette, DisplayMode::Graphics));
    host.pollKey();
    host.pollKey();
    const RgbImage image = readPng(dir.path() / "s.png");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    EXPECT_EQ(image.at(3, 2), (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(image.at(4, 2), (Rgb{0, 0, 0}));
    // The dump's first row is 80 cells wide but ends right after the V, so trailing blanks are
    // trimmed before the line end.
    EXPECT_EQ(dir.read("s.txt").substr(0, 2), "V\n");
}

TEST(HeadlessHost, UnwritableShotIsAnOutputError) {
    TempDir dir;
    HeadlessHost host(parseKeyScript("{shot no/such/dir/s.png}"), std::nullopt, dir.path());
    // The failure surfaces from the poll that plays the token, so a script can't run on as if its
    // picture had been written.
    EXPECT_THROW(host.pollKey(), OutputFileError);
}

// A host given a start time has a clock that moves only by the script's waits. The cases carry
// seconds through minutes, hours, days, months and years.
TEST(HeadlessHost, WaitMovesTheFixedClockWithCarries) {
    struct Case {
        LocalTime start;
        const char* waits;
        LocalTime expected;
    };
    // In the third case 59.5 + 0.75 = 60.25 seconds, which carries all the way to 1 August,
    // 00:00:00.25. After 28 February comes the 29th in 1996 and 2000 but 1 March in 1900, since a
    // century year is a leap year only when 400 divides it. The last wait is 365 x 86400 seconds
    // and lands on the same date because no 29 February lies between.
    const Case cases[] = {
        {{1994, 7, 16, 20, 0, 0.0}, "", {1994, 7, 16, 20, 0, 0.0}},
        {{1994, 7, 16, 20, 0, 0.0}, "{wait 1.5}{wait 1}", {1994, 7, 16, 20, 0, 2.5}},
        {{1994, 7, 31, 23, 59, 59.5}, "{wait 0.75}", {1994, 8, 1, 0, 0, 0.25}},
        {{1994, 12, 31, 23, 59, 30.0}, "{wait 30}", {1995, 1, 1, 0, 0, 0.0}},
        {{1996, 2, 28, 23, 0, 0.0}, "{wait 3600}", {1996, 2, 29, 0, 0, 0.0}},
        {{1900, 2, 28, 12, 0, 0.0}, "{wait 86400}", {1900, 3, 1, 12, 0, 0.0}},
        {{2000, 2, 28, 12, 0, 0.0}, "{wait 86400}", {2000, 2, 29, 12, 0, 0.0}},
        {{1994, 7, 16, 20, 0, 0.0}, "{wait 31536000}", {1995, 7, 16, 20, 0, 0.0}},
    };
    for (const Case& c : cases) {
        const KeyScript script = parseKeyScript(c.waits);
        HeadlessHost host(script, c.start, ".");
        // Each {wait} takes one poll and gives no key, so as many polls as there are events play
        // the whole script without reaching the end of input. The empty script gets no poll, and
        // its clock must still show the start time.
        for (std::size_t i = 0; i < script.size(); ++i) EXPECT_EQ(host.pollKey(), "");
        const LocalTime t = host.readClock();
        SCOPED_TRACE(c.waits);
        EXPECT_EQ(t.year, c.expected.year);
        EXPECT_EQ(t.month, c.expected.month);
        EXPECT_EQ(t.day, c.expected.day);
        EXPECT_EQ(t.hour, c.expected.hour);
        EXPECT_EQ(t.minute, c.expected.minute);
        EXPECT_NEAR(t.second, c.expected.second, 1e-6);
    }
}

// Only ranges can be checked here, as the host has neither a script nor a start time and reads the
// computer's own clock.
TEST(HeadlessHost, RealClockIsAPlausibleLocalTime) {
    HeadlessHost host({}, std::nullopt, ".");
    const LocalTime t = host.readClock();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59);
    EXPECT_TRUE(t.second >= 0 && t.second < 60);
}

TEST(ClockOption, AcceptsTheTimeGrammarOnly) {
    const auto t = parseClockOption("1994-07-16 20:13:05.25");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->year, 1994);
    EXPECT_EQ(t->month, 7);
    EXPECT_EQ(t->day, 16);
    EXPECT_EQ(t->hour, 20);
    EXPECT_EQ(t->minute, 13);
    EXPECT_DOUBLE_EQ(t->second, 5.25);
    // From here on the shorter and looser forms: a T in place of the space, a fraction of a
    // second, a leap day, a date alone (which means midnight) and a time without seconds.
    EXPECT_TRUE(parseClockOption("1994-07-16T20:13:05"));
    EXPECT_TRUE(parseClockOption("2000-02-29 23:59:59.999"));
    const auto date = parseClockOption("1994-07-16");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->hour, 0);
    EXPECT_EQ(parseClockOption("1994-07-16 20:13")->minute, 13);
    EXPECT_TRUE(parseClockOption("now"));
    std::string whyNot;
    // 1994 is not a leap year, so its February stops at 28. The reason is written through the
    // pointer, which may be left out, as the other calls do.
    EXPECT_FALSE(parseClockOption("1994-02-29 00:00:00", &whyNot));
    EXPECT_EQ(whyNot, "February 1994 has 28 days");
    // The whole text has to match: a one-digit month, a bare decimal point, a trailing letter and
    // a leading space are refused along with values out of range. Hour 24 and second 60 count as
    // out of range.
    for (const char* bad : {"", "1994-7-16 20:13:05",
                            "1994-07-16 20:13:05.", "1994-07-16 20:13:05x", "1994-07-16_20:13:05",
                            "1994-13-01 00:00:00", "1994-00-10 00:00:00", "1994-02-29 00:00:00",
                            "1994-04-31 00:00:00", "1994-07-16 24:00:00", "1994-07-16 20:60:00",
                            "1994-07-16 20:00:60", " 1994-07-16 20:00:00"}) {
        EXPECT_FALSE(parseClockOption(bad)) << bad;
    }
}

// India is 5 h 30 min ahead of UTC, so 20:13 UTC becomes 01:43 on the 17th. 22:13+02:00 is the
// same instant and must give the same result, while a time without a zone keeps its 20:13 whatever
// TZ says. The half hour catches a conversion that works in whole hours.
TEST(ClockOption, AWrittenZoneIsTakenToTheComputersLocalTime) {
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the text getenv returned; afterwards the
    // old pointer serves only to tell whether TZ was set at all.
    const std::string saved = old ? old : "";
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    const auto utc = parseClockOption("1994-07-16T20:13:05.25Z");
    const auto offset = parseClockOption("1994-07-16 22:13:05.25+02:00");
    const auto plain = parseClockOption("1994-07-16 20:13:05.25");  // local as written
    // TZ is put back before the first assertion. ASSERT_TRUE leaves the test at once, and a
    // failure before this point would leave later tests running in the wrong zone.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    for (const auto& t : {utc, offset}) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->day, 17);
        EXPECT_EQ(t->hour, 1);
        EXPECT_EQ(t->minute, 43);
        EXPECT_DOUBLE_EQ(t->second, 5.25);
    }
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->hour, 20);
}

// The web page reads zoned times and "now" on its own clock (the zone of its Site panel).
std::vector<double> instantsAsked;

// Stands in for a host's own clock. It records each instant it is asked about, which lets the test
// see whether it was called at all, and it refuses instants past 1e11 seconds so that the failing
// path can be reached.
std::optional<LocalTime> tenHoursAhead(double posix_s) {
    instantsAsked.push_back(posix_s);
    if (posix_s > 1e11) return std::nullopt;
    return civilTimeAt(posix_s + 10 * 3600);
}

// 20:13:05.25 UTC plus ten hours is 06:13:05.25 on the 17th. The instant handed to the host's
// clock must be the UTC one, fraction included, and not yet shifted into any zone.
TEST(ClockOption, AHostsClockReadsZonedTimesAndNow) {
    instantsAsked.clear();
    const auto zoned = parseClockOption("1994-07-16T20:13:05.25Z", nullptr, tenHoursAhead);
    ASSERT_TRUE(zoned);
    EXPECT_EQ(instantsAsked.back(), 774389585.25);
    EXPECT_EQ(zoned->day, 17);
    EXPECT_EQ(zoned->hour, 6);
    EXPECT_DOUBLE_EQ(zoned->second, 5.25);
    ASSERT_TRUE(parseClockOption("now", nullptr, tenHoursAhead));
    EXPECT_GT(instantsAsked.back(), 1.7e9);
    const auto plain = parseClockOption("1994-07-16 20:13", nullptr, tenHoursAhead);  // as written
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->hour, 20);
    // Still two calls, for the zoned time and for "now": the plain time was taken as written
    // without asking the host.
    EXPECT_EQ(instantsAsked.size(), 2u);
    std::string whyNot;
    // The start of the year 9999 is about 2.5e11 seconds, beyond what tenHoursAhead accepts. Its
    // empty answer must become a refusal with a reason of its own, since the text itself is well
    // formed.
    EXPECT_FALSE(parseClockOption("9999-01-01T00:00Z", &whyNot, tenHoursAhead));
    EXPECT_EQ(whyNot, "this computer cannot show that instant in its time zone");
}

// Puts attribute a at x = a in the top row, so one picture shows all sixteen palette entries side
// by side.
TEST(PngWriter, EveryAttributeInTheExactPaletteColour) {
    TempDir dir;
    Page page;
    for (int a = 0; a < 16; ++a) page.set(a, 0, static_cast<Attribute>(a));
    Palette palette = kDefaultPalette;
    palette[4] = 20;
    writePagePng(dir.path() / "p.png", page, palette);
    const RgbImage image = readPng(dir.path() / "p.png");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    for (int a = 0; a < 16; ++a) {
        EXPECT_EQ(image.at(a, 0), egaColourToRgb(palette[static_cast<std::size_t>(a)])) << a;
    }
    // The loop trusts egaColourToRgb for its expected values; these written-out colours pin the
    // conversion itself. The far corner shows that the picture covers the full page and that
    // untouched pixels are black.
    EXPECT_EQ(image.at(4, 0), (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(image.at(15, 0), (Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(image.at(639, 349), (Rgb{0, 0, 0}));
    EXPECT_THROW(writePagePng(dir.path() / "missing" / "p.png", page, palette), OutputFileError);
}

TEST(FatalLine, ConvertsTheMessageToCodePage437) {
    EXPECT_EQ(utf8ToCp437("Unzul\xc3\xa4ssiger au\xc3\x9f"), "Unzul\x84ssiger au\xe1");
    // The three bytes of the euro sign make one question mark, and so does the stray byte after
    // it. Unlike the key script parser, which refuses such text, the message conversion must give
    // a result for any input.
    EXPECT_EQ(utf8ToCp437("a\xe2\x82\xac\xff"), "a??");
}

// --- whole runs on a fixture directory ---

constexpr const char* kSettings = "Test settings\r\n 0 \r\n";

std::string dataFile() {
    // The smallest data file the runs need: eleven header lines, then two sections that each open
    // with a 1 and hold one row, with CR LF line ends. Tests also compare the file on disk with a
    // fresh call of this function, so it has to return the same bytes each time.
    std::string bytes;
    for (int i = 1; i <= 11; ++i) bytes += "Header " + std::to_string(i) + "\r\n";
    bytes += "1,feature\r\nGRS,-22,60,10,July 1994\r\nImpacts\r\n";
    bytes += "1,impact\r\nA,16,20,11,-44,183,5,July 1994\r\n";
    return bytes;
}

// Runs write final.png and final.txt at the end.
struct Fixture {
    // The session must stay declared before dir: members are initialised in declaration order, and
    // dir is a reference into the session.
    test::Session session{kSettings, dataFile()};
    const TempDir& dir = session.dir();
    // Scripts are given in the parser's own notation, so "\\r" in a test is a backslash and an r
    // that the parser turns into Enter. The fixed clock makes the screens repeatable, and the
    // result is returned by value, so it doesn't depend on later runs of the same fixture.
    HeadlessResult run(std::string keys) {
        HeadlessOptions options =
            session.options(std::move(keys), LocalTime{1994, 7, 16, 20, 0, 0.0});
        options.screenshot = "final.png";
        options.text = "final.txt";
        return session.run(options);
    }
};

// Running out of keys is a normal end, not an error. The three runs share a directory, so each one
// overwrites final.png and final.txt, and the dump on disk must match the result of the run just
// made.
TEST(HeadlessRun, EndOfScriptEndsWithStatusZeroAndWritesTheFinalScreen) {
    Fixture f;
    for (const char* keys : {"", "\\r", "\\r{idle 5}{wait 61}"}) {
        SCOPED_TRACE(keys);
        const HeadlessResult result = f.run(keys);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.error, "");
        const RgbImage image = readPng(f.dir.path() / "final.png");
        EXPECT_EQ(image.width, 640);
        EXPECT_EQ(image.height, 350);
        EXPECT_EQ(f.dir.read("final.txt"), result.textDump);
        EXPECT_EQ(result.textDump, textDump(result.shown));
    }
    // Without an answer the run stops at the title prompt, and the file is left as it was.
    EXPECT_NE(f.run("").textDump.find("V E L O R I N"), std::string::npos);
    EXPECT_EQ(f.dir.read("velorin5.cfg"), kSettings);
}

TEST(HeadlessRun, ExitCommandEndsOnTheExitScreen) {
    Fixture f;
    // Enter answers the title prompt and the lower-case x is the exit command. The shot behind it
    // would be played by the next poll.
    const HeadlessResult result = f.run("\\rx{shot never.png}");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.mode, DisplayMode::Text);
    EXPECT_NE(f.dir.read("final.txt").find("VELORIN 5.0"), std::string::npos);
    EXPECT_FALSE(f.dir.exists("never.png"));  // the program ended before that poll
}

TEST(HeadlessRun, ShotMidScriptIsWrittenInTheDirectory) {
    Fixture f;
    const HeadlessResult result = f.run("{shot title.png}{text title.txt}");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readPng(f.dir.path() / "title.png").width, 640);
    EXPECT_NE(f.dir.read("title.txt").find("V E L O R I N"), std::string::npos);
}

TEST(HeadlessRun, FatalErrorIsStatusOneWithItsLineOnTheScreen) {
    Fixture f;
    // Removing the settings file makes the start fail. The run still has to write its final
    // picture and text, now showing the error line, so that a failed run can be examined.
    std::filesystem::remove(f.dir.path() / "velorin5.cfg");
    const HeadlessResult result = f.run("\\r");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.error.find("Datei nicht gefunden"), std::string::npos);
    EXPECT_NE(result.error.find("velorin5.cfg"), std::string::npos);
    EXPECT_NE(result.textDump.find(result.error), std::string::npos);
    EXPECT_TRUE(f.dir.exists("final.png"));
    EXPECT_TRUE(f.dir.exists("final.txt"));
}

TEST(HeadlessRun, UnwritableOutputIsStatusOne) {
    Fixture f;
    HeadlessOptions options = f.session.options("");
    // The script ends normally and only the final picture can't be written, which alone must turn
    // the status to 1 and name the file.
    options.screenshot = "missing/final.png";
    const HeadlessResult result = runHeadless(options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.error.find("missing/final.png"), std::string::npos);
}

// An output that is really one of the program's input files must be refused however it is spelled:
// in other letter case, through ./ or sub/.., by absolute path, or through a hard or symbolic
// link.
TEST(HeadlessRun, OutputNamingAnInputFileIsRefusedBeforeAnythingRuns) {
    Fixture f;
    const fs::path dir = f.dir.path();
    fs::create_hard_link(dir / "VELORIN5.DAT", dir / "data-link");
    fs::create_symlink("velorin5.cfg", dir / "settings-link");
    fs::create_symlink("velorin5.cfg", dir / "settings.gif");
    // A chain of links to a file that doesn't exist yet: rec2.gif leads to rec.gif and that to
    // tracks.csv. Writing through it would create an input file, so the check has to follow links
    // even when the target is missing.
    fs::create_symlink("tracks.csv", dir / "rec.gif");  // tracks.csv is missing
    fs::create_symlink("rec.gif", dir / "rec2.gif");
    fs::create_directory(dir / "sub");
    const std::string refused[] = {
        "VELORIN5.DAT",
        "velorin5.CFG",
        "./Tracks.CSV",
        "sub/../velorin5.cfg",
        "data-link",
        "settings-link",
        (dir / "velorin5.cfg").string(),
        "rec.gif",
        "rec2.gif",
    };
    for (const std::string& name : refused) {
        HeadlessOptions screenshot = f.session.options("");
        screenshot.screenshot = name;
        HeadlessOptions text = f.session.options("");
        text.text = name;
        HeadlessOptions record = f.session.options("");
        record.record = name;
        // Each name is tried in the five places that can name an output: the three options and the
        // two script tokens. In the last script a key comes before the token, yet the refusal must
        // come before the run starts.
        for (const HeadlessOptions& options :
             {screenshot, text, record, f.session.options("{shot " + name + "}"),
              f.session.options("\\r{text " + name + "}")}) {
            EXPECT_THROW(runHeadless(options), std::invalid_argument) << name;
        }
    }
    EXPECT_EQ(f.dir.read("velorin5.cfg"), kSettings);
    EXPECT_EQ(f.dir.read("VELORIN5.DAT"), dataFile());
    EXPECT_FALSE(f.dir.exists("tracks.csv"));
    // The same names elsewhere are plain outputs.
    HeadlessOptions elsewhere = f.session.options("{text sub/tracks.csv}");
    // Refusal depends on which file is meant and not on its name alone. The picture is a PNG even
    // under this name, as the reader below shows.
    elsewhere.screenshot = "sub/velorin5.cfg";
    EXPECT_EQ(runHeadless(elsewhere).exitStatus, 0);
    EXPECT_EQ(readPng(dir / "sub/velorin5.cfg").width, 640);
}

TEST(HeadlessRun, MalformedScriptIsRefusedBeforeAnythingRuns) {
    Fixture f;
    // The first key is valid, so a parser that worked along with the run would already have
    // started the program. The whole script is parsed first, and the exception reaches the caller
    // instead of becoming an exit status.
    EXPECT_THROW(f.run("\\r{bogus}"), std::invalid_argument);
    EXPECT_FALSE(f.dir.exists("final.png"));
}

// --- the real binary ---

std::string quoted(const std::string& text) {
    // Makes one shell word of any text: single quotes keep everything literal, and a quote inside
    // closes the word, adds an escaped quote and opens it again, so it's becomes 'it'\''s'. An
    // empty text becomes '' and still reaches the binary as an argument.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the binary in `directory` with `args`; returns its exit status, stdout and stderr kept.
// `before` runs in the same shell first; `output` says where standard output goes.
int runBinary(const TempDir& directory, const std::vector<std::string>& args,
              const std::string& before = "true", const std::string& output = ">stdout.txt") {
    // The directory change, and whatever `before` exports or limits, happens in the shell that
    // std::system starts, so the test process keeps its own directory, TZ and limits. The steps
    // are joined by &&, so the binary runs only if the earlier ones succeed.
    std::string command =
        "cd " + quoted(directory.path().string()) + " && " + before + " && " + VELORIN_BINARY;
    for (const std::string& arg : args) command.append(1, ' ').append(quoted(arg));
    // Standard input is /dev/null so that no run can wait for a terminal. stderr.txt is
    // overwritten by each run and so holds the messages of the latest one only.
    command += " " + output + " 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which no test expects, so it can't pass for one
    // of the statuses 0, 1 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Binary, EmptyScriptWritesAPictureAndATextDump) {
    Fixture f;
    ASSERT_EQ(runBinary(f.dir, {"--headless", "--keys", "", "--clock", "1994-07-16 20:00:00",
                                "--screenshot", "shot.png", "--text", "screen.txt"}),
              0)
        << f.dir.read("stderr.txt");
    const RgbImage image = readPng(f.dir.path() / "shot.png");
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 350);
    EXPECT_NE(f.dir.read("screen.txt").find("V E L O R I N"), std::string::npos);
    EXPECT_EQ(f.dir.read("stderr.txt"), "");
}

TEST(Binary, FatalErrorExitsOneWithTheLineOnStandardError) {
    // The directory has neither settings nor data file. The message must reach standard error as
    // well as the screen, since nothing else was asked to be written.
    TempDir empty;
    EXPECT_EQ(runBinary(empty, {"--headless", "--keys", ""}), 1);
    EXPECT_NE(empty.read("stderr.txt").find("Datei nicht gefunden"), std::string::npos);
}

TEST(Binary, HelpAndVersion) {
    TempDir dir;
    EXPECT_EQ(runBinary(dir, {"--version"}), 0);
    EXPECT_EQ(dir.read("stdout.txt"), "VELORIN 5.0\n");
    EXPECT_EQ(runBinary(dir, {"--help"}), 0);
    EXPECT_NE(dir.read("stdout.txt").find("--headless --keys SCRIPT"), std::string::npos);
    // The keys beside the menu, which only the last help page shows in the program.
    const std::string manual =
        TempDir::readFile(fs::path(VELORIN_SOURCE_DIR) / "packaging" / "velorin.1");
    for (const char* key : {"\n  N ", "F11 or Alt+Enter", "Ctrl+F5"})
        EXPECT_NE(dir.read("stdout.txt").find(key), std::string::npos) << key;
    for (const char* key : {"\n.B N n\n", "Alt+Enter", "F11", "\n.B Ctrl+F5\n"})
        EXPECT_NE(manual.find(key), std::string::npos) << key;
}

TEST(Binary, HelpAndVersionThatCannotBeWrittenFail) {
    TempDir dir;
    for (const char* option : {"--help", "--version"}) {
        // Two ways for output to fail: /dev/full opens normally but refuses each write for lack of
        // space, and >&- starts the program with standard output closed.
        for (const char* output : {">/dev/full", ">&-"}) {
            EXPECT_EQ(runBinary(dir, {option}, "true", output), 1) << option << " " << output;
            EXPECT_NE(dir.read("stderr.txt"), "") << option << " " << output;
        }
    }
}

TEST(Binary, EveryCommandThatCannotWriteItsOutputSaysSoAndFails) {
    Fixture f;
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"--version"},
        {"cm", "2026-03-01 21:30"},
        {"cm", "--help"},
        {"transits", "--help"},
        {"transits", "--from", "2026-03-18", "--days", "1"},
        {"transits", "--from", "2026-03-18", "--days", "1", "--format", "ics"},
        {"moons", "--help"},
        {"moons", "--from", "2026-03-18", "--days", "1", "--format", "csv"},
        {"tonight", "--site", "52.52,13.405", "--date", "2026-03-16", "--format", "ics"},
    };
    for (const auto& args : commands) {
        for (const char* output : {">/dev/full", ">&-"}) {
            const std::string shown = args.back() + " " + output;
            EXPECT_EQ(runBinary(f.dir, args, "true", output), 1) << shown;
            const std::string err = f.dir.read("stderr.txt");
            EXPECT_NE(err.find("cannot write to standard output"), std::string::npos)
                << shown << ": " << err;
            // Exactly one line end means one message: the failure is not reported a second time by
            // another layer on the way out.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << shown << ": " << err;
        }
    }
}

TEST(Binary, CommandLineTextInMessagesIsEscapedForTheTerminal) {
    Fixture f;
    // The link gives one name that holds an escape sequence and also leads to an input file, so
    // the refusal of an input file has to print that name as well.
    ASSERT_EQ(::symlink("VELORIN5.DAT", (f.dir.path() / "a\x1b[2J.gif").c_str()), 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus\x1b]0;owned\a"},
        {"--headless", "--clock", "1994-07-16\r20:00"},
        {"--headless", "--site", "1,\x1b[2J"},
        {"--record", "x\x1b[2J\ny.png"},
        {"--record", "a\x1b[2J.gif"},  // the window's refusal of an input file, before it opens
        {"cm", "2026-03-01\x1b[2J"},
        {"cm", "--x\x9b" "2J"},
        {"transits", "--feature", "G\nRS"},
        {"transits", "--days", "\x1b[2J"},
        {"moons", "--moon", "I\x1b[2J"},
        {"tonight", "--site", "1,2", "--date", "2026-03-16\x1b[2J"},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(runBinary(f.dir, args), 2) << args.back();
        const std::string err = f.dir.read("stderr.txt");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // None of the raw control bytes may reach the terminal. 0x9b is the one-byte form of ESC
        // [, and the next check looks for the same character in UTF-8. Line feeds inside an
        // argument are covered by the count above: the message must stay one line.
        EXPECT_EQ(err.find_first_of("\x1b\a\r\x9b"), std::string::npos) << err;
        EXPECT_EQ(err.find("\xc2\x9b"), std::string::npos) << err;
    }
    // stderr.txt now holds the last case, which shows that the bytes are written out as visible
    // text and not just dropped.
    EXPECT_NE(f.dir.read("stderr.txt").find("\\x1b[2J"), std::string::npos);
}

// A misspelt zone is a warning and not an error: the run goes on and exits with 0. It is given
// only when local time is really derived, from the computer's clock in the first run and from a
// time written with Z in the second.
TEST(Binary, ATzThatNamesNoZoneIsSaidWhereTheLocalClockIsUsed) {
    Fixture f;
    EXPECT_EQ(runBinary(f.dir, {"--headless", "--keys", ""}, "export TZ=Europe/Berln"), 0);
    const std::string err = f.dir.read("stderr.txt");
    EXPECT_NE(err.find("TZ='Europe/Berln' names no time zone"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(runBinary(f.dir, {"--headless", "--keys", "", "--clock", "1994-07-16T20:00Z"},
                        "export TZ=Europe/Berln"),
              0);
    EXPECT_NE(f.dir.read("stderr.txt"), "");
    // A clock standing still at a local time as written uses no zone.
    EXPECT_EQ(runBinary(f.dir, {"--headless", "--keys", "", "--clock", "1994-07-16 20:00"},
                        "export TZ=Europe/Berln"),
              0);
    EXPECT_EQ(f.dir.read("stderr.txt"), "");
    EXPECT_EQ(runBinary(f.dir, {"--headless", "--keys", ""}, "export TZ=Europe/Berlin"), 0);
    EXPECT_EQ(f.dir.read("stderr.txt"), "");
}

// The forms "--keys a" and "--keys=b" count as the same option, as do --help and -h, and repeating
// the same value doesn't help. The message names the option as it was typed the second time.
TEST(Binary, OptionGivenTwiceIsAUsageError) {
    const struct {
        std::vector<std::string> args;
        std::string option;
    } cases[] = {
        {{"--headless", "--headless"}, "--headless"},
        {{"--headless", "--keys", "a", "--keys=b"}, "--keys"},
        {{"--headless", "--text", "a.txt", "--text", "a.txt"}, "--text"},
        {{"--help", "-h"}, "-h"},
        {{"--version", "--version"}, "--version"},
    };
    Fixture f;
    for (const auto& c : cases) {
        EXPECT_EQ(runBinary(f.dir, c.args), 2) << c.option;
        EXPECT_EQ(f.dir.read("stderr.txt"),
                  "velorin: " + c.option + " is given twice (see velorin --help)\n");
    }
}

TEST(Binary, KeysFileTakesScriptsTooLongForACommandLine) {
    Fixture f;
    // Linux accepts at most 128 KiB in a single argument, and this script passes 200 KiB. {idle 0}
    // takes no poll, so the 25,600 copies add length without adding time: Enter, then the text
    // dump, is all that happens.
    std::string script = "\\r";
    while (script.size() < 200 * 1024) script += "{idle 0}";
    f.dir.write("keys.txt", script + "{text typed.txt}");
    ASSERT_EQ(runBinary(f.dir, {"--headless", "--keys-file", "keys.txt", "--clock",
                                "1994-07-16 20:00:00"}),
              0)
        << f.dir.read("stderr.txt");
    EXPECT_NE(f.dir.read("typed.txt").find("Local Date"), std::string::npos)
        << f.dir.read("typed.txt");

    // Opening a pipe that has no writer would block, so a keys file that is not a regular file has
    // to be refused without waiting on it.
    ASSERT_EQ(::mkfifo((f.dir.path() / "fifo").c_str(), 0600), 0);
    f.dir.write("huge.txt", "");
    // One MiB above the 16 MiB a keys file may have. Resizing leaves a hole, so the file takes
    // hardly any disk space.
    fs::resize_file(f.dir.path() / "huge.txt", 17u << 20);  // sparse
    f.dir.write("bad.txt", "\\q");
    const std::vector<std::vector<std::string>> refused = {
        {"--headless", "--keys-file", "missing.txt"},
        {"--headless", "--keys-file", "fifo"},
        {"--headless", "--keys-file", "."},
        {"--headless", "--keys-file", "huge.txt"},
        {"--headless", "--keys-file", "bad.txt"},
        {"--headless", "--keys-file", ""},
        {"--headless", "--keys", "", "--keys-file", "keys.txt"},
        {"--keys-file", "keys.txt"},
    };
    for (const auto& args : refused) {
        EXPECT_EQ(runBinary(f.dir, args), 2) << args.back();
        EXPECT_NE(f.dir.read("stderr.txt"), "") << args.back();
    }
}

// Answering the title prompt with a new number makes the program rewrite its settings. The file is
// 3007 bytes, more than one block of `ulimit -f` whether the shell counts 512 or 1024 bytes. Going
// over the limit raises SIGXFSZ, which ends a process by default; the write has to fail as an
// ordinary error instead.
TEST(Binary, FileSizeLimitIsADiskFullErrorNotADeath) {
    const std::string settings = std::string(3000, 'z') + "\r\n 5 \r\n";
    test::Session session(settings, dataFile());
    EXPECT_EQ(runBinary(session.dir(), {"--headless", "--keys", "3\\r"}, "ulimit -f 1"), 1);
    EXPECT_EQ(session.dir().read("stderr.txt").rfind("Diskette/Festplatte voll: velorin5.cfg", 0),
              0u)
        << session.dir().read("stderr.txt");
    // The old settings must survive whole, so the file can't be cut short before the new contents
    // are known to be written.
    EXPECT_EQ(session.dir().read("velorin5.cfg"), settings);
}

// Status 2 is kept for command lines that can't be used, apart from 1 for runs that fail. The
// cases cover unknown words, missing, empty or malformed values, options given without the one
// they depend on, frame rates of 0 and below or above 100, and recordings that can't be created
// where they are named.
TEST(Binary, UnusableCommandLinesExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"window"},
        {"--keys", "x"},
        {"--headless", "--keys"},
        {"--headless", "--keys", "{Foo}"},
        {"--headless", "--keys", "\\q"},
        {"--headless", "--clock", "1994-13-01 00:00:00"},
        {"--headless", "--clock", "tomorrow"},
        {"--headless", "--screenshot", ""},
        {"--headless", "--text"},
        {"--version=2"},
        {"--headless", "--record", "r.gif", "--fps", "0"},
        {"--headless", "--record", "r.gif", "--fps", "-1"},
        {"--headless", "--record", "r.gif", "--fps", "101"},
        {"--headless", "--record", "r.gif", "--fps", "10.5"},
        {"--headless", "--record", "r.gif", "--fps", "ten"},
        {"--headless", "--record", "r.gif", "--fps="},
        {"--record", "r.gif", "--fps", "1000"},
        {"--headless", "--fps", "10"},
        {"--headless", "--record", "VELORIN5.DAT"},
        {"--headless", "--record", ".gif"},
        {"--headless", "--record", "missing/r.gif"},
        {"--headless", "--aspect=yes"},
    };
    Fixture f;
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(runBinary(f.dir, args), 2) << shown;
        EXPECT_NE(f.dir.read("stderr.txt"), "") << shown;
    }
    // None of the refused command lines may have touched the settings file the runs share.
    EXPECT_EQ(f.dir.read("velorin5.cfg"), kSettings);
}

}  // namespace
}  // namespace velorin
