#pragma once
// `velorin transits`: the transit list of the features of VELORIN5.DAT (and tracks.csv) in the
// given directory, written as text, CSV or iCalendar (runTransitsCommand, cli/Subcommands.h).

#include "cli/Subcommands.h"
