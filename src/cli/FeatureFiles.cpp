/*
 * Fills the program state from the data file first and the tracks file second, and turns either
 * reader's exception into a report on the context's error stream and a false result.
 */
#include "cli/FeatureFiles.h"

#include "commands/DataFile.h"
#include "commands/FatalReport.h"
#include "files/TextFiles.h"
#include "observing/Tracks.h"
#include "text/FatalError.h"

namespace velorin {

bool readFeatureFiles(const CommandContext& context, ProgramState& state,
                      TracksFileText* tracksText) {
    TextFiles files(context.directory);
    try {
        readDataFile(files, state);
        if (tracksText == nullptr) {
            state.featureTracks = loadTracksFile(files);
        } else {
            *tracksText = readTracksFileText(files);
            // An empty name skips the parsing: state.featureTracks stays as it was and the caller
            // still gets true.
            if (!tracksText->name.empty())
                state.featureTracks = parseTracks(tracksText->bytes, tracksText->name);
        }
        return true;
    } catch (const FatalError& error) {
        context.err << fatalStandardError(error, fatalContextFromEnvironment(context.directory));
    } catch (const TrackFileError& error) {
        context.err << fatalStandardError(tracksFileFatal(error, context.directory),
                                          fatalContextFromEnvironment(context.directory));
    }
    return false;
}

}  // namespace velorin
