#include "view/View.h"

namespace velorin {

// FIXME: not built yet.
void drawView(Program&) {}

}  // namespace velorin
