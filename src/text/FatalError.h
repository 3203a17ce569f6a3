#pragma once
// The one exception type for a fatal condition: thrown where it is detected, caught only by the
// program's entry point, which shows the message and ends with exit status 1. The screen shows
// the system's German line (what()); standard error gets an English report built from the same
// error (commands/FatalReport.h), to which a thrower that knows more adds an explanation.

#include <stdexcept>
#include <string>

namespace velorin {

class FatalError : public std::runtime_error {
public:
    // `message` is the system's own text ("Datei nicht gefunden"); `file` and `line` say where,
    // when a file is involved (line 0: no line); `detail` is any further explanation.
    explicit FatalError(std::string message, std::string file = {}, int line = 0,
                        std::string detail = {});

    // Adds English for the report, never shown on the screen: `happened` says what went wrong
    // ("the longitude of feature 1, \"4O\", is not a number"), `todo` what the user can do
    // about it; either may be empty, leaving the report's general text for the message.
    FatalError explained(std::string happened, std::string todo = {}) &&;

    // The whole line, which what() ends at a NUL byte of a quoted item.
    const std::string& text() const { return text_; }
    const std::string& message() const { return message_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& detail() const { return detail_; }
    const std::string& happened() const { return happened_; }
    const std::string& todo() const { return todo_; }

private:
    std::string text_;
    std::string message_;
    std::string file_;
    int line_ = 0;
    std::string detail_;
    std::string happened_;
    std::string todo_;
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
