// The entry point of the web page. The page has mounted the IndexedDB folder /velorin and read
// it back before this runs; the shipped files are built in under /shipped. A file missing from
// /velorin is seeded as ./run seeds its folder: the data files from the shipped ones, the settings
// with the shipped label and the browser's present offset from UT. Then the program runs as in
// the window, at the site the page remembers, and the page is told how it ended.

#include <emscripten.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "observing/SiteText.h"
#include "platform/FatalError.h"
#include "platform/FatalLine.h"
#include "platform/NumberFormat.h"
#include "platform/ScreenServices.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/web/WebHost.h"
#include "shell/CommandLoop.h"
#include "shell/Program.h"

// The hours to add to local time now to get UT, and the page's ?clock= text (malloc'd).
EM_JS(double, velorinUtOffsetMinutes, (), { return new Date().getTimezoneOffset(); });
EM_JS(char*, velorinClockText, (), {
    const text = velorinHost.clockText();
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});
// The site remembered by the page, "LAT,LON" or "" (malloc'd).
EM_JS(char*, velorinSiteText, (), {
    const text = velorinHost.siteText();
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});
EM_JS(void, velorinReport, (const char* state, const char* detail),
      { velorinHost.report(UTF8ToString(state), UTF8ToString(detail)); });

namespace {

using namespace velorin;

const std::filesystem::path kWork = "/velorin";
const std::filesystem::path kShipped = "/shipped";

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The label of the shipped settings: its first item, up to a comma or the line end.
std::string shippedLabel() {
    std::string line = fileText(kShipped / "velorin5.cfg");
    line = line.substr(0, line.find_first_of(",\r\n"));
    line.erase(0, line.find_first_not_of(' '));
    return line.empty() ? "VELORIN settings" : line;
}

void seedWorkFiles() {
    std::error_code error;
    for (const char* name : {"VELORIN5.DAT", "tracks.csv"}) {
        if (!std::filesystem::exists(kWork / name, error)) {
            std::filesystem::copy_file(kShipped / name, kWork / name, error);
        }
    }
    if (!std::filesystem::exists(kWork / "velorin5.cfg", error)) {
        const double hours = std::round(velorinUtOffsetMinutes() / 60 * 10000) / 10000;
        std::ofstream out(kWork / "velorin5.cfg", std::ios::binary);
        out << shippedLabel() << "\r\n" << formatPlainNumber(hours) << "\r\n";
    }
}

std::string taken(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}

std::optional<LocalTime> pageClock(bool& refused) {
    const std::string clock = taken(velorinClockText());
    refused = false;
    if (clock.empty()) return std::nullopt;
    std::optional<LocalTime> time = parseClockOption(clock);
    refused = !time;
    return time;
}

}  // namespace

int main() {
    ::umask(022);  // emscripten starts with 0777, which would make rewritten files unreadable
    seedWorkFiles();
    bool refused = false;
    const std::optional<LocalTime> clock = pageClock(refused);
    if (refused) {
        velorinReport("refused", "clock: expected a local time YYYY-MM-DDTHH:MM:SS");
        return 2;
    }
    const std::string siteText = taken(velorinSiteText());
    const SiteParse site = siteText.empty() ? SiteParse{} : parseSite(siteText);
    if (!siteText.empty() && !site.site) {
        velorinReport("refused", ("site: " + site.error).c_str());
        return 2;
    }
    WebHost host(clock);
    ScreenServices screen(host, kWork);
    Program program{ProgramState{}, screen};
    program.site = site.site;
    program.siteHint = " Give your site under the page's Site button for Jupiter's altitude there.";
    std::string state = "ended";
    std::string detail;
    try {
        runProgram(program);
    } catch (const EndOfInput&) {
    } catch (const FatalError& error) {
        state = "fatal";
        detail = error.what();
        showFatalLine(screen, detail);
    }
    host.present(screen.page(screen.shownPage()), screen.palette(), screen.displayMode());
    velorinReport(state.c_str(), detail.c_str());
    return state == "fatal" ? 1 : 0;
}
