// A file the user loads in the page, tried before it replaces the one in use: the page writes it
// into a folder of its own and asks what the program would say of it.

#include <emscripten.h>

#include <filesystem>
#include <string>

#include "commands/DataFile.h"
#include "commands/TracksFile.h"
#include "ega/ScreenServices.h"
#include "program/Program.h"
#include "text/FatalError.h"
#include "text/TerminalText.h"

namespace {

using namespace velorin;

// A host that shows nothing and has no keys: enough for the services to read a file.
class FileOnlyHost : public Host {
public:
    void present(const Page&, const Palette&, DisplayMode) override {}
    std::string pollKey() override { throw EndOfInput(); }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {}; }
};

// The error line the program would stop with, or "" when it takes the file.
std::string fileProblem(const std::filesystem::path& folder, bool tracks) {
    try {
        if (tracks) {
            loadTracksFile(folder);
        } else {
            FileOnlyHost host;
            ScreenServices screen(host, folder);
            Program program{ProgramState{}, screen};
            readDataFile(program);
        }
    } catch (const FatalError& error) {
        return error.text();
    } catch (const TrackFileError& error) {
        return error.what();
    }
    return "";
}

}  // namespace

// `tracks`: 1 for tracks.csv, 0 for VELORIN5.DAT, in /check. The answer lives until the next
// call; control characters (a NUL among them) are written as \x00 and the like.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velorinCheckFile(int tracks) {
    static std::string answer;
    answer = terminalSafe(fileProblem("/check", tracks != 0));
    return answer.c_str();
}
