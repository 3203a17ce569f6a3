// The subcommands' command lines on any words: the first byte chooses `velorin cm` or
// `velorin transits`, the rest is split into words at line feeds. There is no data file, so
// transits that gets past its options stops at once with status 1 and does no work. Every run
// ends with a status the usage states, and a refused line says why in one line.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "cli/Subcommands.h"
#include "cli/TransitsCommand.h"

using namespace velorin;

namespace {

constexpr std::size_t kMaxWords = 16;

std::size_t lineCount(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// cm writes to the standard streams: they go to strings while it runs.
class Captured {
public:
    Captured() : out_(std::cout.rdbuf(out.rdbuf())), err_(std::cerr.rdbuf(err.rdbuf())) {}
    ~Captured() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    std::ostringstream out, err;

private:
    std::streambuf* out_;
    std::streambuf* err_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool transits = (data[0] & 1) != 0;
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= line.size() && words.size() < kMaxWords;) {
        const std::size_t end = std::min(line.find('\n', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    if (line.empty()) words.clear();

    if (transits) {
        std::ostringstream out, err;
        const CommandContext context{fuzz::workDirectory(), out, err, 1.0e9};
        const int status = runTransitsCommand(words, context);
        VELORIN_FUZZ_CHECK(status == 0 || status == 1 || status == 2);
        if (status == 2) {
            VELORIN_FUZZ_CHECK(err.str().starts_with("velorin transits: "));
            VELORIN_FUZZ_CHECK(lineCount(err.str()) == 1 && err.str().back() == '\n');
            VELORIN_FUZZ_CHECK(out.str().empty());
        }
        if (status == 0) VELORIN_FUZZ_CHECK(out.str().starts_with("Usage: velorin transits"));
        if (status == 1) VELORIN_FUZZ_CHECK(!err.str().empty() && out.str().empty());
        return 0;
    }
    Captured captured;
    const int status = runCmCommand(words);
    VELORIN_FUZZ_CHECK(status == 0 || status == 2);
    if (status == 2) {
        VELORIN_FUZZ_CHECK(captured.err.str().starts_with("velorin cm: "));
        VELORIN_FUZZ_CHECK(lineCount(captured.err.str()) == 1);
    } else if (!captured.out.str().starts_with("Usage: velorin cm")) {  // --help
        VELORIN_FUZZ_CHECK(lineCount(captured.out.str()) == 3);
    }
    return 0;
}
