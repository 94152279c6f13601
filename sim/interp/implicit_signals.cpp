// Implicit signals at run time and direct reads of signal references.

#include "sim/interp/implicit_signals.h"

#include "sim/interp/eval_support.h"
#include "vhdl-sema/analyzed_expr.h"

namespace vexa::sim {

namespace {

constexpr std::string_view kAttrKindNames[] = {
    "left",       "right",      "high",        "low",         "length",      "ascending",
    "image",      "value",      "pos",         "val",         "succ",        "pred",
    "leftof",     "rightof",    "event",       "active",      "last_value",  "last_event",
    "last_active", "stable",    "quiet",       "transaction", "delayed",     "driving",
    "driving_value", "instance_name", "path_name", "simple_name", "reflect", "?",
    "?",
};
static_assert(std::size(kAttrKindNames) == sema::kAttrKindCount);

}  // namespace

std::string_view attr_kind_name(sema::AttrKind kind) {
    const auto n = static_cast<unsigned>(kind);
    return n < std::size(kAttrKindNames) ? kAttrKindNames[n] : "?";
}

std::expected<Rc<SignalRef>, std::string> implicit_signal(ExecCtx&, sema::AttrKind, const Lx&,
                                                          const Lx*, TypeId, Frame&) {
    return fail("implicit signals are not supported yet");
}

EvalResult read_signal_direct(ExecCtx&, const SignalRef&) {
    return fail("signal reads are not supported yet");
}

}  // namespace vexa::sim
