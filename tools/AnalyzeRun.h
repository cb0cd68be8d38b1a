#pragma once

#include "AnalysisSettings.h"
#include "AnalyzeOptions.h"

// The run: opens the outputs (so that one that cannot be written is told
// before the long work), analyses the videos with the settings, reports each
// slide on standard error, and writes the CSV and the plot, each whole or not
// at all. Returns the exit status.
int runAnalysis(const AnalyzeOptions& options, const analysis::AnalysisSettings& settings);
