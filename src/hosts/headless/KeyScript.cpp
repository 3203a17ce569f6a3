/*
 * Turns the text of a key script into a list of 16-bit codes and reads it back as events.
 * parseKeyScript walks the bytes, builds a ScriptEvent from a character, an escape or a brace
 * token, and passes it to add, which packs it; next unpacks the codes in the same order. The
 * arguments of idle, wait, shot and text lie in side lists with no index stored beside the code,
 * so add and next have to agree on which list belongs to which code. A fault throws UsageError, so
 * a caller gets a whole script or none.
 */
#include "hosts/headless/KeyScript.h"

#include <charconv>
#include <cstdio>

#include "ega/Font.h"
#include "text/CharConv.h"
#include "text/Cp437.h"
#include "text/TerminalText.h"
#include "text/UsageError.h"
#include "text/Utf8.h"
#include "text/Words.h"

namespace velorin {

namespace {

struct NamedKey {
    std::string_view name;
    int scanCode;
};

// Names match exactly, case included. The codes stay below 0x100, so kScanCode plus a code stays
// below kIdleCode: Del, 83, becomes 0x153.
constexpr NamedKey kNamedKeys[] = {
    {"F1", 59},    {"F2", 60},  {"F3", 61},   {"F4", 62},   {"F5", 63},  {"F6", 64},   {"F7", 65},
    {"F8", 66},    {"F9", 67},  {"F10", 68},  {"Home", 71}, {"Up", 72},  {"PgUp", 73}, {"Left", 75},
    {"Right", 77}, {"End", 79}, {"Down", 80}, {"PgDn", 81}, {"Ins", 82}, {"Del", 83},
};

// The codes of KeyScript: below 0x100 a key's character, below 0x200 a scan code, then the other
// kinds.
constexpr std::uint16_t kScanCode = 0x100;
constexpr std::uint16_t kIdleCode = 0x200;
constexpr std::uint16_t kWaitCode = 0x201;
constexpr std::uint16_t kShotCode = 0x202;
constexpr std::uint16_t kTextCode = 0x203;

[[noreturn]] void refuse(const std::string& what, std::size_t index) {
    // Escaped: a NUL of the script would end the message.
    throw UsageError("key script: " + terminalSafe(what) + " at position " +
                                std::to_string(index + 1));
}

// Keeps out what a number parser may accept besides plain decimals, such as a sign or an exponent.
// "5", ".5" and "5." pass; "." fails for want of a digit and "1.2.3" for its second point.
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
    // The whole body is compared before it is split, so a key name followed by a space is not
    // matched here and ends as an unknown token.
    for (const NamedKey& named : kNamedKeys) {
        if (body == named.name) {
            // Built from a list of two characters: made from a C string, the key would end at its
            // leading 0 and be empty.
            return keyEvent(std::string{'\0', static_cast<char>(named.scanCode)});
        }
    }
    // Without a space, find gives npos and the word is the whole body, with an empty argument.
    // "idle 20" gives the word "idle" and passes " 20" to trimmed.
    const std::string_view word = body.substr(0, body.find(' '));
    const std::string_view argument =
        word.size() < body.size() ? trimmed(body.substr(word.size())) : std::string_view{};
    ScriptEvent event;
    if (word == "idle") {
        long long polls = 0;
        const auto [end, error] =
            std::from_chars(argument.data(), argument.data() + argument.size(), polls);
        // from_chars takes a minus sign and stops quietly at the first non-digit, so "-5" and
        // "12x" are caught by the digit test. A number too large for long long shows up in `error`
        // alone, as `polls` then stays 0.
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
            // The limit is spelled out in this text, so it has to change together with kMaxWait_s.
            refuse("{wait S} needs a number of seconds from 0 to 1000000000", open);
        }
        event.kind = ScriptEvent::Kind::Wait;
        event.seconds = seconds;
        return event;
    }
    if (word == "shot" || word == "text") {
        // The name may hold spaces, but no closing brace: parseKeyScript ends the token at the
        // first one.
        if (argument.empty()) refuse("{" + std::string(word) + " FILE} needs a file name", open);
        event.kind = word == "shot" ? ScriptEvent::Kind::Shot : ScriptEvent::Kind::Text;
        event.file = std::string(argument);
        return event;
    }
    // Shown short: a long token would fill the screen.
    constexpr std::size_t kShownToken = 30;
    const std::string shown(body.substr(0, kShownToken));
    refuse("unknown token {" + shown + (body.size() > kShownToken ? "...}" : "}"), open);
}

}  // namespace

// The side indexes advance with the codes of their own kind, so a cursor has to start at zero and
// be moved by this method alone. The script itself stays unchanged, and several cursors can read
// it independently.
ScriptEvent KeyScript::next(Cursor& cursor) const {
    const std::uint16_t code = codes_[cursor.event++];
    ScriptEvent event;
    if (code < kScanCode) {
        event.key = std::string(1, static_cast<char>(code));
    } else if (code < kIdleCode) {
        // 0x148 less 0x100 is 72: character 0 and the scan code of Up.
        event.key = std::string{'\0', static_cast<char>(code - kScanCode)};
    } else if (code == kIdleCode) {
        event.kind = ScriptEvent::Kind::Idle;
        event.polls = idlePolls_[cursor.idle++];
    } else if (code == kWaitCode) {
        event.kind = ScriptEvent::Kind::Wait;
        event.seconds = waits_s_[cursor.wait++];
    } else {
        event.kind = code == kShotCode ? ScriptEvent::Kind::Shot : ScriptEvent::Kind::Text;
        event.file = fileName(cursor.file++);
    }
    return event;
}

std::string KeyScript::fileName(std::size_t index) const {
    // A name begins where the one before it ends. "a.png" and "b.txt" give the ends 5 and 10, so
    // index 1 takes the bytes from 5 up to 10.
    const std::size_t begin = index == 0 ? 0 : fileEnds_[index - 1];
    return fileNames_.substr(begin, fileEnds_[index] - begin);
}

std::vector<ScriptEvent> KeyScript::events() const {
    std::vector<ScriptEvent> all;
    for (Cursor cursor; !atEnd(cursor);) all.push_back(next(cursor));
    return all;
}

std::vector<ScriptEvent> KeyScript::fileEvents() const {
    std::vector<ScriptEvent> files;
    std::size_t file = 0;
    for (const std::uint16_t code : codes_) {
        // Other codes are passed over without building an event. `file` counts the file codes met,
        // which keeps it in step with the order in which add stored the names.
        if (code != kShotCode && code != kTextCode) continue;
        ScriptEvent event;
        event.kind = code == kShotCode ? ScriptEvent::Kind::Shot : ScriptEvent::Kind::Text;
        event.file = fileName(file++);
        files.push_back(std::move(event));
    }
    return files;
}

std::size_t KeyScript::memoryBytes() const {
    std::size_t bytes =
        codes_.capacity() * sizeof(std::uint16_t) + idlePolls_.capacity() * sizeof(long long) +
        waits_s_.capacity() * sizeof(double) + fileEnds_.capacity() * sizeof(std::uint32_t);
    // A short string lives inside the object, and an empty one's capacity is the size of that
    // inner room; just a larger capacity means memory of its own.
    return bytes + (fileNames_.capacity() > std::string().capacity() ? fileNames_.capacity() : 0);
}

void KeyScript::add(const ScriptEvent& event) {
    switch (event.kind) {
        case ScriptEvent::Kind::Key:
            // Two bytes mean character 0 and a scan code; the first byte is not looked at. The
            // casts to unsigned char matter where char is signed: 0xE1 would otherwise widen to
            // 0xFFE1 and no longer read as a character.
            codes_.push_back(event.key.size() == 2
                                 ? static_cast<std::uint16_t>(
                                       kScanCode + static_cast<unsigned char>(event.key[1]))
                                 : static_cast<unsigned char>(event.key[0]));
            return;
        case ScriptEvent::Kind::Idle:
            codes_.push_back(kIdleCode);
            idlePolls_.push_back(event.polls);
            return;
        case ScriptEvent::Kind::Wait:
            codes_.push_back(kWaitCode);
            waits_s_.push_back(event.seconds);
            return;
        case ScriptEvent::Kind::Shot:
        case ScriptEvent::Kind::Text:
            codes_.push_back(event.kind == ScriptEvent::Kind::Shot ? kShotCode : kTextCode);
            fileNames_ += event.file;
            fileEnds_.push_back(static_cast<std::uint32_t>(fileNames_.size()));
            // Taken after the push, so the count includes this event: three keys and then a shot
            // give 4.
            eventsUpToLastFile_ = codes_.size();
            return;
    }
}

KeyScript parseKeyScript(std::string_view script) {
    KeyScript events;
    // No event is shorter than one byte of the script.
    events.reserve(script.size());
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
            events.add(keyEvent(std::string(1, key)));
            pos += 2;
            continue;
        }
        if (c == '{') {
            // The first closing brace ends the token, and the body passed on leaves out both
            // braces. Outside a token a closing brace is an ordinary key.
            const std::size_t close = script.find('}', pos);
            if (close == std::string_view::npos) refuse("{ without }", start);
            events.add(parseToken(script.substr(pos + 1, close - pos - 1), start));
            pos = close + 1;
            continue;
        }
        if (c == '\0') refuse("character 0 (function keys are {tokens})", start);
        // Moves `pos` past the character, which is what advances the loop here; `start` keeps its
        // first byte for the messages.
        const std::optional<char32_t> codepoint = decodeUtf8(script, pos);
        if (!codepoint) refuse("invalid UTF-8", start);
        int code = static_cast<int>(*codepoint);
        // Below 0x80 the code point is the key itself. Above, it is looked up: U+00E9 becomes
        // 0x82, and a result of 0 or less is refused as having no key.
        if (*codepoint >= 0x80) code = unicodeToCp437(*codepoint);
        if (code <= 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*codepoint));
            refuse(std::string("character ") + name + " has no code page 437 key", start);
        }
        events.add(keyEvent(std::string(1, static_cast<char>(code))));
    }
    return events;
}

}  // namespace velorin
