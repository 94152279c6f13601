#pragma once
// Objects that compiled code reaches through the runtime: parts of records, arrays and package
// objects named by an entry of the unit's path table, and TEXTIO LINE values of the access heap.
// Byte-string results go to the entry's fetched buffer (`RtState::fetched`), which compiled code
// copies out at once (`vexa_rt_image_copy`, `vexa_rt_line_bounds`). What cannot be decided here
// bails out before any change, and the interpreter repeats the operation and reports its errors.

#include <cstdint>
#include <memory>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::jit {
struct RtContext;
struct RuntimeSymbols;
}  // namespace vexa::jit

namespace vexa::sim {

struct FlatLayout;

// One step from a path's root: the element at the next index word, a record field, or the
// object an access value designates.
struct PathStep {
    enum class Kind : uint8_t { Index = 0, Field = 1, Deref = 2 };
    Kind kind = Kind::Index;
    uint32_t index = 0;  // Field: the field number
    bool operator==(const PathStep&) const = default;
};

// Where a path starts: an object of an enclosing scope by its declaration, a package object, or
// a slot of the frame compiled code runs on.
enum class PathRoot : uint8_t { Scope = 0, Package = 1, Slot = 2 };

// One entry of a unit's path table; compiled code names it by its number.
struct PathEntry {
    std::vector<PathStep> steps;
    PathRoot root_kind = PathRoot::Package;
    sema::DeclId root;
    uint32_t slot = 0;                          // Slot roots
    std::shared_ptr<const FlatLayout> layout;   // record-valued entries
    sema::TypeId object_type;                   // the root object's subtype
    sema::TypeId type;                          // of the addressed part, which values are fitted to
    // Layouts compare by their fields: instances make layouts of their own.
    bool operator==(const PathEntry& o) const;
};

// Whether two layouts (or both none) place the same fields alike.
bool same_layout(const FlatLayout* a, const FlatLayout* b);

// The words of a null LINE (any negative word reads as null); a live one is its access key.
inline constexpr int64_t kNullLine = -1;

// Adds the path, LINE and report functions to the table of operations with their own function.
void add_path_runtime_rows(jit::RuntimeSymbols& s);
// Forgets the writes a method's marks kept and the marks left open (a run that stopped inside
// one); each run starts with none.
void reset_undo_log();

}  // namespace vexa::sim

// Words are as the runtime table gives them; unused words are 0. w2 of the path functions is the
// scope object, 0 for code that runs on its process's frame.
extern "C" {
uint64_t vexa_rt_path_int(vexa::jit::RtContext* ctx, uint64_t entry, uint64_t scope, uint64_t i0, uint64_t i1,
                          uint64_t i2, uint64_t i3) noexcept;
uint64_t vexa_rt_path_fetch(vexa::jit::RtContext* ctx, uint64_t entry, uint64_t scope, uint64_t i0, uint64_t i1,
                            uint64_t i2, uint64_t i3) noexcept;
uint64_t vexa_rt_path_rec(vexa::jit::RtContext* ctx, uint64_t entry, uint64_t scope, uint64_t dst, uint64_t i0,
                          uint64_t i1, uint64_t i2) noexcept;
uint64_t vexa_rt_path_set_int(vexa::jit::RtContext* ctx, uint64_t entry, uint64_t scope, uint64_t value,
                              uint64_t i0, uint64_t i1, uint64_t i2) noexcept;
// w1 is 2 x entry + 1 for an ascending value.
uint64_t vexa_rt_path_set8(vexa::jit::RtContext* ctx, uint64_t entry_asc, uint64_t scope, uint64_t src,
                           uint64_t left, uint64_t len, uint64_t i0) noexcept;
uint64_t vexa_rt_path_set_rec(vexa::jit::RtContext* ctx, uint64_t entry, uint64_t scope, uint64_t src,
                              uint64_t i0, uint64_t i1, uint64_t i2) noexcept;
// The integer, enumeration or physical value (or a LINE's word) at the steps of `path` (a
// `PathEntry` whose root is not used) from the Value at `root`: a variable of the object a
// method runs on, by its address in the object's table. Index steps take i0 to i3.
uint64_t vexa_rt_object_path_int(vexa::jit::RtContext* ctx, uint64_t path, uint64_t root, uint64_t i0, uint64_t i1,
                                 uint64_t i2, uint64_t i3) noexcept;
// Assigns integer `value` to the part at the steps of `path` (one a dereference at least) from
// the object's variable at `root`, index steps taking i0 to i2: the designated heap object is
// written in place, the old value kept for a give-up while a mark is open.
uint64_t vexa_rt_object_path_set_int(vexa::jit::RtContext* ctx, uint64_t path, uint64_t root, uint64_t value,
                                     uint64_t i0, uint64_t i1, uint64_t i2) noexcept;
// Assigns integer `value` to the part at the steps of `path` (no dereference) of the object's
// variable at `root`, index steps taking i0 to i2: the variable is written in place (an array
// shared with another value is copied first).
uint64_t vexa_rt_object_elem_set_int(vexa::jit::RtContext* ctx, uint64_t path, uint64_t root, uint64_t value,
                                     uint64_t i0, uint64_t i1, uint64_t i2) noexcept;
// The integer or access word at the steps of `path` (the first a dereference) from the object
// that access word `key` designates; a null key or a step that does not fit bails out.
uint64_t vexa_rt_key_path_int(vexa::jit::RtContext* ctx, uint64_t path, uint64_t key, uint64_t i0, uint64_t i1,
                              uint64_t i2, uint64_t i3) noexcept;
// The byte array at the steps of `path` from the object access word `key` designates, fetched
// (`RtState::fetched`): its length; a null key or a step that does not fit bails out.
uint64_t vexa_rt_key_path_fetch(vexa::jit::RtContext* ctx, uint64_t path, uint64_t key, uint64_t i0, uint64_t i1,
                                uint64_t i2, uint64_t i3) noexcept;
// Assigns word `value` (an integer, or an access word) to the part at the steps of `path` from
// access word `key`, in place and kept for a give-up as the writes above.
uint64_t vexa_rt_key_path_set(vexa::jit::RtContext* ctx, uint64_t path, uint64_t key, uint64_t value, uint64_t i0,
                              uint64_t i1, uint64_t i2) noexcept;
// As `vexa_rt_object_path_set_int`, the part an integer or an access value (`value` its word).
uint64_t vexa_rt_object_path_set_word(vexa::jit::RtContext* ctx, uint64_t path, uint64_t root, uint64_t value,
                                      uint64_t i0, uint64_t i1, uint64_t i2) noexcept;
// A new heap object holding a copy of the Value at `value`: its access key. A give-up while a
// mark is open frees it.
uint64_t vexa_rt_heap_new(vexa::jit::RtContext* ctx, uint64_t value, uint64_t, uint64_t, uint64_t, uint64_t,
                          uint64_t) noexcept;
// DEALLOCATE of the object access word `key` designates (none when negative): done when the
// outermost mark is kept, forgotten at a give-up; the object reads as freed from here on. An
// object already freed bails out.
uint64_t vexa_rt_heap_free(vexa::jit::RtContext* ctx, uint64_t key, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
// A method's mark of the writes above: its word (`vexa_rt_undo_back` puts the writes made since
// back, `vexa_rt_undo_keep` keeps them; both close the mark, and a word without bit 63 does nothing).
uint64_t vexa_rt_undo_mark(vexa::jit::RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
uint64_t vexa_rt_undo_back(vexa::jit::RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
uint64_t vexa_rt_undo_keep(vexa::jit::RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
// The value of the frame's `slot` fitted to subtype `ty`, assigned to the entry's place.
uint64_t vexa_rt_path_set_val(vexa::jit::RtContext* ctx, uint64_t entry, uint64_t slot, uint64_t ty, uint64_t i0,
                              uint64_t i1, uint64_t i2) noexcept;
uint64_t vexa_rt_line_len(vexa::jit::RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t, uint64_t,
                          uint64_t) noexcept;
uint64_t vexa_rt_line_fetch(vexa::jit::RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t, uint64_t,
                            uint64_t) noexcept;
// 2 x the fetched array's left bound + 1 when it ascends.
uint64_t vexa_rt_line_bounds(vexa::jit::RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                             uint64_t) noexcept;
// The bounds of the byte-array result a return gives: `left` and `asc` (1 ascending) when
// `mode` is 0, the last fetch's when 1; none when 2.
uint64_t vexa_rt_result_bounds(vexa::jit::RtContext* ctx, uint64_t left, uint64_t asc, uint64_t mode, uint64_t,
                               uint64_t, uint64_t) noexcept;
// The bounds the last byte-array result gave (`vexa_rt_result_bounds`, or a call the runtime
// made): `mode` 0 forgets them, 1 gives the left bound (a give-up when there are none), 2 1 when
// ascending.
uint64_t vexa_rt_result_bounds_take(vexa::jit::RtContext* ctx, uint64_t mode, uint64_t, uint64_t, uint64_t,
                                    uint64_t, uint64_t) noexcept;
// The start of the table of variables of protected object `scope` (a `DeclScope`) when it holds
// `capacity` and `size` entries, as the method's code was translated for; otherwise a give-up.
uint64_t vexa_rt_object_base(vexa::jit::RtContext* ctx, uint64_t scope, uint64_t capacity, uint64_t size, uint64_t,
                             uint64_t, uint64_t) noexcept;
uint64_t vexa_rt_image_copy(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t, uint64_t, uint64_t, uint64_t,
                            uint64_t) noexcept;
uint64_t vexa_rt_line_new(vexa::jit::RtContext* ctx, uint64_t src, uint64_t len, uint64_t left, uint64_t asc,
                          uint64_t, uint64_t) noexcept;
uint64_t vexa_rt_line_write(vexa::jit::RtContext* ctx, uint64_t line, uint64_t src, uint64_t len,
                            uint64_t justified, uint64_t width, uint64_t) noexcept;
uint64_t vexa_rt_line_free(vexa::jit::RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
// WRITELINE (TEE when w3 is 1) of the LINE w2 to the file object that path entry w1 reads; the
// LINE's object id afterwards. A file not open for writing leaves to the interpreter.
uint64_t vexa_rt_write_line(vexa::jit::RtContext* ctx, uint64_t file, uint64_t line, uint64_t tee, uint64_t,
                            uint64_t, uint64_t) noexcept;
// WRITELINE (TEE when w3 is 1) of the LINE w2 to the package file object of declaration w1, for
// code without path entries of its own; the LINE's object id afterwards. A file not open for
// writing leaves to the interpreter.
uint64_t vexa_rt_write_line_decl(vexa::jit::RtContext* ctx, uint64_t decl, uint64_t line, uint64_t tee, uint64_t,
                                 uint64_t, uint64_t) noexcept;
// w4 is the source position plus one (0: none).
uint64_t vexa_rt_report_bytes(vexa::jit::RtContext* ctx, uint64_t src, uint64_t len, uint64_t severity,
                              uint64_t position, uint64_t, uint64_t) noexcept;
}
