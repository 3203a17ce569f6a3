// The key script syntax on any bytes: it ends in events or one std::invalid_argument that names a
// position inside the script. The events hold only what a poll can be given (one character, or
// character 0 and a known scan code), arguments in their ranges and file names without a brace,
// and they take no more memory than a few times the script.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "hosts/headless/KeyScript.h"

using namespace velorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    KeyScript parsed;
    try {
        parsed = parseKeyScript(script);
    } catch (const std::invalid_argument& error) {
        const std::string message = error.what();
        const std::size_t at = message.rfind(" at position ");
        VELORIN_FUZZ_CHECK(at != std::string::npos);
        const long long position = std::stoll(message.substr(at + 13));
        VELORIN_FUZZ_CHECK(position >= 1 && static_cast<std::size_t>(position) <= size);
        return 0;
    }
    VELORIN_FUZZ_CHECK(parsed.size() <= size);
    VELORIN_FUZZ_CHECK(parsed.memoryBytes() <= 4 * size + 64);
    std::size_t events = 0;
    std::size_t lastFile = 0;
    for (KeyScript::Cursor cursor; !parsed.atEnd(cursor);) {
        const ScriptEvent event = parsed.next(cursor);
        ++events;
        switch (event.kind) {
            case ScriptEvent::Kind::Key:
                VELORIN_FUZZ_CHECK(event.key.size() == 1 || event.key.size() == 2);
                if (event.key.size() == 1) VELORIN_FUZZ_CHECK(event.key[0] != '\0');
                if (event.key.size() == 2) {
                    VELORIN_FUZZ_CHECK(event.key[0] == '\0');
                    VELORIN_FUZZ_CHECK(event.key[1] >= 59 && event.key[1] <= 83);
                }
                break;
            case ScriptEvent::Kind::Idle:
                VELORIN_FUZZ_CHECK(event.polls >= 0 && event.polls <= kMaxIdlePolls);
                break;
            case ScriptEvent::Kind::Wait:
                VELORIN_FUZZ_CHECK(event.seconds >= 0 && event.seconds <= kMaxWait_s);
                break;
            case ScriptEvent::Kind::Shot:
            case ScriptEvent::Kind::Text:
                VELORIN_FUZZ_CHECK(!event.file.empty());
                VELORIN_FUZZ_CHECK(event.file.find('}') == std::string::npos);
                VELORIN_FUZZ_CHECK(event.file.front() != ' ' && event.file.back() != ' ');
                lastFile = events;
                break;
        }
    }
    VELORIN_FUZZ_CHECK(events == parsed.size());
    VELORIN_FUZZ_CHECK(lastFile == parsed.eventsUpToLastFile());
    return 0;
}
