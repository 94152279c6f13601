#include "vhdl-sema/analyze/analyzer.h"

#include "vhdl-sema/analyze/psl.h"

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/expr/candidates.h"

namespace vexa::sema {

Analyzer::Analyzer(Db& db, UnitLoader loader, FileId file, LibraryId library, VhdlVersion version)
    : db(db), loader(std::move(loader)), file(file), library(library), version(version) {}

Analyzer::~Analyzer() = default;

bool Analyzer::has_error() const {
    for (const auto& [f, d] : diagnostics)
        if (d.level == syntax::DiagLevel::Error) return true;
    return false;
}

}  // namespace vexa::sema
