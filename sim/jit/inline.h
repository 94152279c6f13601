#pragma once
// Inlining: a call of a pure function of scalars becomes a copy of the callee's body in the code
// being translated. Functions declared inside that code (a process's, a function's, or one being
// inlined) are always inlined; others only under `VEXA_JIT_INLINE` (the most operations such a
// callee may have). At most three inlinings nest, a function is never inlined inside itself, and
// no body of more than 1024 operations is inlined.
//
// The body enters in the middle of the caller's block: the caller goes on emitting into that
// block as if the call were one instruction. A marker instruction holds the place, and once the
// whole unit is translated `apply_inline_splits` cuts the block there: the part before jumps to
// the body, whose returns go to a block holding the part after.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::jit {
struct JitFunc;
}

namespace vexa::sema {
enum class RegionKind : uint8_t;
}

namespace vexa::sim {

class CallHost;
struct CallPlan;
struct FlatLayout;
namespace lx {
struct Call;
}

inline constexpr uint64_t kInlineMaxOps = 1024;
inline constexpr size_t kInlineMaxLevels = 3;

// Where an inlined body was entered: in `block` at the `Const` into variable `marker`; the body
// starts at block `entry` and its returns go to block `cont`.
struct InlineSplit {
    uint32_t block = 0, marker = 0, entry = 0, cont = 0;
};

// One inlining under way: the callee and the region of the code it was called from.
struct InlineLevel {
    sema::DeclId callee;
    std::optional<sema::RegionId> caller_region;
};

struct InlineState {
    std::vector<InlineSplit> splits;
    std::vector<InlineLevel> levels;
};

// The result variable of call `c` (of type `ty`, its plan `plan`) inlined into the code `h`
// translates; none when it is not inlined, with the block `h` emits into as it was.
std::optional<uint32_t> inline_call(CallHost& h, const lx::Call& c, const CallPlan& plan, TypeId ty);

// Call `c` (its plan `plan`) of a function returning a record inlined into the code `h`
// translates, its returns writing the result's image by `layout` at the address in variable
// `at`; false when it is not inlined, with the block `h` emits into as it was.
bool inline_record_call(CallHost& h, const lx::Call& c, const CallPlan& plan,
                        const std::shared_ptr<const FlatLayout>& layout, uint32_t at);

// Cuts the blocks at the places inlined bodies were entered; a place whose marker is no longer
// in its block (the caller dropped what it had emitted) is left out.
void apply_inline_splits(jit::JitFunc& f, const InlineState& s);

// "Package", "Architecture", ...: the name of a region kind.
const char* region_kind_name(sema::RegionKind k);

}  // namespace vexa::sim
