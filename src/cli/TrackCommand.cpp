// `velorin track add FEATURE TIME [--note TEXT]`: a transit timed at the eyepiece becomes a row of
// tracks.csv. The longitude of the row is the precise System II central meridian at TIME (the
// longitude of any feature of VELORIN5.DAT, whose longitudes are all System II). The command line
// is read in full first; then VELORIN5.DAT and tracks.csv; then the file is replaced whole, so a
// failed write leaves it as it was. A row at an instant the feature already has is refused, as the
// file would be.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/FeatureFiles.h"
#include "cli/Subcommands.h"
#include "commands/InputFiles.h"
#include "commands/TracksFile.h"
#include "files/RegularFile.h"
#include "observing/Tracks.h"
#include "text/Cp437.h"
#include "text/TerminalText.h"
#include "text/Words.h"
#include "time/Instant.h"
#include "time/PreciseMeridian.h"
#include "time/TimeText.h"

namespace velorin {

namespace {

constexpr const char* kCommand = "velorin track add";

constexpr const char* kUsage =
    "Usage: velorin track add FEATURE TIME [--note TEXT]\n"
    "\n"
    "Adds the transit of FEATURE across Jupiter's central meridian that you saw at TIME to\n"
    "tracks.csv in the current directory (made when there is none): a row with the System II\n"
    "longitude of the central meridian at that instant, as velorin cm gives it, and the note as\n"
    "its source (default: observed). The view and velorin transits use the row from then on.\n"
    "Prints the row and how far it lies from the longitude the track gave before.\n"
    "\n"
    "  FEATURE      a feature of VELORIN5.DAT, or one tracks.csv has rows for (capitals or not)\n"
    "  TIME         UT unless it names a zone: YYYY-MM-DD, 'YYYY-MM-DD HH:MM[:SS]' (a T may\n"
    "               stand for the space), optionally followed by Z or an offset +HH:MM or\n"
    "               -HH:MM, or now\n"
    "  --note TEXT  the source of the row, one line of text\n"
    "\n"
    "Exit status: 0 done, 1 a data file could not be used or tracks.csv not written, 2 a bad\n"
    "command line.\n";

constexpr OptionRule kOptions[] = {{"--help", false, false, "-h"}, {"--note", true}};

constexpr const char* kDefaultSource = "observed";
// The start of a file that does not exist yet; runTrackCommand appends the line of column names to
// it.
constexpr const char* kNewFileComment =
    "# Positions of features for VELORIN: the System II longitude (degrees) of a feature at 0h UT\n"
    "# of a date, or at the UT instant of a transit timed at the eyepiece (velorin track add).\n";
constexpr double kSecondsPerDay = 86400;
// Spots drift by a few degrees a month; a row this far from its track is more likely a mistake.
constexpr double kFarFromTrack_deg = 20;

// A command line that has passed every check not needing the data files. Whether the feature
// exists is found out only after those have been read. With help set the other fields mean
// nothing.
struct Request {
    bool help = false;
    std::string feature;  // as typed
    double instant_s = 0;
    std::string source = kDefaultSource;
};

// Refuses in three steps, each with its own message: text that has not the form of a time, a
// well-formed time that does not exist, such as 30 February, and an instant the ephemeris does not
// cover.
double parseInstant(std::string_view text, double now_s) {
    const TimeTextParse parse = parseTimeText(text);
    if (parse.shapeIsWrong) {
        throw UsageError(quotedWord(text) + " is not a time; give it as " + kTimeForms);
    }
    if (!parse.time) throw UsageError(quotedWord(text) + " does not exist: " + parse.whyNot);
    // The row keeps whole seconds.
    const double instant_s = std::round(instantOf(*parse.time, now_s));
    // Tested after the rounding, so it is the instant that goes into the row that lies within the
    // span.
    if (!withinPreciseSpan(instant_s)) {
        throw UsageError(quotedWord(text) + " lies outside the years " +
                         std::to_string(kPreciseFirstYear) + " to " +
                         std::to_string(kPreciseEndYear - 1) + ", which the ephemeris covers");
    }
    return instant_s;
}

Request parseRequest(const std::vector<std::string_view>& args, double now_s) {
    if (args.empty()) throw UsageError("expected add FEATURE TIME [--note TEXT]");
    if (args[0] != "add") {
        // A leading dash means an option in place of the subcommand, which makes "velorin track
        // --help" work; any other word is an unknown subcommand.
        if (!args[0].starts_with("-")) {
            throw UsageError("unknown subcommand " + quotedWord(args[0]) +
                             "; expected add FEATURE TIME [--note TEXT]");
        }
        const CommandLine line = readCommandLine(args, kOptions);  // --help, or a bad option
        if (!line.has("--help")) throw UsageError("expected add FEATURE TIME [--note TEXT]");
        Request help;
        help.help = true;
        return help;
    }
    // The word "add" is dropped, which leaves FEATURE and TIME as the two operands.
    const CommandLine line = readCommandLine({args.begin() + 1, args.end()}, kOptions, 2);
    Request request;
    // Looked at before the operands are counted, so "add --help" prints the usage instead of
    // asking for a feature.
    if (line.has("--help")) {
        request.help = true;
        return request;
    }
    if (line.operands.size() < 2) {
        throw UsageError(line.operands.empty() ? "add needs FEATURE and TIME"
                                               : "add needs a TIME after the feature");
    }
    request.feature = trimmed(line.operands[0]);
    if (request.feature.empty()) throw UsageError("FEATURE is empty");
    request.instant_s = parseInstant(line.operands[1], now_s);
    for (const GivenOption& given : line.options) {
        if (given.rule->name != "--note") continue;
        const std::string_view note = trimmed(given.value, " \t");
        // A note of blanks alone is refused here; leaving --note out altogether keeps
        // kDefaultSource.
        if (note.empty()) throw UsageError("--note needs a text");
        // The note becomes a field of a one-line row, so a line break in it would split the row.
        if (!isTrackFieldText(note)) {
            throw UsageError("--note " + quotedWord(given.value) +
                             ": a note is one line of UTF-8 text without control characters");
        }
        request.source = note;
    }
    return request;
}

// The feature of the request: its spelling in VELORIN5.DAT, else in tracks.csv; empty when
// neither has it.
struct Feature {
    std::string name;
    int dataRow = 0;  // 0: tracks.csv alone has it
};

// Looks in VELORIN5.DAT first, so that its spelling wins when both files have the feature in
// different capitals. The spelling returned, not the typed one, is used from here on to find the
// track and to write the row.
std::optional<Feature> findFeature(const ProgramState& state, std::string_view wanted) {
    // featureCount is a floating-point number; it is held within the table before it becomes an
    // index limit. Rows are counted from 1, so a count of 3 searches rows 1 to 3.
    const int count = static_cast<int>(std::clamp(state.featureCount, 0.0, double(kTableRows)));
    for (int row = 1; row <= count; ++row) {
        const std::string_view name = trimmed(state.featureTable.name[row], " \t");
        if (!name.empty() && equalsCaseless(name, wanted)) return Feature{std::string(name), row};
    }
    for (const FeatureTrack& track : state.featureTracks) {
        if (equalsCaseless(track.feature, wanted)) return Feature{std::string(track.feature), 0};
    }
    return std::nullopt;
}

// Builds the list for the "unknown feature" message: the names of VELORIN5.DAT first, then those
// that tracks.csv alone has, so that no feature with the same spelling in both is listed twice.
std::string knownFeatures(const ProgramState& state) {
    std::string data;
    const int count = static_cast<int>(std::clamp(state.featureCount, 0.0, double(kTableRows)));
    for (int row = 1; row <= count; ++row) {
        // The data file holds its names in code page 437, while those of the tracks go into the
        // message as they are.
        data += (data.empty() ? "" : ", ") + cp437ToUtf8(state.featureTable.name[row]);
    }
    std::string tracked;
    for (const FeatureTrack& track : state.featureTracks) {
        bool inData = false;
        for (int row = 1; row <= count && !inData; ++row) {
            inData = trimmed(state.featureTable.name[row], " \t") == track.feature;
        }
        if (!inData) tracked.append(tracked.empty() ? "" : ", ").append(track.feature);
    }
    // A data file without features reads as "VELORIN5.DAT has none".
    std::string text = "VELORIN5.DAT has " + (data.empty() ? std::string("none") : data);
    if (!tracked.empty()) text += ", and tracks.csv has rows for " + tracked;
    return text;
}

std::string degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string signedDegrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", value);
    return text;
}

// The step from a to b the short way round, in (-180, 180].
double shortStep(double a, double b) {
    // fmod keeps the sign of the difference and leaves it between -360 and 360, so one correction
    // is enough. From 350 to 10 the difference is -340, which becomes +20; from 10 to 350 it is
    // 340, which becomes -20. A difference of exactly -180 becomes +180.
    double step = std::fmod(b - a, 360.0);
    if (step > 180) step -= 360;
    if (step <= -180) step += 360;
    return step;
}

std::string dateText(double posix_s) {
    const UtcFields f = utcFieldsFromPosixSeconds(posix_s);
    char text[48];
    // An instant at exactly 0h UT is shown as a date alone, which is how tracks.csv means a row
    // with only a date.
    if (f.hour == 0 && f.minute == 0 && f.second == 0) {
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(f.year),
                      f.month, f.day);
    } else {
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d UT",
                      static_cast<long long>(f.year), f.month, f.day, f.hour, f.minute,
                      static_cast<int>(f.second));
    }
    return text;
}

// What gave the longitude before the row, and how: "The track of GRS gave 92.6 degrees at that
// instant, 232 days past its last row (2026-05-03)."
std::string prediction(const FeatureTrack* track, const Feature& feature, double predicted_deg,
                       double t) {
    // Without a track the longitude came from the fixed value in VELORIN5.DAT, so there is no last
    // or first row to speak of.
    if (!track) {
        return "Before it, VELORIN5.DAT gave " + feature.name + " " + degrees(predicted_deg) +
               " degrees (it had no track).";
    }
    std::string text = "Before it, the track of " + feature.name + " gave " +
                       degrees(predicted_deg) + " degrees at that instant";
    // Needs a track with at least one point, in order of time, as it takes the ends of the list
    // for the last and first row.
    const double last = track->points.back().posixSeconds;
    const double first = track->points.front().posixSeconds;
    // The distance is given in whole days, rounded: 36 hours past the last row reads as 2 days. An
    // instant between the first and last row, or on one of them, gets no addition.
    if (t > last) {
        text += ", extrapolated " + std::to_string(std::llround((t - last) / kSecondsPerDay)) +
                " days past its last row (" + dateText(last) + ")";
    } else if (t < first) {
        text += ", held " + std::to_string(std::llround((first - t) / kSecondsPerDay)) +
                " days before its first row (" + dateText(first) + ")";
    }
    return text + ".";
}

// Degrees of System II longitude per minute at which the central meridian turns as seen from
// the Earth at `t`.
double meridianRate_degPerMin(double t) {
    // The turn over the minute centred on t is the rate per minute without any division. shortStep
    // is needed because the longitude may pass 360 in that minute: 359.8 to 0.4 is a turn of 0.6,
    // not -359.4.
    const double before = preciseCentralMeridians(t - 30).systemII_deg;
    const double after = preciseCentralMeridians(t + 30).systemII_deg;
    return shortStep(before, after);
}

// Puts together the lines shown after the row has been written. The main comparison is between the
// longitude predicted before the row was added and the one the row now holds; the warnings about
// distance and about a feature absent from VELORIN5.DAT follow only when they apply.
std::vector<std::string> report(const TrackRowAdded& added, const std::string& fileName,
                                const Feature& feature, const FeatureTrack* track,
                                double predicted_deg, double written_deg, double t) {
    std::vector<std::string> lines;
    lines.push_back("Added to " + fileName + ", line " + std::to_string(added.line) + ": " +
                    added.row);
    lines.push_back(prediction(track, feature, predicted_deg, t));
    // Positive when the row lies at the higher longitude. The System II central meridian grows
    // with time, so such a spot crosses later than predicted.
    const double step = shortStep(predicted_deg, written_deg);
    const double rate = meridianRate_degPerMin(t);
    // Turns degrees into time: 3 degrees at 0.6 degrees a minute are 5 minutes. The direction is
    // told in words below, hence the absolute value.
    const double minutes = std::fabs(step) / rate;
    char minutesText[32];
    std::snprintf(minutesText, sizeof minutesText, "%.1f", minutes);
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%.3f", rate);
    // Agreement is judged at the tenth of a degree that the row keeps: 0.04 counts as none, while
    // 0.06 is reported as a difference.
    if (std::round(std::fabs(step) * 10) == 0) {
        lines.push_back("The row agrees with it: the transit came when it predicted.");
    } else {
        lines.push_back("The row lies " + signedDegrees(step) +
                        " degrees from it: the transit came " + minutesText + " minutes " +
                        (step > 0 ? "later" : "earlier") + " than it predicted.");
        lines.push_back(std::string("(As seen from the Earth the central meridian turns ") +
                        rateText +
                        " degrees of System II a minute: a spot at a higher longitude crosses "
                        "it later.)");
    }
    // Only advice: the row has already been written, so the line to remove is named.
    if (std::fabs(step) > kFarFromTrack_deg) {
        lines.push_back(
            "That is far from the track: if the time or its zone was wrong, remove "
            "line " +
            std::to_string(added.line) + " of " + fileName + " again.");
    }
    if (feature.dataRow == 0) {
        lines.push_back("VELORIN5.DAT has no feature " + feature.name +
                        ": the view and the transit lists use its track once it has one.");
    }
    return lines;
}

}  // namespace

// Everything that can be refused is settled before the one step that changes the disk,
// replaceRegularFile. The new text of tracks.csv is made and read back in memory first, and the
// report is printed only after the write has succeeded.
int runTrackCommand(const std::vector<std::string_view>& args, const CommandContext& context) {
    Request request;
    try {
        request = parseRequest(args, context.now_s);
    } catch (const UsageError& error) {
        return reportUsageError(context.err, kCommand, error);
    }
    if (request.help) {
        context.out << kUsage;
        return finishStandardOutput(context.out, context.err, kCommand);
    }

    ProgramState state;
    TracksFileText file;
    // Besides filling the state this hands back the name and text of tracks.csv, so the row is
    // added to the same bytes the tracks were read from. An empty name means there is no such
    // file.
    if (!readFeatureFiles(context, state, &file)) return 1;

    const std::optional<Feature> feature = findFeature(state, request.feature);
    if (!feature) {
        // An unknown feature counts as a bad command line, status 2, though it can be noticed only
        // once the files have been read.
        return reportUsageError(context.err, kCommand,
                                UsageError("unknown feature " + quotedWord(request.feature) + "; " +
                                           knownFeatures(state)));
    }
    // The name may be raw bytes of code page 437, in which an accented letter is usually no valid
    // UTF-8. The message converts it so that it can be read.
    if (!isTrackFieldText(feature->name)) {
        return reportUsageError(
            context.err, kCommand,
            UsageError("the name of feature " + quotedWord(cp437ToUtf8(feature->name)) +
                       " is no UTF-8 text, which tracks.csv needs"));
    }

    const double t = request.instant_s;
    // Points into state.featureTracks, so the state must stay unchanged until the report has been
    // made.
    const FeatureTrack* track = findTrack(state.featureTracks, feature->name);
    // Taken from the data as read, before the row exists, so the report measures the new row
    // against the old track. dataRow is 0 only for a feature that was found among the tracks,
    // which therefore has a track; the table is meant to be read only for a real row.
    const double predicted_deg =
        track ? trackLongitude(*track, t) : state.featureTable.longitude[feature->dataRow];
    const NewTrackRow row{feature->name, t, preciseCentralMeridians(t).systemII_deg,
                          request.source};
    // The longitude as the row writes it.
    double written_deg = std::round(row.longitude_deg * 10) / 10;
    // Rounding can reach the full circle: 359.97 becomes 360.0, which is written as 0.
    if (written_deg >= 360) written_deg = 0;

    // An existing file keeps the name under which it was found, and that name is also used in the
    // messages.
    const std::string fileName = file.name.empty() ? std::string(kTracksFile) : file.name;
    const std::string before =
        file.name.empty() ? std::string(kNewFileComment) + "feature,date,longitude_deg,source\n"
                          : file.bytes;
    TrackRowAdded added;
    try {
        // Works on text alone; the disk is still untouched.
        added = addTrackRow(before, fileName, row);
        // The complete new text goes through the parser once more, so a row that would make
        // tracks.csv unreadable ends the command before the write. A repeated row skips this, as
        // it is refused below and its text is not used.
        if (added.repeatsLine == 0) parseTracks(added.text, fileName);  // it stays readable
    } catch (const TrackFileError& error) {
        context.err << kCommand << ": " << terminalSafe(error.what()) << '\n';
        return 1;
    }
    // repeatsLine is the number of the line that already has this feature at this instant, and 0
    // when there is none.
    if (added.repeatsLine > 0) {
        return reportUsageError(
            context.err, kCommand,
            UsageError(fileName + " already has a row of " + feature->name + " at " + dateText(t) +
                       " (line " + std::to_string(added.repeatsLine) + ")"));
    }
    const std::filesystem::path target = context.directory / fileName;
    // Tested before writing, because a file over the limit would stop the next command that reads
    // it.
    if (added.text.size() > kMaxTracksFile_bytes) {
        context.err << kCommand << ": " << terminalSafe(target.string())
                    << " would grow beyond 4 MiB, which the program refuses to read; it is as "
                       "it was\n";
        return 1;
    }
    // The fault converts to true when the replacement failed, so the block runs only then.
    if (const FileFault fault = replaceRegularFile(target, added.text)) {
        context.err << kCommand << ": cannot write " << terminalSafe(target.string()) << " ("
                    << describe(fault) << "); it is as it was\n";
        return 1;
    }
    for (const std::string& line :
         report(added, fileName, *feature, track, predicted_deg, written_deg, t)) {
        // The lines repeat the note and names taken from files, so they are cleaned for the
        // terminal like the error messages.
        context.out << terminalSafe(line) << '\n';
    }
    return finishStandardOutput(context.out, context.err, kCommand);
}

}  // namespace velorin
