#include "vhdl-sema/depth.h"

#include <string>

namespace vexa::sema {

syntax::Diagnostic nested_too_deeply(syntax::Span span) {
    return syntax::make_diagnostic(std::string(kNestedTooDeeply), span,
                                   "split the expression or declaration into smaller parts",
                                   nullptr, syntax::DiagLevel::Error, syntax::Rule::Unsupported);
}

}  // namespace vexa::sema
