#pragma once
// A call from compiled code of a procedure that does not wait, whose composite out and inout
// parameters are given shared places (a package shared variable, its fields, its elements at
// constant indexes, or a place the caller's own version binds): the callee runs the version of
// its code for those places, on a frame the runtime makes from the caller's words, and the
// caller's code goes on after it with the final words of its scalar out and inout parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "jit/runtime_symbols.h"
#include "sim/code.h"
#include "sim/jit/direct.h"
#include "sim/value.h"

namespace vexa::jit {
struct RtContext;
}

namespace vexa::sim {

class ProcCallHost;
struct BoundVersion;
struct DeclScope;
namespace op {
struct Call;
}

// Scalar words a bound call passes (`BoundCall`'s operands after the site).
inline constexpr uint32_t kBoundCallWords = 5;

// What the runtime needs of one bound call site.
struct BoundCallSite {
    DeclId proc;
    sema::RegionId region;  // of the callee's body
    Rc<DeclScope> scope;    // the callee is declared in
    Rc<Code> code;
    // Per parameter: 0 a scalar word, 1 a bound place; `word` its operand (scalars), `mode` 0
    // in, 1 out, 2 inout.
    struct Param {
        uint8_t kind = 0;
        uint8_t mode = 0;
        uint8_t word = 0;
        int64_t first = 0;  // an out scalar's initial word
        std::shared_ptr<const Lx> place;
    };
    std::vector<Param> params;
    std::vector<BoundPlace> places;
    BoundVersion* version = nullptr;  // once looked up
    bool looked = false;
    std::string caller_name;
};

// The bound call of `call` in block b: the scalar words, `BoundCall`, and after it the final
// words of the scalar out and inout actuals stored into the host's variables (block `cont`).
// The code goes on at block `general`, which the host ends, when the runtime does not make the
// call (no version, an argument that does not bind as the interpreter binds it), having changed
// nothing. None, with nothing emitted, when the call has no composite out or inout parameter
// given a shared place or another parameter that this call cannot pass.
struct BoundCallBlocks {
    uint32_t cont = 0;
    uint32_t general = 0;
};
std::optional<BoundCallBlocks> translate_bound_call(ProcCallHost& h, uint32_t b, const op::Call& call);

// Adds `vexa_rt_bound_call` to the runtime table.
void add_bound_call_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim

extern "C" {
// `BoundCall`: the call of bound site `site` with scalar words w1 to w5; 0 when made (the out
// words for `TakeOut`), 1 when the caller's code goes on at its general block.
uint64_t vexa_rt_bound_call(vexa::jit::RtContext* ctx, uint64_t site, uint64_t w1, uint64_t w2, uint64_t w3,
                            uint64_t w4, uint64_t w5) noexcept;
}
