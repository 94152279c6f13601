#include "vhdl-sema/depth.h"

#include <string>

#include "platform/thread.h"

namespace vexa::sema {

bool depth_stack_room() { return platform::stack_space_left() >= kDepthStackReserve; }

syntax::Diagnostic nested_too_deeply(syntax::Span span) {
    return syntax::make_diagnostic(std::string(kNestedTooDeeply), span,
                                   "split the expression or declaration into smaller parts",
                                   nullptr, syntax::DiagLevel::Error, syntax::Rule::Unsupported);
}

}  // namespace vexa::sema
