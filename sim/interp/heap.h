#pragma once
// The access heap: every object an access value designates (allocators, TEXTIO lines,
// reflection mirrors) lives in one flat table of the `Interp`, named by a 32-bit id. Objects are
// freed by DEALLOCATE and by a mark-and-sweep collector that the kernel runs between cycles.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hash_map.h"
#include "sim/value.h"

namespace vexa::kernel {
class KernelProcess;
}

namespace vexa::sim {

struct Interp;
enum class GcMode : uint8_t;

// The key of an interned reflection mirror: the subtype, the form (0 generic subtype mirror,
// 1 class-specific subtype mirror, 2 value mirror of a scalar bound) and the bound's bits.
struct MirrorKey {
    TypeId type{};
    uint8_t form = 0;
    uint64_t extra = 0;

    friend bool operator==(const MirrorKey&, const MirrorKey&) = default;
    uint64_t hash() const {
        return platform::hash_combine(platform::hash_word(type.value * 4u + form),
                                      platform::hash_word(extra));
    }
};

// The collector's state.
struct GcState {
    GcMode mode{};
    // A collection starts when the counted objects (slots minus free ids) reach this number.
    uint64_t threshold = 65536;
    uint64_t collections = 0;
    uint64_t reclaimed_count = 0;
    // Check mode: one flag per slot, set when the collector reclaimed it (never reused).
    std::vector<uint8_t> reclaimed;
};

inline constexpr uint64_t kGcFloor = 65536;
// Byte arrays DEALLOCATE keeps for the LINE operations to reuse.
inline constexpr size_t kSpareArrayLimit = 64;

// The table of objects. A vacant slot holds Uninit; its id is on `free_ids` (taken last in,
// first out) unless check mode reclaimed it.
struct AccessHeap {
    std::vector<Value> objects;
    // Per slot: how many times it was given to a new object. An access value keeps the count
    // of its object, so that one left over from a deallocated object is told from the object
    // made later in the same slot.
    std::vector<uint32_t> generations;
    std::vector<uint32_t> free_ids;
    // Interned reflection mirrors: every id here stays reachable for the run.
    platform::HashMap<MirrorKey, uint32_t> mirror_ids;
    // Released byte arrays (Array values with no other holder, Bytes form) for reuse by the
    // LINE operations.
    std::vector<Value> spare_arrays;
    GcState gc;

    // Objects the collector counts.
    uint64_t counted() const { return objects.size() - free_ids.size(); }
};

// A collector state for `mode`: threshold 1 in check mode, else the floor.
GcState new_gc_state(GcMode mode);

// Stores `v` as a new object: a free id first, else a new slot. More than 2^32 objects is a
// broken invariant ("fewer than 2^32 objects on the heap").
uint32_t alloc_access_object(Interp& interp, Value v);
// The access value of the object now in slot `id`.
Value access_value_of(const Interp& interp, uint32_t id);
// A new non-null access value designating a new object holding `v`.
inline Value new_access_value(Interp& interp, Value v) {
    return access_value_of(interp, alloc_access_object(interp, std::move(v)));
}

// The functions below take an access value's `access_key`: its slot and generation. An access
// value whose object was deallocated, also when its slot holds a later object, names no object.
// A copy of the designated object's value (shared payloads shared); the "deallocated" error for
// a vacant or reused slot or an id past the table, the check-mode error for a reclaimed id.
EvalResult read_access_object(const Interp& interp, uint64_t key);
// The designated object's slot for change, or null when the key names no live object.
Value* access_object_slot(Interp& interp, uint64_t key);
// Replaces the designated object's value; the "deallocated" error when the key names no object.
std::expected<void, std::string> update_access_object(Interp& interp, uint64_t key, Value v);

// DEALLOCATE of the access variable `access`: frees its object (outside VHDL-2019, where the
// collector does it) and makes the variable null. Any other value is only made null. An access
// value whose object was deallocated through another access value is the "deallocated" error
// (the variable is made null all the same).
std::expected<void, std::string> deallocate_access(Interp& interp, Value& access);

// An empty byte array from the spare pool (left 1, To, no row, sole holder, capacity kept), or
// none when the pool is empty.
std::optional<Value> take_spare_array(Interp& interp);

// One collection when the counted objects reach the threshold (never in Off mode): marks from
// every root of the interpreter and of the interpreted processes among `bodies`, then sweeps.
void collect_garbage(Interp& interp, std::span<const std::unique_ptr<kernel::KernelProcess>> bodies);

// The message of reading an object that is gone.
inline constexpr std::string_view kDeallocatedObject =
    "this access value designates an object that was deallocated (LRM 5.4.3): DEALLOCATE was "
    "given another access value to the same object; keep one access value per object, or set "
    "the others to null when it is deallocated";

}  // namespace vexa::sim
