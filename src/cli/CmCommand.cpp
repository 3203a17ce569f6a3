/*
 * Turns one optional time argument into an instant and prints three longitudes for it, one line
 * each. The argument passes through the shared option reader, the time grammar and a check of the
 * years covered, and any of these can refuse it with a UsageError. The command catches that error
 * before it computes or prints anything, so a refused line leaves standard output empty.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/CommandLine.h"
#include "cli/Subcommands.h"
#include "text/Words.h"
#include "time/PreciseMeridian.h"
#include "time/TimeText.h"

namespace velorin {

namespace {

constexpr const char* kCommand = "velorin cm";

constexpr const char* kUsage =
    "Usage: velorin cm [TIME]\n"
    "\n"
    "The longitudes of Jupiter's central meridian in Systems I, II and III at TIME, UT unless\n"
    "it names a zone; without TIME, now. TIME is YYYY-MM-DD, 'YYYY-MM-DD HH:MM[:SS]' (a T may\n"
    "stand for the space), optionally followed by Z or an offset +HH:MM or -HH:MM, or now.\n"
    "\n"
    "Exit status: 0 done, 1 the output could not be written, 2 a bad command line.\n";

constexpr OptionRule kOptions[] = {{"--help", false, false, "-h"}};

// Degrees to the thousandth, 360 rounding round to 0.
std::string thousandths(double deg) {
    // Rounding comes before the wrap because it can itself reach 360: 359.9996 becomes 360.000 and
    // is printed as 0.000, while 359.9994 stays 359.999.
    double rounded = std::round(deg * 1000) / 1000;
    if (rounded >= 360) rounded -= 360;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", rounded);
    return text;
}

// The instant of the command line's time; throws UsageError.
double instantOfArgument(const CommandLine& line, double now_s) {
    if (line.operands.empty()) return now_s;
    const std::string_view text = line.operands[0];
    const TimeTextParse parse = parseTimeText(text);
    // A wrong shape is tested first, since it comes without a reason in whyNot; a well-formed time
    // that cannot exist brings its own.
    if (parse.shapeIsWrong) {
        throw UsageError(quotedWord(text) + " is not a time; give it as " + kTimeForms);
    }
    if (!parse.time) throw UsageError(quotedWord(text) + " does not exist: " + parse.whyNot);
    const double instant_s = instantOf(*parse.time, now_s);
    if (!withinPreciseSpan(instant_s)) {
        throw UsageError(quotedWord(text) + " lies outside the years " +
                         std::to_string(kPreciseFirstYear) + " to " +
                         std::to_string(kPreciseEndYear - 1) + ", which the ephemeris covers");
    }
    return instant_s;
}

}  // namespace

int runCmCommand(const std::vector<std::string_view>& args, const CommandContext& context) {
    double instant_s = 0;
    bool help = false;
    try {
        const CommandLine line = readCommandLine(args, kOptions, 1);
        help = line.has("--help");
        // With --help the operand is never parsed, so a bad time beside it still prints the usage;
        // unknown options and a second operand are refused even then.
        if (!help) instant_s = instantOfArgument(line, context.now_s);
    } catch (const UsageError& error) {
        return reportUsageError(context.err, kCommand, error);
    }
    if (help) {
        context.out << kUsage;
    } else {
        const CentralMeridians cm = preciseCentralMeridians(instant_s);
        context.out << "System I: " << thousandths(cm.systemI_deg) << "\n"
                    << "System II: " << thousandths(cm.systemII_deg) << "\n"
                    << "System III: " << thousandths(cm.systemIII_deg) << "\n";
    }
    return finishStandardOutput(context.out, context.err, kCommand);
}

}  // namespace velorin
