#pragma once
// The data files of a command's folder, read as the program reads them.

#include "cli/Subcommands.h"
#include "commands/TracksFile.h"
#include "state/ProgramState.h"

namespace velorin {

// VELORIN5.DAT and tracks.csv of the context's folder into `state`, through the program's own
// readers and with their messages (and the tracks file's text into `tracksText` when given). An
// error in either is reported on the context's error stream and gives false: the command then
// ends with status 1.
bool readFeatureFiles(const CommandContext& context, ProgramState& state,
                      TracksFileText* tracksText = nullptr);

}  // namespace velorin
