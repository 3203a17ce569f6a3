#include "shell/Settings.h"

namespace velorin {

// FIXME: not built yet.
void runTitleScreen(Program&) {}

}  // namespace velorin
