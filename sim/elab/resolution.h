#pragma once
// Resolution functions at run time: the resolver the kernel calls for a signal whose subtype is
// resolved by a VHDL function (std_logic's own resolution stays with the kernel's table). It
// decodes the drivers' bytes into values shaped like the signal's initial value, resolves them
// whole or element by element down to the resolution depth, runs the function on each group in
// a scratch context whose scope is the one the signal was declared in, and encodes the result.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/interp/signals.h"
#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope;
struct Interp;

class SignalResolver final : public kernel::Resolver {
public:
    Rc<Interp> interp;
    // The scope the signal was declared in: the resolution function's calls see its generics
    // and objects through it, as any call made from that instance would.
    Rc<DeclScope> scope;
    sema::DeclId function{};
    uint32_t depth = 0;  // 0: whole values; n: the elements n array levels down
    // The first index range of the function's parameter type: the bounds of the array of
    // driving values.
    int64_t param_left = 0;
    Dir param_dir = Dir::To;
    // The decoding of the drivers' bytes and the encoding of the result (the signal's shape,
    // representation and bounds); its `resolve` is `resolve_elements` at `depth`.
    ResolutionCallback callback;

    // `call_resolver`.
    std::expected<kernel::ValueBuf, std::string> resolve(
        std::span<const kernel::ValueBuf> drivers) override;
};

// The resolver of a signal of subtype `ty` resolved by `function` at `depth`, declared in
// `scope`; the parameter's index range is evaluated once here.
std::shared_ptr<SignalResolver> make_signal_resolver(Rc<Interp> interp, Rc<DeclScope> scope,
                                                     sema::DeclId function, uint32_t depth,
                                                     sema::TypeId ty, kernel::SignalRepr repr,
                                                     Value init, int64_t left, Dir dir);

// The resolved bytes of the drivers' values, in the signal's representation.
std::expected<kernel::ValueBuf, std::string> call_resolver(SignalResolver& r,
                                                           std::span<const kernel::ValueBuf> drivers);

// The drivers' values resolved whole (depth 0, or values that are not arrays) or position by
// position through `depth` array levels.
EvalResult resolve_elements(SignalResolver& r, std::span<const Value> values, uint32_t depth);

// The resolution function `function` called on the array of `values` (bounds `param_left`,
// `param_dir`) in a scratch context over `scope`.
EvalResult run_resolution_function(std::span<const Value> values, int64_t param_left, Dir param_dir,
                                   Interp& interp, sema::DeclId function,
                                   const Rc<DeclScope>& scope);

}  // namespace vexa::sim
