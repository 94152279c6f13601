#pragma once
// Three look-ups that elaboration walks one item at a time: the packages of all libraries, the
// verification units bound to an instance path, and the byte ranges recorded for one signal
// within a scope. Each keeps its position between steps, so a caller may stop early.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kernel/recording_layout.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

// The package declarations of the libraries, library by library in table order, each library's
// units in its map's order (which means nothing: callers that need an order sort).
struct PackageUnits {
    const sema::Db* db = nullptr;
    uint32_t library = 0;
    std::optional<sema::UnitTable<sema::Symbol, sema::DeclId>::const_iterator> at;
};
PackageUnits package_units(const sema::Db& db);
std::optional<sema::DeclId> next_package_unit(PackageUnits& it);

// The verification units bound to `path` (ASCII case ignored), in the order analysis recorded
// them. The parts stay in the database: elaborated processes point into them.
struct BoundVunits {
    const sema::Db* db = nullptr;
    std::string path;
    size_t next = 0;
};
BoundVunits bound_vunits(const sema::Db& db, std::string_view path);
const sema::ConcurrentPart* find_name_nocase(BoundVunits& it);

struct SignalRange;

// A byte range [first, end) of a signal's stored value, and one named by a hierarchical name.
using ByteRange = std::pair<uint32_t, uint32_t>;
struct NamedRange {
    std::string name;
    ByteRange range;
};

// The ranges of one signal: the named entries of both lists that lie in scope `path` (the name
// is the path or below it; every entry when `filter` is off), then the unnamed entries of
// `signal`.
struct ScopedSignalRanges {
    std::span<const NamedRange> first;
    std::span<const NamedRange> second;
    std::string path;
    bool filter = true;
    std::span<const SignalRange> unnamed;
    kernel::SignalId signal{};
    size_t next = 0;
};
std::optional<ByteRange> next_scoped_signal_range(ScopedSignalRanges& it);

}  // namespace vexa::sim
