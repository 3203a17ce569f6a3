#pragma once
// A FakeHost that keeps a copy of the page the services last presented and, at every key poll,
// what was on display while the program waited for that key. Lets a test look at a screen that
// only exists between a prompt and the key that ends it.

#include <string>
#include <vector>

#include "support/FakeHost.h"

namespace velorin::test {

class RecordingHost : public FakeHost {
public:
    using FakeHost::FakeHost;

    void present(const Frame& frame) override {
        FakeHost::present(frame);
        shown = frame.page();
    }
    std::string pollKey() override {
        std::string key = FakeHost::pollKey();
        if (!key.empty()) shownAtKey.push_back(shown);
        return key;
    }

    Page shown;                    // the page last presented
    std::vector<Page> shownAtKey;  // the displayed page at each poll that found a key
};

}  // namespace velorin::test
