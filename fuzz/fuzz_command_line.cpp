// The command-line readers on any words (the input split at NUL bytes): every word through the
// time grammar, and the words as a `velorin transits` command line in a folder without files.
// A time that is read must lie in its fields' ranges and name a finite instant; a refusal must
// be one line with no byte a terminal acts on, whatever the words hold.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Subcommands.h"
#include "time/TimeText.h"

using namespace velorin;

namespace {

void checkTime(std::string_view word) {
    const TimeTextParse parse = parseTimeText(word);
    if (!parse.time) {
        if (parse.shapeIsWrong == parse.whyNot.empty()) return;
        std::abort();  // exactly one of the two reasons
    }
    if (parse.shapeIsWrong || !parse.whyNot.empty()) std::abort();
    const TypedTime& time = *parse.time;
    if (time.now) return;
    const CivilTime& c = time.civil;
    const bool inRange = c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 &&
                         c.hour >= 0 && c.hour <= 23 && c.minute >= 0 && c.minute <= 59 &&
                         c.second >= 0 && c.second < 60;
    if (!inRange || !std::isfinite(instantOf(time, 0))) std::abort();
}

bool isOneSafeLine(const std::string& text) {
    if (text.empty() || text.back() != '\n') return false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        words.push_back(std::string_view(bytes).substr(start, end - start));
        start = end + 1;
    }
    for (const std::string_view word : words) checkTime(word);

    std::ostringstream out, err;
    const int status =
        runTransitsCommand(words, {"/nonexistent/velorin-fuzz", out, err, 1.77e9});
    if (status == 2 && !isOneSafeLine(err.str())) std::abort();
    if (status != 1 && status != 2 && status != 0) std::abort();
    return 0;
}
