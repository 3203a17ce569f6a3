#pragma once
// The key script of a headless run, parsed into events before the run starts. Plain characters
// are keys of their own (UTF-8 is mapped to code page 437); escapes: \r and \n Enter, \b
// Backspace, \e Escape, \t Tab, \\ a backslash, \{ a brace. Tokens in braces: {F1}..{F10},
// {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} (character 0 and the PC scan
// code), {idle N}, {wait S}, {shot FILE}, {text FILE}.

#include <cstddef>
#include <cstdint>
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

// A parsed script, held compactly since a keys file may hold millions of keys: two bytes an
// event, the arguments of {idle}, {wait}, {shot} and {text} in lists of their own. The events
// are read in order through a cursor.
class KeyScript {
public:
    struct Cursor {
        std::size_t event = 0;  // the events read so far
        std::size_t idle = 0, wait = 0, file = 0;
    };

    std::size_t size() const { return codes_.size(); }
    bool atEnd(const Cursor& cursor) const { return cursor.event >= codes_.size(); }
    // The event at the cursor, which moves on past it; not at the end.
    ScriptEvent next(Cursor& cursor) const;
    // Every event, for a look at a whole (small) script.
    std::vector<ScriptEvent> events() const;
    // The {shot} and {text} events, in order.
    std::vector<ScriptEvent> fileEvents() const;
    // The events up to and including the last {shot} or {text}; 0 without one.
    std::size_t eventsUpToLastFile() const { return eventsUpToLastFile_; }
    // The bytes the script holds.
    std::size_t memoryBytes() const;

    void add(const ScriptEvent& event);
    void reserve(std::size_t events) { codes_.reserve(events); }

private:
    std::string fileName(std::size_t index) const;

    std::vector<std::uint16_t> codes_;  // a key's character, 0x100 + a scan code, or a kind's
    std::vector<long long> idlePolls_;
    std::vector<double> waits_s_;
    std::string fileNames_;                // the names of {shot} and {text}, one after another
    std::vector<std::uint32_t> fileEnds_;  // where each ends in fileNames_
    std::size_t eventsUpToLastFile_ = 0;
};

// Throws UsageError naming the 1-based byte position of the first fault.
KeyScript parseKeyScript(std::string_view script);

}  // namespace velorin
