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

#include "commands/ClockOption.h"
#include "commands/RunOnHost.h"
#include "hosts/web/WebHost.h"
#include "observing/SiteText.h"
#include "text/NumberFormat.h"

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

// The page's ?clock=, nothing when it has none; `whyNot` says why one is refused.
std::optional<LocalTime> pageClock(std::string& whyNot) {
    const std::string clock = taken(velorinClockText());
    if (clock.empty()) return std::nullopt;
    return parseClockOption(clock, &whyNot);
}

}  // namespace

int main() {
    ::umask(022);  // emscripten starts with 0777, which would make rewritten files unreadable
    seedWorkFiles();
    std::string whyNot;
    const std::optional<LocalTime> clock = pageClock(whyNot);
    if (!whyNot.empty()) {
        velorinReport("refused", ("clock: " + whyNot).c_str());
        return 2;
    }
    const std::string siteText = taken(velorinSiteText());
    const SiteParse site = siteText.empty() ? SiteParse{} : parseSite(siteText);
    if (!siteText.empty() && !site.site) {
        velorinReport("refused", ("site: " + site.error).c_str());
        return 2;
    }
    WebHost host(clock);
    RunOptions run;
    run.directory = kWork;
    run.site = site.site;
    const RunOutcome outcome = runOnHost(host, run);
    host.present(outcome.shown, outcome.palette, outcome.mode);
    velorinReport(outcome.exitStatus == 0 ? "ended" : "fatal", outcome.error.c_str());
    return outcome.exitStatus == 0 ? 0 : 1;
}
