// The entry point of the web page. The page has mounted the IndexedDB folder /velorin and read
// it back before this runs; the shipped files are built in under /shipped. /velorin is made ready
// as `velorin prepare-folder` makes the user's folder ready (commands/DataFolder.h), with the
// present offset from UT of the page's clock (the zone of its Site panel, else the browser's), and
// the page is told what the user should know of it. Then the program runs as in the window, at
// the site the page remembers, with that offset for the title screen to offer, and the page is
// told how it ended.

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "commands/ClockOption.h"
#include "commands/DataFolder.h"
#include "commands/RunOnHost.h"
#include "hosts/web/WebHost.h"
#include "observing/SiteText.h"
#include "text/TerminalText.h"

// The page's ?clock= text (malloc'd).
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
// Whether the page asks for the moons' shadows from the start.
EM_JS(int, velorinShadows, (), { return velorinHost.shadows(); });
EM_JS(void, velorinReport, (const char* state, const char* detail),
      { velorinHost.report(UTF8ToString(state), UTF8ToString(detail)); });
// A line about the folder for the page to show; `shipped`: a shipped file the page may offer.
EM_JS(void, velorinNotice, (const char* text, const char* shipped),
      { velorinHost.notice(UTF8ToString(text), UTF8ToString(shipped)); });

namespace {

using namespace velorin;

const std::filesystem::path kWork = "/velorin";
const std::filesystem::path kShipped = "/shipped";

// The hours to add to the page's local time now to get UT.
double pageUtOffsetHours() { return pageClockNow().utOffset_min / 60.0 + 0.0; }

void prepareWorkFolder() {
    FolderReport report;
    try {
        report = prepareDataFolder(kShipped, kWork, pageUtOffsetHours());
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "velorin: %s\n", error.what());
        return;
    }
    for (const std::string& note : report.notes)
        std::fprintf(stderr, "velorin: %s\n", note.c_str());
    for (const std::string& name : report.updated) {
        velorinNotice((name + " is now the newly shipped one (yours had no edits).").c_str(), "");
    }
    for (const std::string& name : report.newerShipped) {
        velorinNotice(
            ("A new " + name + " is shipped; yours has edits of its own and is kept.").c_str(),
            name.c_str());
    }
}

std::string taken(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}

std::optional<LocalTime> pageClock(std::string& whyNot) {
    const std::string clock = taken(velorinClockText());
    if (clock.empty()) return std::nullopt;
    return parseClockOption(clock, &whyNot, pageLocalTimeAt);
}

}  // namespace

int main() {
    ::umask(022);  // emscripten starts with 0777, which would make rewritten files unreadable
    prepareWorkFolder();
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
    run.moonMarks = velorinShadows() != 0;
    run.siteHint = " Give your site under the page's Site button for Jupiter's altitude there.";
    run.computerUtOffsetHours = pageUtOffsetHours();
    run.presentAtEnd = true;
    const RunOutcome outcome = runOnHost(host, run);
    // Escaped as on a terminal: a NUL of the file would end the text there.
    velorinReport(outcome.exitStatus == 0 ? "ended" : "fatal",
                  terminalSafe(outcome.error).c_str());
    return outcome.exitStatus == 0 ? 0 : 1;
}
