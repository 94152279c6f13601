#pragma once
// `vexa compat TOOL ARGS...`: the command lines of other simulators, chosen by the tool's name.

#include <span>
#include <string>

#include "cli/program.h"

namespace vexa::cli {

// How the compat commands run `vexa` again: the driver itself, or a test's stand-in.
class NestedDriver {
public:
    virtual ~NestedDriver() = default;
    // One complete nested run of the argument list (without the program's name); its exit code.
    virtual int run(std::span<const std::string> args, const Console& console) = 0;
};

// The driver of this process (`run_command_line`, on the calling thread).
NestedDriver& process_driver();

// The arguments after `compat`: the tool's name, then its arguments. Returns the exit code.
int run_compat_command(std::span<const std::string> args, const Console& console, NestedDriver& driver);

}  // namespace vexa::cli
