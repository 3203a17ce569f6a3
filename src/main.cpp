// The entry point: the window on SDL2 in the current directory, or a headless run that plays a
// key script and writes the final screen as files. Exit status 0 at the program's end or the
// script's, 1 after a fatal error, 2 for a command line that cannot be used.

#include <charconv>
#include <cmath>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/MoonsCommand.h"
#include "cli/PrepareFolderCommand.h"
#include "cli/Subcommands.h"
#include "cli/TonightCommand.h"
#include "commands/ClockOption.h"
#include "commands/DataFolder.h"
#include "commands/InputFiles.h"
#include "commands/RunOnHost.h"
#include "commands/SettingsText.h"
#include "ega/Font.h"
#include "files/RegularFile.h"
#include "hosts/headless/HeadlessRunner.h"
#include "hosts/window/WindowModule.h"
#include "observing/SiteText.h"
#include "pictures/GifRecorder.h"
#include "text/NumberFormat.h"
#include "text/TerminalText.h"
#include "text/Words.h"
#include "time/TimeText.h"
#include "time/TimeZone.h"

namespace {

using namespace velorin;

// Printed as it stands by --help. The limits quoted in it (1 to 100 frames, 16 MiB) are plain
// text: a change to kMaxRecordFps or kMaxKeysFile_bytes does not reach them, nor the wording of
// the error messages further down.
constexpr const char* kUsage =
    "Usage:\n"
    "  velorin                  open the window; VELORIN5.DAT, velorin5.cfg and the optional\n"
    "                           tracks.csv are read from the current directory\n"
    "  velorin --headless --keys SCRIPT [--clock TIME] [--screenshot FILE.png] [--text FILE]\n"
    "                           run without a window, typing the keys of SCRIPT\n"
    "  velorin cm [TIME]        Jupiter's central meridian at TIME (UT unless it names a zone;\n"
    "                           default now) in Systems I, II and III\n"
    "  velorin transits [OPTIONS]\n"
    "                           list the transits of the features across Jupiter's central\n"
    "                           meridian ('velorin transits --help')\n"
    "  velorin moons [OPTIONS]  list the transits, shadows, eclipses and occultations of\n"
    "                           Jupiter's moons ('velorin moons --help')\n"
    "  velorin tonight --site LAT,LON[,H] [OPTIONS]\n"
    "                           the coming night at the site on one screen\n"
    "                           ('velorin tonight --help')\n"
    "  velorin track add FEATURE TIME [--note TEXT]\n"
    "                           add a transit of FEATURE you timed at TIME (UT unless it names\n"
    "                           a zone) to tracks.csv ('velorin track --help')\n"
    "  velorin prepare-folder SHIPPED_DIR [FOLDER]\n"
    "                           make the folder of VELORIN's files ready, as ./run and the\n"
    "                           installed velorin do first ('velorin prepare-folder --help')\n"
    "  velorin --help | --version\n"
    "\n"
    "Keys of the program (capitals or not, except M T H forward and m t h back):\n"
    "  X exit    D date and time (UT)    C the clock's time    L labels    G grid\n"
    "  M T H     forward or back by 1 minute, 10 minutes, 1 hour\n"
    "  I         the time of the first impact         A animate (Enter stops)\n"
    "  ?         help: the commands, the features and impacts, the keys below\n"
    "  N         the transits of the next 24 hours from the time on display\n"
    "  J         the events of Jupiter's moons in the next 24 hours from it\n"
    "  S         the moons' shadows and the moons in transit on the view, on and off\n"
    "  F11 or Alt+Enter\n"
    "            full screen on and off (in the window and on the web page)\n"
    "  Ctrl+F5   in the window: save the screen as captures/velorin-NNNN.png;\n"
    "            the window's title names the picture for a few seconds\n"
    "\n"
    "Pictures (window and headless):\n"
    "  --record FILE.gif    every picture shown, as an animated GIF that loops\n"
    "  --fps N              frames per second of the recording, 1 to 100 (default 10)\n"
    "  --aspect             pictures at 4:3 in square pixels: screenshots and Ctrl+F5 1280 x 960\n"
    "                       as the window scales them, the recording 640 x 480; without it\n"
    "                       640 x 350, one pixel per pixel (the files say the pixels' shape)\n"
    "\n"
    "Observing (window and headless):\n"
    "  --site LAT,LON[,H]   the observer's latitude and longitude in degrees, north and east\n"
    "                       positive, and height in metres: the transit page adds the altitudes\n"
    "                       of Jupiter and the Sun\n"
    "  --shadows            start with the moons' shadows and the moons in transit drawn on\n"
    "                       the view (S turns them off and on)\n"
    "  --computer-offset HOURS\n"
    "                       the hours this computer adds to local time to get UT, in place of\n"
    "                       its zone's: when velorin5.cfg holds another offset, the title screen\n"
    "                       says so and offers this one (the window does so with the zone's;\n"
    "                       a headless run only with this option)\n"
    "\n"
    "Headless options:\n"
    "  --keys SCRIPT        the keys, one per keyboard poll; escapes \\r \\n (Enter) \\b \\e \\t\n"
    "                       \\\\ \\{; tokens {F1}..{F10} {Up} {Down} {Left} {Right} {Home} {End}\n"
    "                       {PgUp} {PgDn} {Ins} {Del}, {idle N}, {wait S}, {shot FILE},\n"
    "                       {text FILE}; the run ends when the program wants a key after the last\n"
    "  --keys-file FILE     in place of --keys: the script is the content of FILE (at most\n"
    "                       16 MiB), for scripts too long for a command line\n"
    "  --clock TIME         the time the clock stands still at, except for {wait}: local time\n"
    "                       unless it names a zone; default: the system clock\n"
    "  --screenshot FILE    the final screen as a PNG\n"
    "  --text FILE          the final screen's text, one line per text row, UTF-8\n"
    "\n"
    "A TIME is YYYY-MM-DD, 'YYYY-MM-DD HH:MM[:SS[.ff]]' (a T may stand for the space),\n"
    "optionally followed by Z or an offset from UT +HH:MM or -HH:MM, or now.\n"
    "\n"
    "Exit status: 0 at the end, 1 after a fatal error, 2 for a bad command line.\n";

// The options readCommandLine accepts; true in the second field marks one that takes a value. A
// row is half of an option: parseInvocation needs a branch with the same name, since its chain has
// no final else and an option without a branch would be accepted and do nothing.
constexpr OptionRule kOptions[] = {
    {"--help", false, false, "-h"},
    {"--version"},
    {"--headless"},
    {"--keys", true},
    {"--keys-file", true},
    {"--clock", true},
    {"--screenshot", true},
    {"--text", true},
    {"--site", true},
    {"--computer-offset", true},
    {"--shadows"},
    {"--aspect"},
    {"--record", true},
    {"--fps", true},
};

// What parseInvocation gathers for main. Both ways of running share `options`: the headless run
// receives it whole, while runWindow copies the fields it needs into RunOptions.
struct Invocation {
    bool help = false;
    bool version = false;
    bool headless = false;
    // Just the name: main reads the file after parsing, and not at all when --help or --version is
    // given.
    std::optional<std::string> keysFile;
    bool localZoneUsed = true;  // false while a clock stands still at a local time as written
    HeadlessOptions options;
};

// A whole number of frames per second, 1..kMaxRecordFps.
std::optional<int> parseFps(std::string_view text) {
    int fps = 0;
    // from_chars takes neither leading blanks nor a plus sign, and stops at the first character
    // that is no digit. So "10" gives 10, "10x" is refused because `end` falls short of the text's
    // end, and a number too large for an int is refused through `error`.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fps);
    if (error != std::errc() || end != text.data() + text.size() || fps < 1 ||
        fps > kMaxRecordFps) {
        return std::nullopt;
    }
    return fps;
}

// 16 x 1,048,576 = 16,777,216 bytes.
constexpr std::size_t kMaxKeysFile_bytes = 16u << 20;

// Turns the arguments into an Invocation or throws UsageError. Each value is checked in its own
// branch as it comes; rules that tie options together wait until after the loop, because the
// options may stand in any order.
Invocation parseInvocation(const std::vector<std::string_view>& args) {
    const CommandLine line = readCommandLine(args, kOptions);
    Invocation run;
    bool headlessOnlyOption = false;  // --keys, --keys-file, --clock, --screenshot or --text
    for (const GivenOption& given : line.options) {
        // The name comes from the table row, not from what was typed, so -h arrives here as
        // --help.
        const std::string_view option = given.rule->name;
        const std::string_view value = given.value;
        // Called just from the branches whose value is a file name, so that an empty value is
        // refused there, while the other options judge theirs by their own rules.
        const auto fileName = [&]() {
            if (value.empty()) throw UsageError(std::string(option) + " needs a file name");
            return std::string(value);
        };
        if (option == "--help") {
            run.help = true;
        } else if (option == "--version") {
            run.version = true;
        } else if (option == "--headless") {
            run.headless = true;
        } else if (option == "--keys") {
            // Stored as written, an empty script included; nothing in this function looks at its
            // syntax.
            run.options.keys = std::string(value);
            headlessOnlyOption = true;
        } else if (option == "--keys-file") {
            run.keysFile = fileName();
            headlessOnlyOption = true;
        } else if (option == "--clock") {
            std::string whyNot;
            run.options.clock = parseClockOption(value, &whyNot);
            if (!run.options.clock) {
                throw UsageError("--clock " + quotedWord(value) + ": " + whyNot);
            }
            // Dereferenced below without a test: this relies on parseTimeText reading any text
            // that parseClockOption has just accepted. A change to what one of them takes must be
            // made to the other.
            const std::optional<TypedTime> typed = parseTimeText(value).time;
            // A time written without a zone is shown as written, so the computer's zone plays no
            // part: "1994-07-16 20:00" gives false and main leaves out its TZ warning. With
            // "+02:00" after it, or for "now", the time has to be converted to local time, and the
            // warning matters.
            run.localZoneUsed = typed->now || typed->zoneOffset_min;
            headlessOnlyOption = true;
        } else if (option == "--screenshot") {
            run.options.screenshot = fileName();
            headlessOnlyOption = true;
        } else if (option == "--text") {
            run.options.text = fileName();
            headlessOnlyOption = true;
        } else if (option == "--site") {
            const SiteParse site = parseSite(value);
            if (!site.site) throw UsageError("--site " + quotedWord(value) + ": " + site.error);
            run.options.site = site.site;
        } else if (option == "--computer-offset") {
            const std::optional<double> hours = parseNumber(value);
            // fabs makes the limit hold on both sides, and the limit itself is refused too.
            if (!hours || std::fabs(*hours) >= kMaxOffset_hours) {
                throw UsageError("--computer-offset " + quotedWord(value) +
                                 ": expected hours to add to local time, less than 24 in size");
            }
            // Adding 0.0 turns a negative zero, as "-0" can give, into plain zero and leaves other
            // numbers as they are, so no stray minus sign is carried along.
            run.options.computerUtOffset = *hours + 0.0;
        } else if (option == "--shadows") {
            run.options.moonMarks = true;
        } else if (option == "--aspect") {
            run.options.shape = PictureShape::FourByThree;
        } else if (option == "--record") {
            const std::string file = fileName();
            // The length test refuses a bare ".gif", which is 4 characters and has no name before
            // the ending; "a.gif" with 5 passes. Capitals are accepted, as in "A.GIF".
            if (file.size() <= 4 || !endsWithCaseless(file, ".gif")) {
                throw UsageError("--record " + quotedWord(file) + ": the name must end in .gif");
            }
            run.options.record = file;
        } else if (option == "--fps") {
            const std::optional<int> fps = parseFps(value);
            if (!fps) {
                throw UsageError("--fps " + quotedWord(value) +
                                 ": expected a whole number of frames per second, 1 to 100");
            }
            run.options.recordFps = *fps;
        }
    }
    // --help and --version win over this rule: "velorin --help --keys x" still prints the help.
    // Options such as --site and --record do not set the flag, because the window takes them too.
    if (headlessOnlyOption && !run.headless && !run.help && !run.version) {
        throw UsageError("--keys, --keys-file, --clock, --screenshot and --text need --headless");
    }
    // Asks the command line rather than the stored script, which would look the same for --keys ""
    // as for no --keys at all. Without this check main would silently replace the typed script
    // with the file's content.
    if (run.keysFile && line.has("--keys")) {
        throw UsageError("--keys and --keys-file cannot both be given");
    }
    // An empty name means that --record was not given, since fileName refuses an empty value.
    if (line.has("--fps") && run.options.record.empty()) throw UsageError("--fps needs --record");
    return run;
}

// The key script of --keys-file; throws UsageError when it cannot be read.
std::string readKeysFile(const std::string& name) {
    FileBytes file = readRegularFile(name, kMaxKeysFile_bytes);
    if (file.fault) {
        // Just this fault gets the limit added to its message, so the user learns what size would
        // have been accepted.
        const bool tooLarge = file.fault.kind == FileFault::Kind::TooLarge;
        throw UsageError("--keys-file " + name + ": " + describe(file.fault) +
                         (tooLarge ? " (more than 16 MiB)" : ""));
    }
    // The move is needed: a member of a local variable is not moved implicitly on return, so up to
    // 16 MiB would be copied without it.
    return std::move(file.bytes);
}

// Runs the script and turns the exceptions caught here into exit statuses. The options are taken
// by value because the report stream is filled in here.
int runHeadlessCommand(HeadlessOptions options) {
    try {
        // Checked before the run starts, so that options which cannot be used end with a usage
        // error before any key is played.
        checkHeadlessOptions(options);
    } catch (const UsageError& error) {
        return reportUsageError(std::cerr, "velorin", error);
    }
    // Messages go to standard error, which keeps them apart from standard output; the stream
    // outlives the run that holds this pointer.
    options.report = &std::cerr;
    try {
        return runHeadless(options).exitStatus;
    } catch (const OutputFileError& error) {
        // A recording file that cannot be written counts as a bad command line, hence 2 and not 1;
        // runWindow gives the same status when it cannot create its recorder.
        std::cerr << "velorin: cannot record: " << terminalSafe(error.what()) << '\n';
        return 2;
    }
}

// The rows of the final text screen from its first to its last non-blank row, as the DOS screen
// kept them after the program had ended.
void printFinalScreen(const Page& page) {
    // A row counts as blank when its line in the dump is empty, so the trimming below depends on
    // textDump leaving no spaces on blank rows.
    std::vector<std::string> rows;
    std::istringstream dump(textDump(page));
    for (std::string row; std::getline(dump, row);) rows.push_back(row);
    // Finds the half-open range [first, last) to print. With text on rows 3 and 5 of 25, counted
    // from 0, `first` becomes 3 and `last` 6, so the blank row 4 between them is kept.
    std::size_t first = 0;
    while (first < rows.size() && rows[first].empty()) ++first;
    // On a wholly blank screen `first` has already reached rows.size(); the test `last > first`
    // then fails at once, which keeps the index in range, and nothing is printed.
    std::size_t last = rows.size();
    while (last > first && rows[last - 1].empty()) --last;
    for (std::size_t i = first; i < last; ++i) std::cout << rows[i] << '\n';
}

// Sets up the recorder, then the window, runs the program on it and gives the exit status. The
// recorder comes first, so that a recording that cannot be made ends the command before a window
// appears.
int runWindow(const HeadlessOptions& options) {
    // Declared before `host` and therefore destroyed after it, since locals go in reverse order;
    // the run's pointer to it stays valid throughout. It stays empty when nothing is to be
    // recorded.
    std::optional<GifRecorder> recorder;
    if (!options.record.empty()) {
        // The window reads its files from the current directory, hence ".". The test has to come
        // before the recorder is created on that name.
        if (isInputFile(".", options.record)) {
            std::cerr << "velorin: --record: " << terminalSafe(options.record.string())
                      << " is one of the program's input files\n";
            return 2;
        }
        try {
            recorder.emplace(options.record, options.recordFps, options.shape);
        } catch (const OutputFileError& error) {
            std::cerr << "velorin: cannot record: " << terminalSafe(error.what()) << '\n';
            return 2;
        }
    }
    std::unique_ptr<WindowHost> host;
    try {
        // Either failure gives status 1, a fatal error: the command line was usable, but the
        // window could not be had. A missing display has its own message because --headless offers
        // a way round it.
        host = openWindow({options.shape});
    } catch (const NoDisplay& error) {
        std::cerr << "velorin: no display to show the window on: " << terminalSafe(error.what())
                  << "; start VELORIN in a graphical session, or without a window with "
                     "--headless (see velorin --help)\n";
        return 1;
    } catch (const std::runtime_error& error) {
        std::cerr << "velorin: cannot open the window: " << terminalSafe(error.what()) << '\n';
        return 1;
    }
    RunOptions run;
    run.site = options.site;
    run.moonMarks = options.moonMarks;
    // A borrowed pointer into the optional above; null means that nothing is recorded.
    run.recorder = recorder ? &*recorder : nullptr;
    run.explainFatalAndWait = true;
    // The window falls back on the offset of the computer's own zone when --computer-offset is
    // absent. The headless path has no such fallback here, which keeps a scripted run from
    // depending on the machine's zone.
    run.computerUtOffsetHours =
        options.computerUtOffset ? options.computerUtOffset : computerUtOffsetHours();
    run.report = &std::cerr;
    const RunOutcome outcome = runOnHost(*host, run);
    // Closed before the final screen is printed, so the text appears in the terminal once the
    // window has gone. `outcome` holds the page to print.
    host->closeWindow();
    // The screen is printed just for a run that both succeeded and reached the program's end;
    // otherwise the run's own status is passed on and standard output stays untouched.
    if (outcome.exitStatus == 0 && outcome.ended) {
        printFinalScreen(outcome.shown);
        return finishStandardOutput(std::cout, std::cerr, "velorin");
    }
    return outcome.exitStatus;
}

}  // namespace

// Dispatches on the first argument, then handles the general options. A subcommand must therefore
// be the first word: after an option such as --aspect, "cm" is no longer looked for here.
int main(int argc, char** argv) {
    // Past a file-size limit, a write fails with EFBIG instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The views point into argv, which lasts as long as the program, so they can be handed on
    // without copying the text.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // The subcommand gets the arguments after its own name; "velorin cm" alone passes an empty
    // list.
    if (!args.empty() && args[0] == "cm") return runCmCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "transits")
        return runTransitsCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "track") return runTrackCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "prepare-folder")
        return runPrepareFolderCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "moons") return runMoonsCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "tonight")
        return runTonightCommand({args.begin() + 1, args.end()});
    Invocation run;
    try {
        run = parseInvocation(args);
        // Skipped for --help and --version, so that a missing script file cannot keep them from
        // printing. It stands inside the try because readKeysFile reports its failures as
        // UsageError too.
        if (run.keysFile && !run.help && !run.version) {
            run.options.keys = readKeysFile(*run.keysFile);
        }
    } catch (const UsageError& error) {
        return reportUsageError(std::cerr, "velorin", error, " (see velorin --help)");
    }
    if (run.help || run.version) {
        // When both are given, the help is printed and the version is not.
        std::cout << (run.help ? std::string(kUsage)
                               : std::string("VELORIN ") + VELORIN_VERSION + "\n");
        return finishStandardOutput(std::cout, std::cerr, "velorin");
    }
    // A warning and no more: the run goes on with UT as local time. It comes after the exit for
    // --help and --version, which show no time, and is left out when the clock stands at a local
    // time as written.
    if (const std::optional<std::string> tz = unusableTzVariable(); tz && run.localZoneUsed) {
        std::cerr << "velorin: TZ=" << quotedWord(*tz)
                  << " names no time zone, so the local time shown is UT; set TZ to one, such as "
                     "Europe/Berlin\n";
    }
    return run.headless ? runHeadlessCommand(run.options) : runWindow(run.options);
}
