#pragma once
// `velorin prepare-folder SHIPPED_DIR [FOLDER]`, which the launchers run before the program: makes
// the user's folder ready (commands/DataFolder.h), prints its path on standard output and what
// the user should know on standard error. FOLDER defaults to
// ${XDG_DATA_HOME:-$HOME/.local/share}/velorin. Exit status 0 when the folder is ready, 1 when
// there is none to work in, 2 for an unusable command line.

#include <string_view>
#include <vector>

namespace velorin {

int runPrepareFolderCommand(const std::vector<std::string_view>& args);

}  // namespace velorin
