// The entry point: the window on SDL2 in the current directory, or a headless run that plays a
// key script and writes the final screen as files. Exit status 0 at the program's end or the
// script's, 1 after a fatal error, 2 for a command line that cannot be used.

#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/OptionWord.h"
#include "cli/Subcommands.h"
#include "commands/CommandLoop.h"
#include "commands/FatalReport.h"
#include "commands/InputFiles.h"
#include "ega/FatalLine.h"
#include "ega/Font.h"
#include "ega/ScreenServices.h"
#include "files/RegularFile.h"
#include "hosts/headless/HeadlessRunner.h"
#include "hosts/headless/KeyScript.h"
#include "hosts/window/WindowModule.h"
#include "observing/SiteText.h"
#include "pictures/GifRecorder.h"
#include "program/Program.h"
#include "text/FatalError.h"
#include "text/TerminalText.h"

namespace {

using namespace velorin;

constexpr const char* kUsage =
    "Usage:\n"
    "  velorin                  open the window; VELORIN5.DAT, velorin5.cfg and the optional\n"
    "                           tracks.csv are read from the current directory\n"
    "  velorin --headless --keys SCRIPT [--clock TIME] [--screenshot FILE.png] [--text FILE]\n"
    "                           run without a window, typing the keys of SCRIPT\n"
    "  velorin cm 'YYYY-MM-DD HH:MM[:SS]'\n"
    "                           Jupiter's central meridian at that UT in Systems I, II and III\n"
    "  velorin transits [OPTIONS]\n"
    "                           list the transits of the features across Jupiter's central\n"
    "                           meridian ('velorin transits --help')\n"
    "  velorin --help | --version\n"
    "\n"
    "Besides the keys of the menu and of ?, N (or n) shows the transits of the next 24 hours\n"
    "from the time on display; Enter returns to the view.\n"
    "\n"
    "In the window, Ctrl+F5 saves the screen as captures/velorin-NNNN.png.\n"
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
    "\n"
    "Headless options:\n"
    "  --keys SCRIPT        the keys, one per keyboard poll; escapes \\r \\n (Enter) \\b \\e \\t\n"
    "                       \\\\ \\{; tokens {F1}..{F10} {Up} {Down} {Left} {Right} {Home} {End}\n"
    "                       {PgUp} {PgDn} {Ins} {Del}, {idle N}, {wait S}, {shot FILE},\n"
    "                       {text FILE}; the run ends when the program wants a key after the last\n"
    "  --keys-file FILE     in place of --keys: the script is the content of FILE (at most\n"
    "                       16 MiB), for scripts too long for a command line\n"
    "  --clock TIME         local time 'YYYY-MM-DD HH:MM:SS[.ff]' (or with T), standing still\n"
    "                       except for {wait}; default: the system clock\n"
    "  --screenshot FILE    the final screen as a PNG\n"
    "  --text FILE          the final screen's text, one line per text row, UTF-8\n"
    "\n"
    "Exit status: 0 at the end, 1 after a fatal error, 2 for a bad command line.\n";

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool headlessOnlyOption = false;  // --keys, --keys-file, --clock, --screenshot or --text
    std::optional<std::string> keysFile;
    bool fpsGiven = false;
    HeadlessOptions options;
};

// A whole number of frames per second, 1..kMaxRecordFps.
std::optional<int> parseFps(std::string_view text) {
    int fps = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fps);
    if (error != std::errc() || end != text.data() + text.size() || fps < 1 ||
        fps > kMaxRecordFps) {
        return std::nullopt;
    }
    return fps;
}

bool endsWithGif(std::string_view name) {
    if (name.size() <= 4) return false;
    std::string suffix(name.substr(name.size() - 4));
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".gif";
}

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr std::size_t kMaxKeysFile_bytes = 16u << 20;

// Writes `text` to standard output; false when it could not be written whole.
bool printAll(std::string_view text) {
    std::cout << text;
    std::cout.flush();
    return static_cast<bool>(std::cout);
}

CommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    CommandLine line;
    std::set<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const OptionWord word = splitOptionWord(args[i]);
        const std::string_view arg = word.name;
        const std::optional<std::string_view> inlineValue = word.inlineValue;
        if (!given.insert(arg == "-h" ? "--help" : arg).second) {
            throw UsageError(std::string(arg) + " is given twice");
        }
        auto value = [&]() -> std::string_view {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError(std::string(arg) + " needs a value");
            return args[++i];
        };
        auto nonEmptyValue = [&]() {
            const std::string_view v = value();
            if (v.empty()) throw UsageError(std::string(arg) + " needs a file name");
            return v;
        };
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--keys") {
            line.options.keys = std::string(value());
            line.headlessOnlyOption = true;
        } else if (arg == "--keys-file") {
            line.keysFile = std::string(nonEmptyValue());
            line.headlessOnlyOption = true;
        } else if (arg == "--clock") {
            const std::string_view text = value();
            line.options.clock = parseClockOption(text);
            if (!line.options.clock) {
                throw UsageError("--clock '" + std::string(text) +
                                 "': expected a local time 'YYYY-MM-DD HH:MM:SS[.ff]'");
            }
            line.headlessOnlyOption = true;
        } else if (arg == "--screenshot") {
            line.options.screenshot = std::string(nonEmptyValue());
            line.headlessOnlyOption = true;
        } else if (arg == "--site") {
            if (line.options.site) throw UsageError("--site is given twice");
            const std::string_view text = value();
            const SiteParse site = parseSite(text);
            if (!site.site) throw UsageError("--site '" + std::string(text) + "': " + site.error);
            line.options.site = site.site;
        } else if (arg == "--text") {
            line.options.text = std::string(nonEmptyValue());
            line.headlessOnlyOption = true;
        } else if (arg == "--aspect") {
            line.options.shape = PictureShape::FourByThree;
        } else if (arg == "--record") {
            const std::string_view file = nonEmptyValue();
            if (!endsWithGif(file)) {
                throw UsageError("--record '" + std::string(file) + "': the name must end in .gif");
            }
            line.options.record = std::string(file);
        } else if (arg == "--fps") {
            const std::string_view text = value();
            const std::optional<int> fps = parseFps(text);
            if (!fps) {
                throw UsageError("--fps '" + std::string(text) +
                                 "': expected a whole number of frames per second, 1 to 100");
            }
            line.options.recordFps = *fps;
            line.fpsGiven = true;
        } else {
            throw UsageError("unknown option '" + std::string(args[i]) + "'");
        }
        if (inlineValue && (arg == "--help" || arg == "-h" || arg == "--version" ||
                            arg == "--headless" || arg == "--aspect")) {
            throw UsageError(std::string(arg) + " takes no value");
        }
    }
    if (line.headlessOnlyOption && !line.headless && !line.help && !line.version) {
        throw UsageError("--keys, --keys-file, --clock, --screenshot and --text need --headless");
    }
    if (line.keysFile && given.contains("--keys")) {
        throw UsageError("--keys and --keys-file cannot both be given");
    }
    if (line.fpsGiven && line.options.record.empty()) throw UsageError("--fps needs --record");
    return line;
}

// The key script of --keys-file; throws UsageError when it cannot be read.
std::string readKeysFile(const std::string& name) {
    FileBytes file = readRegularFile(name, kMaxKeysFile_bytes);
    if (file.fault) {
        const bool tooLarge = file.fault.kind == FileFault::Kind::TooLarge;
        throw UsageError("--keys-file " + name + ": " + describe(file.fault) +
                         (tooLarge ? " (more than 16 MiB)" : ""));
    }
    return std::move(file.bytes);
}

int runHeadlessCommand(const HeadlessOptions& options) {
    try {
        checkHeadlessOptions(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "velorin: " << terminalSafe(error.what()) << '\n';
        return 2;
    }
    HeadlessResult result;
    try {
        result = runHeadless(options);
    } catch (const OutputFileError& error) {
        std::cerr << "velorin: cannot record: " << terminalSafe(error.what()) << '\n';
        return 2;
    }
    if (result.fatal) {
        std::cerr << fatalStandardError(*result.fatal,
                                        fatalContextFromEnvironment(options.directory));
    } else if (!result.error.empty()) {
        std::cerr << "velorin: " << terminalSafe(result.error) << '\n';
    }
    return result.exitStatus;
}

// The rows of the final text screen from its first to its last non-blank row, as the DOS screen
// kept them after the program had ended.
void printFinalScreen(const Page& page) {
    std::vector<std::string> rows;
    std::istringstream dump(textDump(page));
    for (std::string row; std::getline(dump, row);) rows.push_back(row);
    std::size_t first = 0;
    while (first < rows.size() && rows[first].empty()) ++first;
    std::size_t last = rows.size();
    while (last > first && rows[last - 1].empty()) --last;
    for (std::size_t i = first; i < last; ++i) std::cout << rows[i] << '\n';
}

int runWindow(const HeadlessOptions& options) {
    std::optional<GifRecorder> recorder;
    if (!options.record.empty()) {
        if (isInputFile(".", options.record)) {
            std::cerr << "velorin: --record: " << options.record.string()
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
    std::optional<GifRecordingHost> recordingHost;
    if (recorder) recordingHost.emplace(*host, *recorder);
    ScreenServices screen(recordingHost ? static_cast<Host&>(*recordingHost) : *host);
    TextFiles files(".");
    Program program{ProgramState{}, screen, files};
    program.site = options.site;
    int status = 0;
    try {
        runProgram(program);
    } catch (const EndOfInput&) {
    } catch (const FatalError& error) {
        std::cerr << fatalStandardError(error, fatalContextFromEnvironment("."));
        showFatalLine(screen, error.what());
        try {
            screen.waitKey();
        } catch (const EndOfInput&) {
        } catch (const FatalError&) {
        } catch (const OutputFileError& recording) {
            std::cerr << "velorin: " << terminalSafe(recording.what()) << '\n';
        }
        status = 1;
    } catch (const OutputFileError& error) {
        std::cerr << "velorin: " << terminalSafe(error.what()) << '\n';
        status = 1;
    }
    if (recorder) {
        try {
            recorder->addFrame(screen.shownFrame());
            recorder->finish();
        } catch (const OutputFileError& error) {
            std::cerr << "velorin: " << terminalSafe(error.what()) << '\n';
            status = 1;
        }
    }
    host->closeWindow();
    if (status == 0 && program.ended) printFinalScreen(screen.page(screen.shownPage()));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit, a write fails with EFBIG instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "cm") return runCmCommand({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "transits")
        return runTransitsCommand({args.begin() + 1, args.end()});
    CommandLine line;
    try {
        line = parseCommandLine(args);
        if (line.keysFile && !line.help && !line.version) {
            line.options.keys = readKeysFile(*line.keysFile);
        }
    } catch (const UsageError& error) {
        std::cerr << "velorin: " << terminalSafe(error.what()) << " (see velorin --help)\n";
        return 2;
    }
    if (line.help || line.version) {
        const std::string text =
            line.help ? std::string(kUsage) : std::string("VELORIN ") + VELORIN_VERSION + "\n";
        if (printAll(text)) return 0;
        std::cerr << "velorin: cannot write to standard output\n";
        return 1;
    }
    return line.headless ? runHeadlessCommand(line.options) : runWindow(line.options);
}
