// The data file loader on any file: it ends in loaded tables or one of the fatal errors, and
// loaded tables hold no more rows than they have.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "commands/DataFile.h"
#include "ega/ScreenServices.h"
#include "program/Program.h"
#include "text/FatalError.h"

using namespace velorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::emptyWorkDirectory();
    fuzz::writeFile("VELORIN5.DAT", {reinterpret_cast<const char*>(data), size});
    fuzz::ScriptHost host("");
    ScreenServices screen(host, fuzz::workDirectory());
    Program program{{}, screen};
    try {
        readDataFile(program);
    } catch (const FatalError&) {
        return 0;
    }
    const ProgramState& s = program.state;
    VELORIN_FUZZ_CHECK(s.featureCount <= kTableRows && s.impactCount <= kTableRows);
    for (int row = 1; row <= s.featureCount; ++row)
        VELORIN_FUZZ_CHECK(s.featureTable.size[row] >= 0);
    for (int row = 1; row <= s.impactCount; ++row) VELORIN_FUZZ_CHECK(s.impactTable.size[row] >= 0);
    return 0;
}
