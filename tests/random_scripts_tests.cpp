// Random key scripts on random settings, data and tracks files. Each run plays in a child process
// with a time limit, so a crash, a sanitizer report or a hang is caught and named; a run that ends
// must end at the script's end, at X or with a fatal error, and leave the settings file in place
// with nothing beside it. One test uses a fixed seed, one a new seed every time, printed.
//
// Replay: VELORIN_RANDOM_SEED=N (and VELORIN_RANDOM_CASE=I for one case) with
// --gtest_filter=RandomScripts.NewSeed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/InputFiles.h"
#include "hosts/headless/HeadlessRunner.h"
#include "support/TempDir.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

// Played by FixedSeed through the same playSeed as NewSeed, so a case that fails here can be
// replayed by giving this number in VELORIN_RANDOM_SEED to NewSeed.
constexpr std::uint64_t kFixedSeed = 19940716;
constexpr int kCasesPerSeed = 1500;
constexpr unsigned kTimeLimit_s = 20;  // per run, generous for sanitizer builds

// One engine serves a whole case, so each draw shifts all later ones: adding, removing or
// reordering a draw in a generator below turns every known seed into different cases. The standard
// distributions differ between libraries too, so a seed is repeatable only with the same one.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // Both ends are included, and low must not exceed high; real() below leaves its upper end out.
    int between(int low, int high) { return std::uniform_int_distribution(low, high)(engine_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
    double real(double low, double high) {
        return std::uniform_real_distribution(low, high)(engine_);
    }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(N) - 1))];
    }

    // The three rates stay 0 until makeCase sets them, once per case; text() and number() read
    // them for every character or item.
    double extremeRate = 0;    // of numbers that are extreme but valid
    double noNumberRate = 0;   // of numbers that are not numbers
    double structureRate = 0;  // of characters of text items that end or join items

private:
    std::mt19937_64 engine_;
};

// The seed of case `index` of `seed`, so that one case can be replayed alone.
std::uint64_t caseSeed(std::uint64_t seed, int index) {
    // The mixing steps of SplitMix64, on unsigned arithmetic that wraps. Each step can be inverted
    // and the multiplier is odd, so different indexes of one seed get different case seeds, and
    // neighbouring ones share no visible pattern.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15u * static_cast<std::uint64_t>(index + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// A text item. Commas, quotes and line ends, which split or join items, come at the case's rate.
std::string text(Random& r, int maxLength) {
    static constexpr std::array<char, 7> kOdd = {' ', '-', '.', 'e', '9', '\t', '\x8f'};
    static constexpr std::array<char, 4> kStructure = {',', '"', '\r', '\n'};
    std::string out;
    const int length = r.between(0, maxLength);
    for (int i = 0; i < length; ++i) {
        if (r.chance(r.structureRate)) {
            out += r.pick(kStructure);
        } else {
            // The range from 'A' to 'z' also takes in the six characters between the two
            // alphabets, among them the backslash.
            out += r.chance(0.1) ? r.pick(kOdd) : static_cast<char>(r.between('A', 'z'));
        }
    }
    return out;
}

// A numeric item or entry: mostly ordinary values in [low, high]; at the case's rates an extreme
// number or something that is no number at all.
std::string number(Random& r, double low, double high) {
    // All of these fit a double but strain what comes after: 1e-320 is subnormal, 2147483648 is
    // one more than a 32-bit int holds, and 1e19 is past a signed 64-bit integer.
    static constexpr std::array<const char*, 10> kExtreme = {
        "1e308", "-1e308", "1e-320", "-0", "9e15", "-9e15", "2147483648", "1e19", "0", ".5",
    };
    static constexpr std::array<const char*, 8> kNoNumber = {
        "", "x", "1e309", "nan", "inf", "1d2", "&H10", "--1",
    };
    // The extreme draw goes first, so the second rate applies only to what it leaves: with 0.05
    // and 0.01, 0.95 * 0.01 = 0.95 % of items are no number.
    if (r.chance(r.extremeRate)) return r.pick(kExtreme);
    if (r.chance(r.noNumberRate)) return r.pick(kNoNumber);
    const double value = r.real(low, high);
    char buffer[64];
    if (r.chance(0.6)) {
        // Rounding can reach either end of the range and can print "-0", as for -0.3.
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", r.between(1, 6), value);
    }
    return buffer;
}

// CR LF in 80 % of draws, a bare LF in 10 % and a comma in 10 %; the comma runs the next line's
// first item on into this line.
std::string lineEnd(Random& r) { return r.chance(0.8) ? "\r\n" : r.chance(0.5) ? "\n" : ","; }

std::string settingsFile(Random& r) {
    std::string file =
        r.chance(0.1) ? std::string(1, '"').append(text(r, 20)).append(1, '"') : text(r, 30);
    file += lineEnd(r) + number(r, -14, 14) + (r.chance(0.9) ? "\r\n" : "");
    // Both ends count: the cut can leave the file whole or empty. checkRun skips its check for a
    // lost settings file when the file started out empty.
    if (r.chance(0.05)) file.resize(static_cast<std::size_t>(r.between(0, int(file.size()))));
    return file;
}

std::string dataFile(Random& r) {
    std::string file;
    for (int i = 0; i < 11; ++i) file += text(r, 40) + "\r\n";
    // A usual count is 1 to `usual`; one in twenty is drawn from 0 to 22 instead.
    const auto count = [&](int usual) {
        return r.chance(0.05) ? r.between(0, 22) : r.between(1, usual);
    };
    const int features = count(6);
    // The count announced and the records written normally agree, but can part in three ways: a
    // separate draw here, the limit of 21 (22 announced, 21 written), or an arbitrary number in
    // place of the announced count. The impacts below work alike.
    const int featureRecords = r.chance(0.05) ? r.between(0, 22) : std::min(features, 21);
    file += (r.chance(0.05) ? number(r, -5, 30) : std::to_string(features)) + ",features\r\n";
    for (int i = 0; i < featureRecords; ++i) {
        file += text(r, 4) + "," + number(r, -80, 80) + "," + number(r, -30, 390) + "," +
                number(r, 0, 70) + "," + text(r, 6) + lineEnd(r);
    }
    file += "impacts\r\n";
    const int impacts = count(10);
    const int impactRecords = r.chance(0.05) ? r.between(0, 22) : std::min(impacts, 21);
    file += (r.chance(0.05) ? number(r, -5, 30) : std::to_string(impacts)) + ",impacts\r\n";
    for (int i = 0; i < impactRecords; ++i) {
        file += text(r, 3) + "," + number(r, 14, 24) + "," + number(r, 0, 24) + "," +
                number(r, 0, 60) + "," + number(r, -60, -30) + "," + number(r, 0, 360) + "," +
                number(r, 0, 25) + "," + text(r, 6) + "\r\n";
    }
    // Overwritten bytes can hit separators and counts, so a file may lose its structure even in a
    // case whose structureRate is 0. The cut comes afterwards and may remove the changed bytes
    // again.
    if (r.chance(0.1)) {
        for (int flips = r.between(1, 4); flips > 0 && !file.empty(); --flips) {
            file[static_cast<std::size_t>(r.between(0, int(file.size()) - 1))] =
                static_cast<char>(r.between(0, 255));
        }
    }
    if (r.chance(0.05)) file.resize(static_cast<std::size_t>(r.between(0, int(file.size()))));
    return file;
}

// Tracks of the features named GRS and of a name of no feature; dates in order, mostly.
std::string tracksFile(Random& r) {
    std::string file = "feature,date,longitude_deg,source\n";
    int year = r.between(1, 9990);
    for (int rows = r.between(0, 8); rows > 0; --rows) {
        // One row in twenty steps back a year, which breaks the date order. Eight rows can climb
        // past 9999 (9990 + 4 * 3 = 10002), so the year is clamped to keep the date at ten
        // characters; days stop at 28 to exist in every month.
        year += r.chance(0.95) ? r.between(1, 3) : -1;
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", std::clamp(year, 0, 9999),
                      r.between(1, 12), r.between(1, 28));
        file += std::string(r.chance(0.8) ? "GRS" : "X") + "," + date + "," + number(r, -10, 370) +
                "," + text(r, 8) + "\n";
    }
    return file;
}

// A typed entry in key-script form: characters, sometimes corrected, then Enter.
std::string entry(Random& r, double low, double high) {
    std::string keys = number(r, low, high);
    // A single \b follows one to three x's, so it balances only the case of one x.
    if (r.chance(0.1)) keys += std::string(static_cast<std::size_t>(r.between(1, 3)), 'x') + "\\b";
    // Added whatever the length of the entry, so there can be more corrections than characters
    // when the number is short or empty.
    if (r.chance(0.05)) keys += "\\b\\b";
    return keys + "\\r";
}

std::string keyScript(Random& r) {
    static constexpr std::array<const char*, 26> kKeys = {
        "M",    "m",     "T",    "t",      "H",      "h",     "L",    "G",   "C",
        "I",    "i",     "c",    "\\r",    "\\b",    "\\e",   "\\t",  " ",   "q",
        "{F1}", "{F10}", "{Up}", "{Left}", "{PgDn}", "{Del}", "\\\\", "\\{",
    };
    std::string keys;
    if (r.chance(0.8)) {
        keys += "\\r";
    } else {
        keys += entry(r, -30, 30);
        if (r.chance(0.5)) keys += entry(r, -12, 12);
    }
    for (int commands = r.between(0, 25); commands > 0; --commands) {
        // The limits below are cumulative percentages: 45 % single keys, 10 % each for A, D, waits
        // and idles, 5 % each for ? and a literal character, 2 % for files and 3 % for X.
        const int kind = r.between(0, 99);
        if (kind < 45) {
            keys += r.pick(kKeys);
        } else if (kind < 55) {
            keys += "A" + entry(r, -600, 600) + "{idle " + std::to_string(r.between(0, 4)) + "}" +
                    r.pick(kKeys);
        } else if (kind < 65) {
            // Each part is drawn by itself, so impossible dates such as day 31 of month 2 occur.
            keys += "D" + entry(r, 1, 12) + entry(r, 1, 31) + entry(r, 1900, 2100) +
                    entry(r, 0, 23) + entry(r, 0, 59);
        } else if (kind < 70) {
            keys += "?";
            for (int pages = r.between(0, 8); pages > 0; --pages)
                keys += r.chance(0.8) ? "\\r" : "x";
        } else if (kind < 80) {
            char seconds[32];
            // One wait in twenty may reach 1e9 seconds, yet the run has to end within kTimeLimit_s
            // of real time. The longest text, ten digits with two decimals, fits the buffer.
            std::snprintf(seconds, sizeof seconds, "%.*f", r.between(0, 2),
                          r.chance(0.05) ? r.real(0, 1e9) : r.real(0, 4000));
            keys += std::string("{wait ") + seconds + "}";
        } else if (kind < 90) {
            keys += "{idle " + std::to_string(r.between(0, 30)) + "}";
        } else if (kind < 95) {
            const char c = static_cast<char>(r.between(' ', '~'));
            // Backslash and brace introduce escapes and commands in a key script, so as plain
            // characters they need a backslash in front.
            if (c == '\\' || c == '{') keys += '\\';
            keys += c;
        } else if (kind < 97) {
            // These names must also be in the list of expected files in checkRun, or the run
            // counts as having left something behind.
            keys += r.chance(0.5) ? "{text mid.txt}" : "{shot mid.png}";
        } else {
            // Generation goes on after an X, so a script may hold keys that come after the end of
            // the run.
            keys += "X";
        }
    }
    return keys;
}

// Complete before the fork, so the parent can still print every input when the child crashes.
// Without a value in `tracks` no tracks file is written, which is not the same as an empty one.
struct Case {
    std::string settings;
    std::string data;
    std::optional<std::string> tracks;
    std::string keys;
    LocalTime clock;
    bool finalFiles = false;
    bool record = false;
};

Case makeCase(std::uint64_t seed) {
    Random r(seed);
    // The rates come first because the generators below read them. All three are 0 in 0.5 * 0.8 *
    // 0.8 = 32 % of cases. A usual data file has some 43 numbers, so a rate of 0.05 puts about two
    // extreme ones in it.
    r.extremeRate = r.chance(0.5) ? 0 : r.chance(0.5) ? 0.01 : 0.05;
    r.noNumberRate = r.chance(0.8) ? 0 : 0.01;
    r.structureRate = r.chance(0.8) ? 0 : 0.005;
    Case c;
    c.settings = settingsFile(r);
    c.data = dataFile(r);
    if (r.chance(0.3)) c.tracks = tracksFile(r);
    c.keys = keyScript(r);
    c.clock.year = r.chance(0.6) ? 1994 : r.between(1, 9999);
    c.clock.month = r.chance(0.6) ? 7 : r.between(1, 12);
    c.clock.day = r.between(1, 28);
    c.clock.hour = r.between(0, 23);
    c.clock.minute = r.between(0, 59);
    c.clock.second = r.real(0, 59.999);
    c.finalFiles = r.chance(0.1);
    c.record = r.chance(0.03);
    return c;
}

std::string escaped(const std::string& bytes) {
    std::string out;
    for (const char ch : bytes) {
        // Where char is signed, a byte such as 0x8f would be negative and print as more than two
        // hex digits. Doubling the backslash keeps the result unambiguous.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 32 && c < 127) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::vector<std::string> entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the reported name the same on each replay.
    std::sort(names.begin(), names.end());
    return names;
}

// In the child: plays the case and checks how it ended; never returns.
void checkRun(const Case& c, const std::filesystem::path& dir) {
    HeadlessOptions options;
    options.keys = c.keys;
    options.clock = c.clock;
    options.directory = dir;
    if (c.finalFiles) {
        options.screenshot = "final.png";
        options.text = "final.txt";
    }
    if (c.record) options.record = "run.gif";
    const HeadlessResult result = runHeadless(options);
    // Returns normally when all checks hold and throws otherwise. Later checks overwrite `fault`,
    // so the last one that fails is reported.
    std::string fault;
    if (result.exitStatus != 0 && result.exitStatus != 1) fault = "exit status not 0 or 1";
    // Status 1 needs an error line and any other status must have none: 1 with an empty line
    // compares true with true, a fault; 0 with an empty line does not.
    if ((result.exitStatus == 1) == result.error.empty()) fault = "error line and status disagree";
    static constexpr std::array<const char*, 9> kMessages = {
        fatal::kFileNotFound,        fatal::kInputPastEnd, fatal::kIndexOutOfRange,
        fatal::kIllegalFunctionCall, fatal::kAccessDenied, fatal::kDiskFull,
        fatal::kDeviceIoError,       fatal::kNotANumber,   fatal::kNegativeSize,
    };
    // The errors of the tracks file are in English and begin with its name.
    if (!result.error.empty() && !result.error.starts_with("tracks.csv") &&
        std::none_of(kMessages.begin(), kMessages.end(),
                     [&](const char* message) { return result.error.starts_with(message); })) {
        fault = "not one of the fatal messages";
    }
    if (!c.settings.empty() && test::TempDir::readFile(dir / "velorin5.cfg").empty())
        fault = "the settings file was lost";
    for (const std::string& name : entries(dir)) {
        static const std::array<std::string, 8> kExpected = {
            "VELORIN5.DAT", "velorin5.cfg", "tracks.csv", "mid.txt",
            "mid.png",      "final.png",    "final.txt",  "run.gif"};
        if (std::find(kExpected.begin(), kExpected.end(), name) == kExpected.end())
            fault = "left behind: " + name;
    }
    if (!fault.empty()) throw std::runtime_error(fault + " (error line: " + result.error + ")");
}

// In the child: plays the case and checks how it ended; exit status 0 when all is well.
[[noreturn]] void playInChild(const Case& c, const std::filesystem::path& dir) {
    ::alarm(kTimeLimit_s);
    // The alarm already runs here. SIGALRM's default action ends the process, which play()
    // recognises as a hang; an exception not derived from std::exception also ends it by a signal,
    // through std::terminate.
    try {
        checkRun(c, dir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        // _exit flushes no streams and runs no destructors or exit handlers, so the copies the
        // child has of the parent's objects, the TempDir among them, are left alone.
        std::fflush(stderr);
        ::_exit(3);
    }
    ::_exit(0);
}

// Empty when the case ran as it should; else what went wrong.
std::string play(const Case& c) {
    const test::TempDir dir;
    dir.write("velorin5.cfg", c.settings);
    dir.write("VELORIN5.DAT", c.data);
    if (c.tracks) dir.write("tracks.csv", *c.tracks);
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) playInChild(c, dir.path());
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    // Tested before the general signal branch, which would otherwise report a timeout as just
    // another signal.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        return "no end within " + std::to_string(kTimeLimit_s) + " s";
    }
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status)) + " (see its output above)";
}

std::optional<std::uint64_t> environmentNumber(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty both mean no number; text that does not start with a number reads as 0.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::strtoull(value, nullptr, 10);
}

void playSeed(std::uint64_t seed) {
    const std::optional<std::uint64_t> only = environmentNumber("VELORIN_RANDOM_CASE");
    for (int index = 0; index < kCasesPerSeed; ++index) {
        // Skipping is enough to reach a single case, since its seed depends on the index and not
        // on the cases before it. The setting applies to both tests.
        if (only && static_cast<std::uint64_t>(index) != *only) continue;
        const Case c = makeCase(caseSeed(seed, index));
        const std::string fault = play(c);
        // The assertion leaves playSeed at the first fault, so later cases are not played. The
        // keys are printable ASCII as generated and go out as they are; the file contents need
        // escaping.
        ASSERT_EQ(fault, "") << "seed " << seed << ", case " << index
                             << " (replay: VELORIN_RANDOM_SEED=" << seed
                             << " VELORIN_RANDOM_CASE=" << index
                             << " velorin_tests --gtest_filter=RandomScripts.NewSeed)\n"
                             << "  keys:     " << c.keys << "\n"
                             << "  clock:    " << c.clock.year << "-" << c.clock.month << "-"
                             << c.clock.day << " " << c.clock.hour << ":" << c.clock.minute << ":"
                             << c.clock.second << "\n"
                             << "  settings: " << escaped(c.settings) << "\n"
                             << "  data:     " << escaped(c.data) << "\n"
                             << "  tracks:   " << (c.tracks ? escaped(*c.tracks) : "none");
    }
}

TEST(RandomScripts, FixedSeed) { playSeed(kFixedSeed); }

TEST(RandomScripts, NewSeed) {
    // Each random_device draw gives 32 bits; the first is widened before the shift so that the two
    // fill all 64.
    const std::uint64_t seed =
        environmentNumber("VELORIN_RANDOM_SEED")
            .value_or((std::uint64_t{std::random_device{}()} << 32) | std::random_device{}());
    // Printed before any case is played, and flushed by play() ahead of its first fork, so the
    // seed is known even if the test program itself is stopped.
    std::printf("random seed: %llu\n", static_cast<unsigned long long>(seed));
    RecordProperty("seed", std::to_string(seed));
    playSeed(seed);
}

}  // namespace
}  // namespace velorin
