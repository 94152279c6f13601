#pragma once
// A run started from a project file: the project's settings as the options the command line
// then reads on top of.

#include <string>
#include <vector>

#include "cli/options.h"

namespace vexa::cli {

// The project's settings and sources as a run's options, or exit code 2 after the message.
// Warnings of the project go to standard error and the run goes on.
CommandLine load_project_options(const std::string& project_path, const Console& console);

// The generics of elaboration: the command line's in order, then the project's whose name the
// command line does not give (ASCII case ignored).
std::vector<NameValue> merged_generics(const RunOptions& options);

}  // namespace vexa::cli
