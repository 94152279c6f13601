#pragma once
// The signal-parameter drives of resumable procedure code: one table for every unit, module and
// thread, interned, so that an entry number names the same drive wherever code compiled with it
// runs (equal instructions share compiled code).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/jit/records.h"
#include "sim/value.h"

namespace vexa::sim {

// `p... <= v [after d]` of operation `op`, `p` the signal parameter in `slot` (or a signal the
// process drives, `kNoParamSlot`): the places of the
// part driven (static indexes, slices and fields, outermost last) and the delay mechanism. A
// record-valued drive names the flat layout its value image is read by.
struct ParamDrive {
    uint32_t op = 0;
    uint32_t slot = 0;
    bool transport = false;
    std::vector<Place> places;
    std::shared_ptr<const FlatLayout> layout;

    friend bool operator==(const ParamDrive& a, const ParamDrive& b) {
        return a.op == b.op && a.slot == b.slot && a.transport == b.transport && a.places == b.places &&
               a.layout == b.layout;
    }
};

// `ParamDrive::slot` of a drive whose root is a signal of the process, not a parameter.
inline constexpr uint32_t kNoParamSlot = UINT32_MAX;

// The entries the table holds at most.
inline constexpr uint32_t kParamDriveLimit = uint32_t{1} << 16;

// The number of entry `d`, adding it when it is new; none when the table is full.
std::optional<uint32_t> shared_param_drive(const ParamDrive& d);
// The entry numbered `n`; null when there is none.
const ParamDrive* shared_param_drive_at(uint64_t n);

}  // namespace vexa::sim
