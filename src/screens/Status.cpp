#include "screens/Status.h"

namespace velorin {

// FIXME: not built yet.
void printStatusBlock(Program&) {}
void refreshStatus(Program&) {}

}  // namespace velorin
