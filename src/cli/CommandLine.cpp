/*
 * Walks the words once, sorting each into an operand or an option matched against the caller's
 * table, and throws at the first word that does not fit. The result copies no text: names, values
 * and operands are views of the caller's words, and each option points at its table row, so both
 * must outlive it.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <optional>

#include "text/TerminalText.h"
#include "text/Words.h"

namespace velorin {

bool CommandLine::has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(),
                       [name](const GivenOption& given) { return given.rule->name == name; });
}

CommandLine readCommandLine(const std::vector<std::string_view>& words,
                            std::span<const OptionRule> table, std::size_t mostOperands) {
    CommandLine line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // A lone "-" counts as an operand, but any other word with a leading dash must be in the
        // table.
        if (!word.starts_with("-") || word == "-") {
            if (line.operands.size() >= mostOperands) {
                throw UsageError("unexpected argument " + quotedWord(word));
            }
            line.operands.push_back(word);
            continue;
        }
        std::string_view name = word;
        std::optional<std::string_view> inlineValue;
        // Only the first '=' splits, so "--a=b=c" gives the value "b=c", and "--a=" gives an empty
        // value, which still counts as given.
        if (const std::size_t equals = word.find('=');
            word.starts_with("--") && equals != std::string_view::npos) {
            name = word.substr(0, equals);
            inlineValue = word.substr(equals + 1);
        }
        const auto rule = std::find_if(table.begin(), table.end(), [name](const OptionRule& s) {
            return s.name == name || (!s.alias.empty() && s.alias == name);
        });
        if (rule == table.end()) throw UsageError("unknown option " + quotedWord(word));
        const std::string shownName(name);
        // The table's name is compared, not the spelling used, so "-h --help" is a repeat too.
        if (!rule->repeatable && line.has(rule->name)) {
            throw UsageError(shownName + " is given twice");
        }
        GivenOption given{&*rule, name, {}};
        if (!rule->takesValue) {
            if (inlineValue) throw UsageError(shownName + " takes no value");
        } else if (inlineValue) {
            given.value = *inlineValue;
        } else if (i + 1 < words.size()) {
            // Advancing i here keeps the loop from reading the value again as an option or
            // operand.
            given.value = words[++i];
        } else {
            throw UsageError(shownName + " needs a value");
        }
        line.options.push_back(given);
    }
    return line;
}

int reportUsageError(std::ostream& err, std::string_view command, const UsageError& error,
                     std::string_view suffix) {
    err << command << ": " << terminalSafe(error.what()) << suffix << '\n';
    return 2;
}

int finishStandardOutput(std::ostream& out, std::ostream& err, std::string_view command) {
    // Buffered output may fail only when flushed, so the stream's state is tested afterwards.
    out.flush();
    if (out) return 0;
    err << command << ": cannot write to standard output\n";
    return 1;
}

}  // namespace velorin
