/*
 * Builds a directory with up to two input files, runs the program in it and reads back what the
 * run wrote. The constructor writes the files, run() hands the directory on through options(), and
 * dumpRow() reads a dump from that same directory. A run replaces the one stored result.
 */
#include "support/Session.h"

#include <sstream>
#include <utility>

namespace velorin::test {

std::string shippedFile(std::string_view name) {
    return TempDir::readFile(std::filesystem::path(VELORIN_SOURCE_DIR) / "data" / name);
}

std::vector<std::string> dumpLines(const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string dumpRow(const std::string& dump, int row, int column) {
    const std::vector<std::string> lines = dumpLines(dump);
    // Row 0 and a row past the last must not reach the index below.
    if (row < 1 || row > static_cast<int>(lines.size())) return "";
    const std::string& line = lines[static_cast<std::size_t>(row - 1)];
    // Column 3 of "abcd" gives "cd"; a line of two characters gives "".
    return line.size() >= static_cast<std::size_t>(column) ? line.substr(column - 1) : "";
}

Session::Session(std::optional<std::string_view> settings, std::optional<std::string_view> data) {
    if (settings) dir_->write("velorin5.cfg", *settings);
    if (data) dir_->write("VELORIN5.DAT", *data);
}

Session Session::withShippedData(std::string_view settings) {
    return Session(settings, shippedFile("VELORIN5.DAT"));
}

HeadlessOptions Session::options(std::string keys, std::optional<LocalTime> clock) const {
    HeadlessOptions options;
    options.directory = dir_->path();
    options.clock = clock;
    options.keys = std::move(keys);
    return options;
}

const HeadlessResult& Session::run(std::string keys, std::optional<LocalTime> clock) {
    return run(options(std::move(keys), clock));
}

const HeadlessResult& Session::run(const HeadlessOptions& options) {
    result_ = runHeadless(options);
    // The reference is to the member, so the next run changes what an earlier caller still holds.
    return result_;
}

std::string Session::dumpRow(std::string_view name, int row, int column) const {
    return test::dumpRow(dump(name), row, column);
}

}  // namespace velorin::test
