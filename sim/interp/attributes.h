#pragma once
// Attributes at run time: the value attributes of scalar and array prefixes ('LEFT .. 'LENGTH,
// 'IMAGE, 'VALUE, 'POS, 'VAL, 'SUCC, 'PRED, 'LEFTOF, 'RIGHTOF, the name attributes) and the
// evaluation of an attribute node.

#include <optional>

#include "sim/interp/eval.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
enum class AttrKind : uint8_t;
}

namespace vexa::sim {

struct Lx;
namespace lx {
struct Attr;
}

// The value of a predefined attribute that does not depend on signal history. `named` says that
// the prefix names the declaration `decl`; the prefix value and the argument are consumed.
EvalResult eval_value_attribute(ExecCtx& ctx, bool named, sema::DeclId decl, sema::AttrKind kind,
                                TypeId prefix_type, std::optional<Value> prefix,
                                std::optional<Value> arg, TypeId result, Frame& frame);

// A signal attribute ('EVENT .. 'DRIVING_VALUE) of the signal `prefix` denotes; `arg` is the
// optional time parameter of the implicit-signal attributes.
EvalResult eval_signal_attribute(ExecCtx& ctx, sema::AttrKind kind, const Lx& prefix,
                                 const Lx* arg, TypeId ty, Frame& frame);

// The value of an attribute node of type `ty`.
EvalResult eval_attribute(ExecCtx& ctx, const lx::Attr& a, TypeId ty, Frame& frame);

}  // namespace vexa::sim
