#include "shell/DataFile.h"

namespace velorin {

// FIXME: not built yet.
void readDataFile(Program&) {}

}  // namespace velorin
