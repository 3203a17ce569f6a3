#pragma once
// The one exception type for a fatal condition: thrown where it is detected, caught only by the
// program's entry point, which shows the message and ends with exit status 1.

#include <stdexcept>
#include <string>

namespace velorin {

class FatalError : public std::runtime_error {
public:
    // `message` is the system's own text ("Datei nicht gefunden"); `file` and `line` say where,
    // when a file is involved (line 0: no line); `detail` is any further explanation.
    explicit FatalError(std::string message, std::string file = {}, int line = 0,
                        std::string detail = {});

    const std::string& message() const { return message_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string message_;
    std::string file_;
    int line_ = 0;
};

// Messages of the fatal conditions, exactly as the user sees them.
namespace fatal {
inline constexpr const char* kFileNotFound = "Datei nicht gefunden";
inline constexpr const char* kInputPastEnd = "Eingabe nach Dateiende";
inline constexpr const char* kIndexOutOfRange = "Index außerhalb des Bereichs";
inline constexpr const char* kIllegalFunctionCall = "Unzulässiger Funktionsaufruf";
inline constexpr const char* kAccessDenied = "Zugriff nicht gestattet";
inline constexpr const char* kDiskFull = "Diskette/Festplatte voll";
inline constexpr const char* kDeviceIoError = "Gerät-E/A-Fehler";
}  // namespace fatal

}  // namespace velorin
