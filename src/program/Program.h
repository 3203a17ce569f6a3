#pragma once
// The running program: its one state record, the screen it draws and reads keys through and the
// text files it reads and writes. Every routine is a free function over it.

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "ega/ScreenServices.h"
#include "files/TextFiles.h"
#include "observing/Site.h"
#include "state/ProgramState.h"

namespace velorin {

// What routines keep between calls to save work (a picture drawn once, lines formatted once):
// one value of each type, made at its first use. The program owns them, so two programs share
// nothing and they end with it.
class KeptValues {
public:
    template <typename T>
    T& get() {
        const std::type_index type(typeid(T));
        for (const Slot& slot : slots_) {
            if (slot.type == type) return *static_cast<T*>(slot.value.get());
        }
        slots_.push_back({type, std::make_shared<T>()});
        return *static_cast<T*>(slots_.back().value.get());
    }

private:
    struct Slot {
        std::type_index type;
        std::shared_ptr<void> value;
    };
    std::vector<Slot> slots_;
};

struct Program {
    ProgramState state;
    ScreenServices& screen;
    TextFiles& files;
    bool ended = false;  // set by exitProgram; the command loop returns when it is set
    // The observer's, from --site: the transit page adds altitudes.
    std::optional<Site> site = std::nullopt;
    // The hours the computer adds to local time now to get UT: when the saved offset is another,
    // the title screen offers this one. Nothing (headless runs): the saved one is offered.
    std::optional<double> computerUtOffsetHours = std::nullopt;
    // S, or --shadows: the view draws the moons' shadows and the moons in transit.
    bool moonMarks = false;
    // The transit page's line on how to give a site when none is known; nothing: --site's.
    std::optional<std::string> siteHint = std::nullopt;
    KeptValues kept = {};
};

}  // namespace velorin
