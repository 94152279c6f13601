#pragma once
// The driver of one `vexa` run: mode, command line, analysis, and what follows it.

#include <span>
#include <string>

#include "cli/program.h"

namespace vexa::cli {

// One complete run; returns the exit code (0 to 3).
int run_command_line(std::span<const std::string> args, const Console& console);

}  // namespace vexa::cli
