#pragma once
// The process entry of `vexa` and the helpers the driver's parts share.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"

namespace vexa::cli {

using kernel::Severity;

// Where the program writes: the design's output and listings go to `out`, the tool's own
// messages to `err`; `program` replaces @PROG@ in the usage text.
struct Console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::string program = "vexa";
};

// The file stem of the running executable ("vexa" when it cannot be told).
std::string program_name();
// The file stem of a path: the file name without the part from its last '.' on; a name whose
// only '.' is its first character, and "..", stay whole; "vexa" when there is no file name.
std::string program_name_of(std::string_view path);

// "note", "warning", "error", "failure" in any ASCII case.
std::optional<Severity> parse_severity(std::string_view text);
// The canonical severity word of another simulator's word: the four words, and "fatal" as
// "failure"; none for anything else.
std::optional<std::string_view> severity_name(std::string_view text);

// Starts the simulation thread (1 GiB stack), waits for it and returns its exit code; a fault
// on that thread prints its message and gives 1.
int cli_main(int argc, char** argv);

// The body of the simulation thread: the driver, then the end-of-run reports.
int run_cli(const std::vector<std::string>& args);

}  // namespace vexa::cli
