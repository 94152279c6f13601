#pragma once
// Wake-up triggers: the wait conditions that the kernel can test itself (a rising or falling
// edge of a one-bit logic signal, or such a signal equal to a literal), so that it wakes the
// process only when the condition holds.

#include <optional>

#include "kernel/kernel_design.h"
#include "sim/rc.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope;
struct Elaborator;

// The trigger of condition `cond` in `scope`: rising_edge(s) and falling_edge(s) of
// std_logic_1164, or s = literal with the signal on the left; none for anything else.
std::optional<kernel::Trigger> derive_trigger(Elaborator& el, sema::ExprId cond,
                                              const Rc<DeclScope>& scope);

// The one-element logic signal that a simple name denotes as a whole; none otherwise.
std::optional<kernel::SignalId> trigger_signal(Elaborator& el, sema::ExprId arg,
                                               const Rc<DeclScope>& scope);

// Whether a trigger can ever hold: an AnyOf without an arm that can (an empty one) never does,
// and a process waiting on it would never wake, so it is no trigger at all.
bool trigger_can_hold(const kernel::Trigger& t);

// Whether this thread's switches turn triggers off; an elaboration looks it up once
// (`Elaborator::no_triggers`).
bool triggers_disabled();

}  // namespace vexa::sim
