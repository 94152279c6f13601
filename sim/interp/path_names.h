#pragma once
// The texts of 'PATH_NAME and 'INSTANCE_NAME for a prefix that names a declaration.

#include <string>

#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope;
struct Interp;
struct ProcessInfo;

// The path name (or, with `instance_form`, the instance name) of `decl` seen from a frame of
// `process` whose declaration scope is `scope`: ":top:u1:s", ":work:pkg:c", ":top:p:" for the
// label of a process. Never fails.
std::string decl_path_name(Interp& interp, const ProcessInfo& process, sema::DeclId decl,
                           const DeclScope* scope, bool instance_form);

}  // namespace vexa::sim
