#pragma once
// What the fuzz targets share: a host whose keys come from the input and end it, and a private
// directory in which an input becomes the program's file.

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ega/Host.h"

namespace velorin::fuzz {

class ScriptHost : public Host {
public:
    // Each byte is one key; CR and LF are Enter.
    explicit ScriptHost(std::string_view keys) {
        for (char c : keys) keys_.emplace_back(1, c == '\n' ? '\r' : c);
    }
    void present(const Page&, const Palette&, DisplayMode) override {}
    std::string pollKey() override {
        if (keys_.empty()) throw EndOfInput();
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {1994, 7, 16, 20, 0, 0.0}; }

private:
    std::deque<std::string> keys_;
};

// A directory of this process, emptied before each input and removed at exit.
inline const std::filesystem::path& workDirectory() {
    static const std::filesystem::path path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velorin-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    // Registered once `path` exists, so it runs before `path` is destroyed.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(path, ignored);
                                      }) == 0;
    (void)removedAtExit;
    return path;
}

inline void emptyWorkDirectory() {
    for (const auto& entry : std::filesystem::directory_iterator(workDirectory())) {
        std::filesystem::remove_all(entry.path());
    }
}

inline void writeFile(std::string_view name, std::string_view bytes) {
    std::ofstream out(workDirectory() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(std::string_view name) {
    std::ifstream in(workDirectory() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A broken expectation: stop so that libFuzzer keeps the input.
#define VELORIN_FUZZ_CHECK(condition)   \
    do {                                \
        if (!(condition)) std::abort(); \
    } while (false)

}  // namespace velorin::fuzz
