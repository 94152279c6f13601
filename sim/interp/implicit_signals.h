#pragma once
// Implicit signals at run time: 'STABLE, 'QUIET, 'TRANSACTION and 'DELAYED evaluated to the
// kernel's implicit signal over their prefix (made on first use), and direct reads of a signal
// reference from the kernel's records, composites assembled part by part.

#include <expected>
#include <string>
#include <string_view>

#include "sim/value.h"

namespace vexa::sema {
enum class AttrKind : uint8_t;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Lx;

// The lower-case name of an attribute kind, as messages quote it ("?" for the PSL label kinds).
std::string_view attr_kind_name(sema::AttrKind kind);

// The reference of the implicit signal that the attribute `kind` (Stable, Quiet, Transaction or
// Delayed) of `prefix` with the optional time `parameter` denotes; `ty` is the attribute's type.
std::expected<Rc<SignalRef>, std::string> implicit_signal(ExecCtx& ctx, sema::AttrKind kind,
                                                          const Lx& prefix, const Lx* parameter,
                                                          TypeId ty, Frame& frame);

// The current value of a reference read from the kernel's signal records.
EvalResult read_signal_direct(ExecCtx& ctx, const SignalRef& r);

}  // namespace vexa::sim
