#pragma once
// A whole program run for tests: a temporary directory holding the settings and data files, the
// keys run through runHeadless with a fixed clock, and the text dumps the script wrote read back
// by row. The session owns its directory, so the files stay readable after the run.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/HeadlessRunner.h"
#include "support/TempDir.h"

namespace velorin::test {

// A settings file with offset 0.
inline constexpr std::string_view kZeroOffsetSettings = "Zone\r\n 0 \r\n";

// A small valid data file: 11 header lines, the Great Red Spot, and impact A at 16 July 20:11 UT.
inline constexpr std::string_view kMinimalData =
    "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
    "1,features\r\n"
    "GRS,-22,40,48,06/94\r\n"
    "impacts follow\r\n"
    "1,impacts\r\n"
    "A,16,20,11,-44,113,12,07/94\r\n";

// The bytes of a file below data/ in the source tree; empty when it does not exist.
std::string shippedFile(std::string_view name);

// The lines of a text dump, without their line feeds.
std::vector<std::string> dumpLines(const std::string& dump);

// The 1-based text row `row` of a dump from the 1-based `column` on; empty past its end.
std::string dumpRow(const std::string& dump, int row, int column = 1);

class Session {
public:
    // velorin5.cfg holds `settings` and VELORIN5.DAT holds `data`; nothing leaves that file out.
    explicit Session(std::optional<std::string_view> settings = kZeroOffsetSettings,
                     std::optional<std::string_view> data = kMinimalData);

    // With the shipped data/VELORIN5.DAT.
    static Session withShippedData(std::string_view settings = kZeroOffsetSettings);

    const TempDir& dir() const { return *dir_; }

    // Options for a run in the session's directory; nothing for `clock`: the host's clock.
    HeadlessOptions options(std::string keys, std::optional<LocalTime> clock = std::nullopt) const;

    // Runs the program; the result is kept until the next run.
    const HeadlessResult& run(std::string keys, std::optional<LocalTime> clock = std::nullopt);
    const HeadlessResult& run(const HeadlessOptions& options);
    const HeadlessResult& result() const { return result_; }

    // A file the run wrote, such as a {text name} dump; empty when there is none.
    std::string dump(std::string_view name) const { return dir_->read(name); }
    std::string dumpRow(std::string_view name, int row, int column = 1) const;

private:
    std::unique_ptr<TempDir> dir_ = std::make_unique<TempDir>();  // movable sessions
    HeadlessResult result_;
};

}  // namespace velorin::test
