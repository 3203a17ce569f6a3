#include "screens/Grid.h"

namespace velorin {

// FIXME: not built yet.
void drawGrid(Program&) {}

}  // namespace velorin
