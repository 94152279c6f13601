#pragma once
// The interpreter's per-run caches of signal reads: decoded values of composite signals, valid
// while the kernel's change count stays, and the index bounds of whole array signals. The
// `Interp` holds one.

#include <cstdint>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/hash_map.h"
#include "sim/value.h"

namespace vexa::sim {

// The index bounds of a whole array signal seen through one type.
struct SignalBounds {
    enum class Kind : uint8_t {
        NotArray = 0,       // not a one-dimensional array type
        Unconstrained = 1,  // an array type without an index range of its own
        Known = 2,
    };
    Kind kind = Kind::NotArray;
    Dir dir = Dir::To;     // Known
    int64_t left = 0;      // Known
    uint64_t length = 0;   // Known
};

// The last decoded value of a signal, with what it was decoded for: the view (none for the
// whole signal) is kept so that its address names no other view while the entry lives.
struct SignalValueEntry {
    uint64_t change_count = 0;
    int64_t left = 0;
    TypeId ty{};
    Dir dir = Dir::To;
    Rc<View> view;
    Value value;
};

struct SignalCaches {
    // One entry per signal read whole: two readers with other bounds replace each other's
    // entry. value_slots, by SignalId: 0 for none, else the entry's position + 1.
    std::vector<uint32_t> value_slots;
    std::vector<SignalValueEntry> values;
    // (signal << 32 | type) -> bounds; subtypes of signals never change during a run.
    platform::HashMap<uint64_t, SignalBounds> bounds;
    // Per TypeId: 0 not known yet, else kTypeKnown with kTypeReal, kTypeArray and kTypeRecord
    // as they apply.
    std::vector<uint8_t> type_flags;
    static constexpr uint8_t kTypeKnown = 1, kTypeReal = 2, kTypeArray = 4, kTypeRecord = 8;
    // Per wait statement and process (by the addresses of the operation, which its code keeps
    // for the run, and of the process's record): the parts its last execution named and their
    // kernel set.
    struct WaitSet {
        std::vector<kernel::SignalPart> parts;
        uint32_t set = 0;
    };
    platform::HashMap<uint64_t, WaitSet> wait_sets;
    // Work space of sensitivity sets built at run time (contents meaningless between calls).
    std::vector<kernel::SignalPart> parts_scratch;
    std::vector<SignalId> ids_scratch;
};

}  // namespace vexa::sim
