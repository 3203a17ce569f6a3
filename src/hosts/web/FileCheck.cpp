// A file the user loads in the page, tried before it replaces the one in use: the page writes it
// into a folder of its own and asks what the program would say of it.

#include <emscripten.h>

#include <filesystem>
#include <string>

#include "commands/DataFile.h"
#include "commands/TracksFile.h"
#include "files/TextFiles.h"
#include "state/ProgramState.h"
#include "text/FatalError.h"
#include "text/TerminalText.h"

namespace {

using namespace velorin;

// The error line the program would stop with, or "" when it takes the file.
std::string fileProblem(const std::filesystem::path& folder, bool tracks) {
    try {
        TextFiles files(folder);
        if (tracks) {
            loadTracksFile(files);
        } else {
            ProgramState state;
            readDataFile(files, state);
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
