#include "screens/Exit.h"

namespace velorin {

// FIXME: the credits are not built yet.
void exitProgram(Program& program) {
    program.screen.setTextMode();
    program.ended = true;
}

}  // namespace velorin
