#pragma once
// The analysed body of a process or subprogram: its region, file, generics, declarations and
// sequential statements. Statements are `SeqStmt` records of the sequential-statement analysis;
// code that builds or destroys a body includes their header.

#include <optional>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sema {

struct SeqStmt;

struct StmtBody {
    RegionId region;               // holds the body's declarations
    std::optional<FileId> file;    // the file it was analysed from (always set for processes)
    std::vector<DeclId> generics;  // of a generic subprogram; empty for processes
    std::vector<DeclId> declarations;
    std::vector<SeqStmt> statements;
};

}  // namespace vexa::sema
