// The settings file and the title screen's question on any file and any typed keys. The input
// is the file, a 0xFF byte, then the keys. Every run ends in a fatal error, in the end of the
// keys at a prompt, or with an offset below a day; and the file that is left reads back as the
// label and the offset in force.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "commands/Settings.h"
#include "ega/ScreenServices.h"
#include "files/ItemReader.h"
#include "program/Program.h"
#include "text/FatalError.h"
#include "text/NumberFormat.h"

using namespace velorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kMaxKeys = 200;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\xFF');
    const std::string_view file = input.substr(0, split);
    const std::string_view keys =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1, kMaxKeys);

    fuzz::emptyWorkDirectory();
    fuzz::writeFile("velorin5.cfg", file);
    fuzz::ScriptHost host(keys);
    ScreenServices screen(host, fuzz::workDirectory());
    Program program{{}, screen};
    try {
        runTitleScreen(program);
    } catch (const FatalError&) {
        return 0;
    } catch (const EndOfInput&) {
        return 0;
    }
    const ProgramState& s = program.state;
    VELORIN_FUZZ_CHECK(std::isfinite(s.utOffsetHours));

    ItemReader reader(fuzz::readFile("velorin5.cfg"), LineEnds::CrLfOrLf);
    const std::optional<Item> label = reader.next(ItemKind::Text);
    const std::optional<Item> offset = reader.next(ItemKind::Number);
    VELORIN_FUZZ_CHECK(label && offset);
    VELORIN_FUZZ_CHECK(label->text == s.keyText);
    VELORIN_FUZZ_CHECK(parseNumber(offset->text) == s.utOffsetHours);
    return 0;
}
