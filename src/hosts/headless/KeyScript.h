#pragma once
// The key script of a headless run, parsed into events before the run starts. Plain characters
// are keys of their own (UTF-8 is mapped to code page 437); escapes: \r and \n Enter, \b
// Backspace, \e Escape, \t Tab, \\ a backslash, \{ a brace. Tokens in braces: {F1}..{F10},
// {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} (character 0 and the PC scan
// code), {idle N}, {wait S}, {shot FILE}, {text FILE}.

#include <string>
#include <string_view>
#include <vector>

namespace velorin {

struct ScriptEvent {
    enum class Kind {
        Key,   // `key` is handed to one poll
        Idle,  // the next `polls` polls find no key
        Wait,  // the clock moves on `seconds`; that poll finds no key
        Shot,  // the displayed page is written to `file` as PNG; that poll finds no key
        Text,  // the displayed page's text cells are written to `file`; that poll finds no key
    };
    Kind kind = Kind::Key;
    std::string key;      // Key: one CP437 character, or character 0 and a scan code
    long long polls = 0;  // Idle
    double seconds = 0;   // Wait
    std::string file;     // Shot, Text

    friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

inline constexpr double kMaxWait_s = 1e9;  // about 31 years
inline constexpr long long kMaxIdlePolls = 1'000'000'000;

// Throws UsageError naming the 1-based byte position of the first fault.
std::vector<ScriptEvent> parseKeyScript(std::string_view script);

}  // namespace velorin
