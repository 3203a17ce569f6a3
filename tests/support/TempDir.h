#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. For tests that give the program its files.

#include <filesystem>
#include <string>
#include <string_view>

namespace velorin::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` exactly (no line-end conversion) to `name` inside the directory.
    void write(std::string_view name, std::string_view bytes) const;
    // The bytes of `name` inside the directory; empty when it does not exist.
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;
    // The bytes of any file; empty when it does not exist.
    static std::string readFile(const std::filesystem::path& path);

private:
    std::filesystem::path path_;
};

}  // namespace velorin::test
