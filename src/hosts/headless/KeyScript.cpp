#include "hosts/headless/KeyScript.h"

#include <charconv>
#include <cstdio>

#include "ega/Font.h"
#include "text/CharConv.h"
#include "text/Cp437.h"
#include "text/UsageError.h"
#include "text/Utf8.h"
#include "text/Words.h"

namespace velorin {

namespace {

struct NamedKey {
    std::string_view name;
    int scanCode;
};

constexpr NamedKey kNamedKeys[] = {
    {"F1", 59},    {"F2", 60},  {"F3", 61},   {"F4", 62},   {"F5", 63},  {"F6", 64},   {"F7", 65},
    {"F8", 66},    {"F9", 67},  {"F10", 68},  {"Home", 71}, {"Up", 72},  {"PgUp", 73}, {"Left", 75},
    {"Right", 77}, {"End", 79}, {"Down", 80}, {"PgDn", 81}, {"Ins", 82}, {"Del", 83},
};

[[noreturn]] void refuse(const std::string& what, std::size_t index) {
    throw UsageError("key script: " + what + " at position " +
                                std::to_string(index + 1));
}

bool onlyDigitsAndOnePoint(std::string_view text) {
    int digits = 0;
    int points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1;
}

ScriptEvent keyEvent(std::string key) {
    ScriptEvent event;
    event.key = std::move(key);
    return event;
}

// The token between the braces that start at `open`.
ScriptEvent parseToken(std::string_view body, std::size_t open) {
    for (const NamedKey& named : kNamedKeys) {
        if (body == named.name) {
            return keyEvent(std::string{'\0', static_cast<char>(named.scanCode)});
        }
    }
    const std::string_view word = body.substr(0, body.find(' '));
    const std::string_view argument =
        word.size() < body.size() ? trimmed(body.substr(word.size())) : std::string_view{};
    ScriptEvent event;
    if (word == "idle") {
        long long polls = 0;
        const auto [end, error] =
            std::from_chars(argument.data(), argument.data() + argument.size(), polls);
        if (argument.empty() || argument.find_first_not_of("0123456789") != std::string::npos ||
            error != std::errc{} || end != argument.data() + argument.size() ||
            polls > kMaxIdlePolls) {
            refuse(
                "{idle N} needs a whole number of polls from 0 to " + std::to_string(kMaxIdlePolls),
                open);
        }
        event.kind = ScriptEvent::Kind::Idle;
        event.polls = polls;
        return event;
    }
    if (word == "wait") {
        double seconds = 0;
        const auto [end, error] =
            fromChars(argument.data(), argument.data() + argument.size(), seconds);
        if (!onlyDigitsAndOnePoint(argument) || error != std::errc{} ||
            end != argument.data() + argument.size() || seconds > kMaxWait_s) {
            refuse("{wait S} needs a number of seconds from 0 to 1000000000", open);
        }
        event.kind = ScriptEvent::Kind::Wait;
        event.seconds = seconds;
        return event;
    }
    if (word == "shot" || word == "text") {
        if (argument.empty()) refuse("{" + std::string(word) + " FILE} needs a file name", open);
        event.kind = word == "shot" ? ScriptEvent::Kind::Shot : ScriptEvent::Kind::Text;
        event.file = std::string(argument);
        return event;
    }
    refuse("unknown token {" + std::string(body) + "}", open);
}

}  // namespace

std::vector<ScriptEvent> parseKeyScript(std::string_view script) {
    std::vector<ScriptEvent> events;
    std::size_t pos = 0;
    while (pos < script.size()) {
        const std::size_t start = pos;
        const char c = script[pos];
        if (c == '\\') {
            if (pos + 1 >= script.size()) refuse("backslash at the end", start);
            const char escaped = script[pos + 1];
            char key = 0;
            switch (escaped) {
                case 'r':
                case 'n':
                    key = 13;
                    break;
                case 'b':
                    key = 8;
                    break;
                case 'e':
                    key = 27;
                    break;
                case 't':
                    key = 9;
                    break;
                case '\\':
                    key = '\\';
                    break;
                case '{':
                    key = '{';
                    break;
                default:
                    refuse(std::string("unknown escape \\") + escaped, start);
            }
            events.push_back(keyEvent(std::string(1, key)));
            pos += 2;
            continue;
        }
        if (c == '{') {
            const std::size_t close = script.find('}', pos);
            if (close == std::string_view::npos) refuse("{ without }", start);
            events.push_back(parseToken(script.substr(pos + 1, close - pos - 1), start));
            pos = close + 1;
            continue;
        }
        if (c == '\0') refuse("character 0 (function keys are {tokens})", start);
        const std::optional<char32_t> codepoint = decodeUtf8(script, pos);
        if (!codepoint) refuse("invalid UTF-8", start);
        int code = static_cast<int>(*codepoint);
        if (*codepoint >= 0x80) code = unicodeToCp437(*codepoint);
        if (code <= 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*codepoint));
            refuse(std::string("character ") + name + " has no code page 437 key", start);
        }
        events.push_back(keyEvent(std::string(1, static_cast<char>(code))));
    }
    return events;
}

}  // namespace velorin
