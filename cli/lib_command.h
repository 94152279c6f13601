#pragma once
// `vexa lib`: compiling a copy of UVVM or OSVVM once, listing and removing the records.

#include <span>
#include <string>
#include <string_view>

#include "cli/program.h"

namespace vexa::cli {

// The help text of `lib`, without a final newline.
std::string print_lib_usage(std::string_view program);

// The arguments after "lib"; the exit code.
int run_lib_command(std::span<const std::string> args, const Console& console);

}  // namespace vexa::cli
