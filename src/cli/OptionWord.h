#pragma once
// One word of a command line as the option parsers read it: `--name=value` is the option
// `--name` with its value inline; any other word is itself, with no value.

#include <optional>
#include <string_view>

namespace velorin {

struct OptionWord {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};

inline OptionWord splitOptionWord(std::string_view word) {
    if (const auto equals = word.find('='); word.starts_with("--") && equals != word.npos) {
        return {word.substr(0, equals), word.substr(equals + 1)};
    }
    return {word, std::nullopt};
}

}  // namespace velorin
