#pragma once
// TZ for a test: the C library's local time zone is `zone` while the object lives, and what it
// was (or unset) afterwards.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velorin::test {

class TzScope {
public:
    explicit TzScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TzScope() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TzScope(const TzScope&) = delete;
    TzScope& operator=(const TzScope&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace velorin::test
