// Start-up and the command loop. The loop alternates a clock pass (only while the time follows
// the PC clock) with a key pass: one key is polled without waiting and tested against the
// commands in a fixed order, then the change test redraws the view when the local hour or minute
// moved. A pass that finds no key lets the host wait for input: while the time follows the clock,
// only until the clock's texts next change (the time and the view are read from them), so the
// loop wakes when there is something to show and never spins a core.

#include "commands/CommandLoop.h"

#include "commands/DataFile.h"
#include "commands/Settings.h"
#include "commands/TimeCommands.h"
#include "commands/TimeState.h"
#include "commands/TracksFile.h"
#include "screens/Exit.h"
#include "screens/Grid.h"
#include "screens/Help.h"
#include "screens/TransitPage.h"
#include "view/Status.h"
#include "view/View.h"

namespace velorin {

void setStartValues(ProgramState& s) {
    s.pi = 3.141593327;
    s.degToRad = s.pi / 180;
    s.frontPage = 0;
    s.backPage = 1;
    s.animating = 0;
    s.labelFlag = 0;
    s.labelFlagOther = 1;
    for (int i = 0; i <= 36; ++i) s.longitudeAngleTable[i] = 2 * s.pi * i / 36;
    for (int j = 9; j <= 18; ++j) s.latitudeAngleTable[j] = s.pi * j / 18;
}

void startUp(Program& program) {
    setStartValues(program.state);
    runTitleScreen(program);
    readDataFile(program);
    readTracksFile(program);
}

namespace {

enum class PassEnd { Continue, ToCurrentTime, Ended };

void currentTimeEntry(Program& program) {
    program.state.manualTime = 0;
    readClock(program);
    normaliseTime(program);
    computeCentralMeridian(program);
    drawView(program);
}

void clockPass(Program& program) {
    readClock(program);
    normaliseTime(program);
    const int front = static_cast<int>(program.state.frontPage);
    program.screen.setGraphicsMode(front, front);
    refreshStatus(program);
}

void steppingTail(Program& program) {
    program.state.manualTime = 1;
    program.state.localSecond = 0;
    refreshStatus(program);
}

void exchangeLabelFlags(ProgramState& s) { std::swap(s.labelFlag, s.labelFlagOther); }

// The dispatch, in its fixed order. Every test sees keyText as it stands after the actions
// before it: the animation's stopping key is tested by the rows after A.
PassEnd dispatch(Program& program) {
    ProgramState& s = program.state;
    auto is = [&s](const char* a, const char* b = nullptr) {
        return s.keyText == a || (b != nullptr && s.keyText == b);
    };
    if (is("A", "a")) animateTime(program);
    if (is("x", "X")) {
        exitProgram(program);
        return PassEnd::Ended;
    }
    if (is("?")) {
        showHelp(program);
        drawView(program);
    }
    if (is("C", "c")) return PassEnd::ToCurrentTime;
    if (is("D", "d")) {
        s.localSecond = 0;
        enterDateAndTime(program);
    }
    if (is("I", "i")) jumpToFirstImpact(program);
    if (is("L", "l")) {
        exchangeLabelFlags(s);
        drawView(program);
    }
    if (is("G", "g")) {
        drawGrid(program);
        drawView(program);
    }
    if (is("N", "n")) {
        showTransitPage(program);
        drawView(program);
    }
    struct Step {
        const char* key;
        double* field;
        double amount;
    };
    const Step steps[] = {
        {"M", &s.localMinute, 1},   {"m", &s.localMinute, -1}, {"T", &s.localMinute, 10},
        {"t", &s.localMinute, -10}, {"H", &s.localHour, 1},    {"h", &s.localHour, -1},
    };
    for (const Step& step : steps) {
        if (s.keyText == step.key) {
            *step.field += step.amount;
            steppingTail(program);
        }
    }
    return PassEnd::Continue;
}

// One key pass; returns how the loop goes on.
PassEnd keyPass(Program& program) {
    ProgramState& s = program.state;
    s.keyText = program.screen.pollKey();
    const PassEnd end = dispatch(program);
    if (end != PassEnd::Continue || program.ended) return program.ended ? PassEnd::Ended : end;
    if (s.localHour != s.lastHour || s.localMinute != s.lastMinute) recomputeAndRedraw(program);
    s.lastHour = s.localHour;
    s.lastMinute = s.localMinute;
    if (s.keyText.empty()) {
        if (s.manualTime == 0) {
            program.screen.idleFollowingClock();
        } else {
            program.screen.idle();
        }
    }
    return PassEnd::Continue;
}

}  // namespace

void runCommandLoop(Program& program) {
    for (;;) {
        currentTimeEntry(program);
        PassEnd end = PassEnd::Continue;
        while (end == PassEnd::Continue) {
            if (program.state.manualTime == 0) clockPass(program);
            end = keyPass(program);
        }
        if (end == PassEnd::Ended) return;
    }
}

void runProgram(Program& program) {
    startUp(program);
    runCommandLoop(program);
}

}  // namespace velorin
