#pragma once
// A host for unit tests of the services: keys from a list, a clock that stands still, a count of
// presents and the timeouts of the waits. End of the keys ends input, as with the headless host.

#include <deque>
#include <string>
#include <vector>

#include "ega/Host.h"

namespace velorin::test {

class FakeHost : public Host {
public:
    explicit FakeHost(std::vector<std::string> keys = {}) : keys_(keys.begin(), keys.end()) {}

    void present(const Frame&) override { ++presents; }
    std::string pollKey() override {
        if (keys_.empty()) throw EndOfInput();
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void waitForInput(int timeout_ms) override {
        ++waits;
        timeouts.push_back(timeout_ms);
    }
    LocalTime readClock() override { return clock; }
    void textEntry(bool on) override { textEntries.push_back(on); }

    void addKeys(const std::string& typed) {
        for (char c : typed) keys_.emplace_back(1, c);
    }

    LocalTime clock{1994, 7, 16, 20, 0, 0.0};
    int presents = 0;
    int waits = 0;
    std::vector<int> timeouts;
    std::vector<bool> textEntries;  // what textEntry was told, in order

private:
    std::deque<std::string> keys_;
};

}  // namespace velorin::test
