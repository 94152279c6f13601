#pragma once
// The hoisting step of for loops: which byte-array locals a loop body reads element by element
// and never replaces, so that compiled code may keep their views (address, left bound, length,
// direction) for the whole loop instead of leaving the loop to the interpreter at each read.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct Code;
struct Lx;
using sema::RegionId;
using sema::TypeId;

// What one expression reads: the slots read (as a whole or not), the locals read through one
// index with their types, whether it calls something, and whether a call or name forbids
// keeping views across it.
struct HoistScan {
    std::vector<uint32_t> reads;
    std::vector<std::pair<uint32_t, TypeId>> indexed;
    bool calls = false;
    bool not_hoistable = false;
};
// `own` is the declarative region of the unit being translated: its subprograms reach its locals.
void scan_hoist_expr(const sema::Db& db, const Lx& e, std::optional<RegionId> own, HoistScan& out);

// The root of name `e` through its indexes, slices and fields (`e` itself for any other).
const Lx& name_root(const Lx& e);

// Whether values of `t` are byte arrays: one-dimensional, of an enumeration of at most 256 literals.
bool is_byte_array_type(const sema::Db& db, TypeId t);

// The byte-array locals whose views the body of the loop whose `ForInit` is operation `at` keeps
// (sorted): read through one index or as a whole in the body, or replaced there as a whole;
// written there only by assignments to the whole
// local or to one element (compiled code takes the view again after each), passed to no call as
// an actual. Empty when the body holds a statement that forbids hoisting (a signal assignment, a
// wait, a call through an object or of the unit's own subprogram).
std::vector<uint32_t> hoisted_arrays(const sema::Db& db, const Code& code, uint64_t at, std::optional<RegionId> own);

// The array locals whose word views (the address of their element values) the same loop body
// keeps (sorted): one-dimensional arrays of integer, enumeration or physical elements other than
// byte arrays, read or written through one index only, never read, replaced or passed as a
// whole, so that nothing in the body shares or moves their elements.
std::vector<uint32_t> hoisted_word_arrays(const sema::Db& db, const Code& code, uint64_t at,
                                          std::optional<RegionId> own);

}  // namespace vexa::sim
