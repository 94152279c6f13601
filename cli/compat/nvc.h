#pragma once
// `vexa compat nvc ...`: nvc's command lines (global options, then -a, -e and -r with their own)
// over the compat store's library folders.

#include <span>
#include <string>

#include "cli/program.h"

namespace vexa::cli {

class NestedDriver;

// What `--version` prints, as runners parse that tool's version line.
std::string nvc_version_text();

int compat_nvc(std::span<const std::string> args, const Console& console, NestedDriver& driver);

}  // namespace vexa::cli
