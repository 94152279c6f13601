#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

bool Analyzer::has_error() const {
    for (const auto& [f, d] : diagnostics)
        if (d.level == syntax::DiagLevel::Error) return true;
    return false;
}

}  // namespace vexa::sema
