#pragma once
// Signals at elaboration: a VHDL signal (declared, a port, a package's) becomes one kernel signal
// or one per element, with its representation, encoded initial value and resolver; and the
// kernel signals and byte ranges that a static signal name denotes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/hash_map.h"
#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope;
struct Elaborator;
struct Interp;
struct SignalRange;

// A signal's name: `leaf` ("s", "s.f", "s(3)") below the node `parent` of the design's names.
struct SignalName {
    kernel::PathId parent;
    std::string leaf;
};

// Declares the signal `decl` of subtype `ty` named `name` with the initial value `init`, in the
// instance whose values are `scope` (its resolution function runs there): one kernel signal, or
// one per element when its elements resolve separately. None when the signal (or one of its
// elements) could not be declared; the reason is in the elaborator's errors.
std::optional<Rc<SignalRef>> declare_signal(Elaborator& el, sema::DeclId decl,
                                            const SignalName& name, sema::TypeId ty, Value init,
                                            const Rc<DeclScope>& scope);

// The signal of a port whose value instance elaboration computed, named under `scope`'s path
// and bound to the port in `scope`.
std::optional<Rc<SignalRef>> declare_port_signal(Elaborator& el, sema::DeclId port,
                                                 const Rc<DeclScope>& scope, Value value);

// A port-subtype incompatibility: an error or warning line of rule `port-subtype`, or nothing,
// as the rule overrides decide.
void warn_port_subtype(Elaborator& el, std::string message, std::string_view hint);

// One signal declaration (or port) in `scope`: its initial value (`init`, else the
// declaration's own, else the default of its subtype), declared and bound to `decl` in `scope`.
std::optional<Rc<SignalRef>> elab_object_decl(Elaborator& el, sema::DeclId decl,
                                              const Rc<DeclScope>& scope,
                                              std::optional<sema::ExprId> init);

// The signals of every package that declares some, each package in a scope of its own under
// `root`, and bound in `root` too so that every unit sees them.
void elab_package_signals(Elaborator& el, const Rc<DeclScope>& root);

// The static selections of a signal name checked against its signal's bounds: false, with a
// message naming the place's subtype in the elaborator's errors, when one lies outside.
bool selection_fits(Elaborator& el, sema::ExprId name, const Rc<DeclScope>& scope);

// The kernel signals and parts that a list of static signal names (a sensitivity list, a wait's
// on-clause, the names a process reads) denotes in `scope`; none when a name cannot be resolved
// (a message, when there is one, is already in the elaborator's errors).
std::optional<std::vector<kernel::SignalPart>> resolve_static_signal_name(
    Elaborator& el, std::span<const sema::ExprId> names, const Rc<DeclScope>& scope);

// The byte ranges of the kernel signals a signal name covers in `scope`, appended to `out`; those
// of its longest prefix whose part is known during elaboration otherwise; nothing when the
// name is rooted at no signal. `shapes` gives each kernel signal's shape (its initial value),
// `words` whether it is stored as 8-byte words.
void elab_name_byte_ranges(Interp& interp, sema::ExprId name, const Rc<DeclScope>& scope,
                           const platform::HashMap<kernel::SignalId, Value>& shapes,
                           const platform::HashMap<kernel::SignalId, bool>& words,
                           std::vector<SignalRange>& out);

// `elab_name_byte_ranges` with the elaborator's tables of declared signals.
void elab_eval_name(Elaborator& el, sema::ExprId name, const Rc<DeclScope>& scope,
                    std::vector<SignalRange>& out);

}  // namespace vexa::sim
