#pragma once
// A run started from a project file: the project's settings as the options the command line
// then reads on top of.

#include <string>
#include <vector>

#include "cli/options.h"

namespace vexa::cli {

// A project's output setting that leads out of the project's folder: the path as the run takes
// it and the refusal, which holds unless the command line names that output itself.
struct OutsideOutput {
    bool vcd = false;  // else the waveform database
    std::string path;
    std::string message;
};

// The project's settings and sources as a run's options, or exit code 2 after the message.
// Warnings of the project go to standard error and the run goes on. The outputs that leave the
// project's folder go to `outside`.
CommandLine load_project_options(const std::string& project_path, const Console& console,
                                 std::vector<OutsideOutput>* outside = nullptr);

// The generics of elaboration: the command line's in order, then the project's whose name the
// command line does not give (ASCII case ignored).
std::vector<NameValue> merged_generics(const RunOptions& options);

}  // namespace vexa::cli
