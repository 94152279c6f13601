#pragma once
// Analysing one changed file again without rebuilding the design: the file and every file that
// reaches it through recorded name uses lose what they entered in the libraries and are
// analysed again, in the order they were added. Used by the language server.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sema {

struct Db;
struct Design;

// Replaces `file`'s text and analyses it and its dependents again; then the other files that
// report an error or an undeclared name, with their dependents, since the new text may mend
// them. The files analysed, in the order of the list of added files.
std::vector<FileId> reanalyze_file(Design& design, FileId file, std::string text);

// The same for several files at once: every text is replaced first, then the files and their
// dependents are analysed once each.
std::vector<FileId> reanalyze_files(Design& design, std::span<const std::pair<FileId, std::string>> changes);

// Removes the units, package bodies and architectures of these files from the libraries, their
// components from the table by name, their failed units and their name uses. Their
// declarations stay in the tables but are no longer found by name.
void forget_files(Db& db, std::span<const FileId> files);

// The seeds, then every added file that reaches one of them through a chain of recorded name
// uses or of packages and their bodies (a body completes its package in place, and may name
// nothing of it), nearest first: the files a change of the seeds invalidates.
std::vector<FileId> dependent_files(const Design& design, std::span<const FileId> seeds);

// The declarations made by the latest analysis of `file`, in table order.
std::vector<DeclId> live_declarations(const Design& design, FileId file);

}  // namespace vexa::sema
