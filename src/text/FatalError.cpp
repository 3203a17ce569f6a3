/*
 * Joins a message with its file, line and detail into one line, and builds it twice: for what()
 * and for text(). Empty parts leave no punctuation behind, and a line number appears only beside a
 * file.
 */
#include "text/FatalError.h"

#include <utility>

namespace velorin {

namespace {
std::string composeLine(const std::string& message, const std::string& file, int line,
                        const std::string& detail) {
    std::string text = message;
    if (!file.empty()) {
        text += ": " + file;
        if (line > 0) text += ", Zeile " + std::to_string(line);
    }
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}
}  // namespace

// The base and text_ are built first, while the parameters are still whole; the moves follow in
// the members' declared order.
FatalError::FatalError(std::string message, std::string file, int line, std::string detail)
    : std::runtime_error(composeLine(message, file, line, detail)),
      text_(composeLine(message, file, line, detail)),
      message_(std::move(message)),
      file_(std::move(file)),
      line_(line),
      detail_(std::move(detail)) {}

FatalError FatalError::explained(std::string happened, std::string todo) && {
    happened_ = std::move(happened);
    todo_ = std::move(todo);
    return std::move(*this);
}

}  // namespace velorin
