#pragma once
// A host that shows nothing, has no keys and no clock: enough for the screen services of a
// subcommand to read the program's files.

#include <string>

#include "ega/Host.h"

namespace velorin {

class FileOnlyHost : public Host {
public:
    void present(const Page&, const Palette&, DisplayMode) override {}
    std::string pollKey() override { throw EndOfInput(); }
    void waitForInput(int) override {}
    LocalTime readClock() override { return {}; }
};

}  // namespace velorin
