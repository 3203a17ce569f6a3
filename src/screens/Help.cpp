#include "screens/Help.h"

namespace velorin {

// FIXME: not built yet.
void showHelp(Program&) {}

}  // namespace velorin
