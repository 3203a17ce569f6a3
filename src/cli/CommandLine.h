#pragma once
// The one reader of command lines, for `velorin` and its subcommands: each command lists its
// options in a table, and the reader splits the words into the options given (with their values)
// and the operands, refusing what no table allows. `--name=value` gives a value inline; an option
// that takes a value otherwise takes the next word, whatever it starts with (`--site -33.9,151.2`).

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/UsageError.h"

namespace velorin {


struct OptionRule {
    std::string_view name;        // "--days"
    bool takesValue = false;      // a value follows, inline or as the next word
    bool repeatable = false;      // may be given more than once
    std::string_view alias = {};  // another spelling, "-h"
};

struct GivenOption {
    const OptionRule* rule = nullptr;
    std::string_view written;  // as the user wrote its name ("-h" for "--help")
    std::string_view value;    // empty for an option that takes none
};

struct CommandLine {
    std::vector<GivenOption> options;  // in the order given
    std::vector<std::string_view> operands;

    bool has(std::string_view name) const;
};

// Throws UsageError for an unknown option, an option given twice that is not repeatable, a value
// missing or given to an option that takes none, and an operand beyond `mostOperands`.
CommandLine readCommandLine(const std::vector<std::string_view>& words,
                            std::span<const OptionRule> table, std::size_t mostOperands = 0);

// "COMMAND: WHY[SUFFIX]" as one terminal-safe line on `err`; returns 2, the status of a command
// line that cannot be used.
int reportUsageError(std::ostream& err, std::string_view command, const UsageError& error,
                     std::string_view suffix = {});

// Flushes `out` (standard output); when it could not be written whole (a full disk, a closed
// output), says so in one line on `err` and returns 1, else 0.
int finishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command);

}  // namespace velorin
