// The item reader on any bytes: the first byte chooses the line-end rule and the kinds of the
// items asked for; the rest is the file. Every call must end in an item or the end of the file,
// always moving on, with line numbers that never go back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "files/ItemReader.h"

using namespace velorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const LineEnds lineEnds = (control & 1) != 0 ? LineEnds::CrLfOrLf : LineEnds::CrLf;
    ItemReader reader(bytes, lineEnds);

    int lastLine = 1;
    std::size_t lineEndsInFile = 0;
    for (char c : bytes) lineEndsInFile += c == '\r' || c == '\n';
    // An item consumes at least one byte, except the empty item of an empty line, which consumes
    // its line end: never more items than bytes plus one.
    for (std::size_t i = 0; i <= bytes.size() + 1; ++i) {
        const ItemKind kind =
            ((control >> (1 + i % 7)) & 1) != 0 ? ItemKind::Number : ItemKind::Text;
        const std::optional<Item> item = reader.next(kind);
        if (!item) return 0;
        VELORIN_FUZZ_CHECK(item->line >= lastLine);
        VELORIN_FUZZ_CHECK(static_cast<std::size_t>(item->line) <= lineEndsInFile + 1);
        VELORIN_FUZZ_CHECK(item->text.size() <= bytes.size());
        if (kind == ItemKind::Number) {
            VELORIN_FUZZ_CHECK(item->text.find_first_of(", \r\n") == std::string::npos);
        }
        lastLine = item->line;
    }
    std::abort();  // the reader stopped moving on
}
