// The help and information screens: four pages of plain text on the shown page, in the 25-row
// text grid, and a fifth with the keys that the menu and the first page leave out (they keep
// their text of version 5.0); each closed by a line entry whose text is dropped. Every line is
// printed at the cursor and ends with a line end, so the pages fill from the top; a page that runs
// past the last row scrolls (the feature page does with more than 13 features). The command loop
// redraws the view afterwards.

#include "screens/Help.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "observing/Tracks.h"
#include "text/NumberFormat.h"

namespace velorin {

namespace {

// One printed line: `indent` spaces, then `text`. A blank line is {0, ""}.
struct Line {
    int indent = 0;
    std::string_view text;
};

constexpr std::string_view kPause = "Press <Enter>.";
constexpr int kImpactPagePauseIndent = 61;  // the long prompt ends in column 75
constexpr int kMostImpactsWithNote = 12;

const std::string kDegree(1, static_cast<char>(248));

constexpr Line kCommandPage[] = {
    {0, "C O M M A N D S"},
    {},
    {18, "X - Exit program"},
    {},
    {18, "D - Change date and time of observation"},
    {},
    {18, "C - Display current view of Jupiter"},
    {},
    {18, "L - Toggle the labels for features and impact sites (on/off)"},
    {},
    {18, "M - Increment time by 1 minute "},
    {18, "m - Decrement time by 1 minute "},
    {},
    {18, "T - Increment time by 10 minutes "},
    {18, "t - Decrement time by 10 minutes "},
    {},
    {18, "H - Increment time by 1 hour "},
    {18, "h - Decrement time by 1 hour "},
    {},
    {18, "I - Change the date and time to that of the first impact"},
    {18, "A - Animate the rotation of Jupiter"},
    {18,
     "G - Draw a 10\xF8"
     " grid on Jupiter"},
    {},
};

// Rows 17 and 18 are 80 characters: each fills its row and its line end moves down only once.
constexpr Line kFeatureIntroPage[] = {
    {},
    {29, "FEATURE INFORMATION "},
    {},
    {6, "This program shows the southern hemisphere of Jupiter and shows the"},
    {0, "following features on Jupiter from top to bottom:"},
    {},
    {23, "SPR - South Polar Region"},
    {22, "SSTZ - South South Temperate Zone"},
    {22, "SSTB - South South Temperate Belt"},
    {23, "STZ - South Temperate Zone"},
    {23, "STB - South Temperate Belt"},
    {22, "STrZ - South Tropical Zone"},
    {23, "SEB - South Equatorial Belt"},
    {24, "EZ - Equatorial Zone "},
    {},
    {5, "The Great Red Spot and the white spots FA, BC, and DE are also displayed"},
    {0, "along with some other naturally occuring white spots that I call Y1, Y2, Z1, Z2,"},
    {0, "Z3, Z4, and Z5.  The system II longitudes of these features are variable, so the"},
    {0, "data file VELORIN5.DAT needs to be updated periodically.  Here are the"},
    {0, "coodinates currently used by this program :"},
    {},
    {},
};

constexpr Line kFeatureTableHeader[] = {
    {},
    {27, "Jovicentric  System II          Last"},
    {10, "Feature           Latitude    Longitude         Updated"},
    {0, "----------------------------------------------------------------------"},
};

constexpr Line kImpactIntro[] = {
    {},
    {5, "The times of impact and the current locations of impact sites of the"},
    {0, "fragments of comet Shoemaker-Levy 9 are also contained in VELORIN5.DAT. "},
    {0, "The impact sites of the comet fragments are shown after they rotate past"},
    {0, "the limb of Jupiter and are displayed as dark spots.  The following are"},
    {0, "the impact sites display by VELORIN:"},
    {},
};

constexpr Line kImpactTableHeader[] = {
    {14, "Impact      Impact    Jovicentric   System II       Last "},
    {2, "Fragment     Date        Time       Latitude    Longitude      Update"},
};

constexpr Line kImpactNote[] = {
    {},
    {},
    {4, "Fragments that are not listed above did not create a large impact site"},
    {0, "or a larger impact occured nearby making the impact site difficult to see. "},
    {0, "See VELORIN5.DOC for more information."},
    {},
    {},
    {},
};

constexpr Line kKeysPage[] = {
    {0, "K E Y S   B E S I D E   T H E   M E N U"},
    {},
    {18, "N - Transits of the features across the central meridian"},
    {18, "    in the next 24 hours, from the time on display"},
    {},
    {18, "J - Events of Jupiter's moons in the next 24 hours,"},
    {18, "    from the time on display"},
    {},
    {18, "S - Shadows of the moons, and the moons in transit,"},
    {18, "    on the view: on and off"},
    {},
    {18, "F11 or Alt+Enter - Full screen on and off"},
    {},
    {18, "Ctrl+F5 - Save the screen as a numbered picture in"},
    {18, "          captures/ (in the window; on the web page,"},
    {18, "          the Screenshot button)"},
    {},
};

constexpr std::string_view kGreatRedSpotMask =
    "   Great Red Spot (GRS)        ###!        ###!          &";
constexpr std::string_view kWhiteSpotMask =
    "       White Spot &           ###!        ###!          &";
// For a longitude extrapolated from its track: the mark and the blanks after the degree sign,
// then the month, which stays in its column.
constexpr std::string_view kGreatRedSpotGuessMask =
    "   Great Red Spot (GRS)        ###!        ###!&";
constexpr std::string_view kWhiteSpotGuessMask = "       White Spot &           ###!        ###!&";
constexpr std::size_t kMarkWidth = 10;
constexpr std::string_view kImpactMask =
    "    \\  \\   July ## 1994  ##:## UT      ###.#!      ###.#!      &  ";

void printLines(ScreenServices& screen, std::span<const Line> lines) {
    for (const Line& line : lines) {
        screen.printText(std::string(static_cast<std::size_t>(line.indent), ' ') +
                         std::string(line.text));
    }
}

void pause(ScreenServices& screen, int indent = 0) {
    screen.readText(std::string(static_cast<std::size_t>(indent), ' ') + std::string(kPause));
}

// A tracked feature shows its longitude at the instant on display, marked with how far it is
// extrapolated outside the track's rows ("+236d"), and the month of its track's last row; any
// other shows the data file's values.
struct ShownPosition {
    double longitude_deg;
    std::string updated;
    std::string mark;
};

ShownPosition shownPosition(const ProgramState& s, int row) {
    const FeatureTable& t = s.featureTable;
    const FeatureTrack* track = findTrack(s.featureTracks, t.name[row]);
    if (!track) return {t.longitude[row], t.updated[row], {}};
    const double instant = instantOnDisplay(s);
    return {trackLongitude(*track, instant), trackUpdatedText(*track),
            extrapolationMark(*track, instant)};
}

// The month, after the mark and blanks that fill the mark's columns.
std::string markedUpdate(const ShownPosition& shown) {
    std::string text = shown.mark;
    text.resize(std::max(text.size(), kMarkWidth), ' ');
    return text + shown.updated;
}

void printFeatureRows(Program& program) {
    const ProgramState& s = program.state;
    const FeatureTable& t = s.featureTable;
    ScreenServices& screen = program.screen;
    const ShownPosition grs = shownPosition(s, 1);
    if (grs.mark.empty()) {
        screen.printFormatted(kGreatRedSpotMask,
                              {t.latitude[1], kDegree, grs.longitude_deg, kDegree, grs.updated});
    } else {
        screen.printFormatted(kGreatRedSpotGuessMask, {t.latitude[1], kDegree, grs.longitude_deg,
                                                       kDegree, markedUpdate(grs)});
    }
    for (int i = 2; i <= s.featureCount; ++i) {
        const ShownPosition spot = shownPosition(s, i);
        if (spot.mark.empty()) {
            screen.printFormatted(kWhiteSpotMask, {t.name[i], t.latitude[i], kDegree,
                                                   spot.longitude_deg, kDegree, spot.updated});
        } else {
            screen.printFormatted(kWhiteSpotGuessMask,
                                  {t.name[i], t.latitude[i], kDegree, spot.longitude_deg, kDegree,
                                   markedUpdate(spot)});
        }
    }
}

void printImpactRows(Program& program) {
    const ImpactTable& t = program.state.impactTable;
    for (int j = 1; j <= program.state.impactCount; ++j) {
        program.screen.printFormatted(
            kImpactMask, {t.fragment[j], t.day[j], t.hour[j], t.minute[j], t.latitude[j], kDegree,
                          t.longitude[j], kDegree, t.updated[j]});
    }
}

}  // namespace

void showHelp(Program& program) {
    ScreenServices& screen = program.screen;
    const int front = static_cast<int>(program.state.frontPage);
    screen.setGraphicsMode(front, front);
    screen.clearScreen();
    screen.setTextRows(25);

    printLines(screen, kCommandPage);
    pause(screen);

    screen.clearScreen();
    printLines(screen, kFeatureIntroPage);
    pause(screen);

    screen.clearScreen();
    printLines(screen, kFeatureTableHeader);
    printFeatureRows(program);
    printLines(screen, kImpactIntro);
    pause(screen);

    screen.clearScreen();
    printLines(screen, kImpactTableHeader);
    printImpactRows(program);
    if (program.state.impactCount <= kMostImpactsWithNote) printLines(screen, kImpactNote);
    pause(screen, kImpactPagePauseIndent);

    screen.clearScreen();
    printLines(screen, kKeysPage);
    pause(screen);

    screen.clearScreen();
    screen.setTextRows(43);
}

}  // namespace velorin
