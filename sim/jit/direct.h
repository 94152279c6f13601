#pragma once
// Direct code: shifts and rotations of byte arrays by counts known only at run time, the two
// finishing passes that drop the position marks and arena releases compiled code does not need,
// and the reasons a procedure call in a subprogram's direct form is not a direct call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jit/ir.h"
#include "sim/jit/bytes.h"
#include "sim/jit/units.h"
#include "sim/lower.h"
#include "vhdl-sema/ids.h"
#include "vhdl-sema/predef_op.h"

namespace vexa::sim {

struct ExecCtx;
struct Frame;
namespace lx {
struct Binary;
struct Call;
}  // namespace lx
namespace op {
struct Call;
}  // namespace op

// `v sll k`, `srl`, `sla`, `sra`, `rol` and `ror` of a byte array, the count any integer
// expression compiled code computes: a negative count shifts the other way, a count past the
// length vacates every element, a null array gives itself. Vacated elements of `sll`/`srl` take
// the element type's first value, those of `sla` the rightmost element, those of `sra` the
// leftmost. None when the operands are not translated or the element subtype is constrained.
std::optional<ByteValue> shift_bytes(BytesHost& h, const lx::Binary& x);
// The same shift of the bytes of `v` by the count in variable `count`; vacated elements of
// `sll`/`srl` take `fill` when given.
std::optional<ByteValue> shift_value_bytes(BytesHost& h, const ByteValue& v, uint32_t count, sema::PredefOp op,
                                           std::optional<int64_t> fill);

// Whether instruction `i` reads the position the last `Pos` set (it can fail or leave).
bool reads_position(const jit::JitInst& i);

// Removes every `Pos` whose position nothing reads before the next `Pos` on any path (each
// terminator but `Jump` and `Branch` reads it).
void drop_position_marks(jit::JitFunc& f);

// Removes every `Release` of a word m met where the byte arena is known to be at m's mark
// already. `entries` are the blocks entered from outside (the arena state open there), besides
// the function's entry block.
void drop_releases(jit::JitFunc& f, std::span<const uint32_t> entries);

// Why procedure call `call` in the direct form of a subprogram declared in region `own` cannot
// be a direct call, in the words `VEXA_JIT_WHY` gives after "a call of {}: " (a parameter by
// its position from 0); none when its parameters and callee allow one.
// `object`: the caller is a method, holding its object for a method of the same object.
// Elements of one array at indexes `index` tells apart (static ones) are different places.
std::optional<std::string> direct_call_refusal(
    ExecCtx& ctx, const op::Call& call, std::optional<sema::RegionId> own, bool object = false,
    const std::function<std::optional<int64_t>(const Lx&)>& index = {});

// Why a call of function `call` (its result wanted as a word) in the direct form of a
// subprogram, pure when `pure_caller`, cannot be a direct call, in the words `VEXA_JIT_WHY`
// gives after "a call of {}: "; none when nothing in its callee's signature refuses it.
std::optional<std::string> function_call_refusal(ExecCtx& ctx, const lx::Call& call, bool pure_caller,
                                                 bool object = false);

// A parameter of a procedure's version that stands for a shared variable or a part of one: its
// position (its slot in the callee) and the place, a package variable through fields and
// constant indexes.
struct BoundPlace {
    uint32_t position = 0;
    Lx place;
};

// A procedure's version for the places its calls bind, made once per key: the unit its frames
// run (its entry in a slot of the unit slot table no unit id maps to) when `made`.
struct ProcessUnit;
struct BoundVersion {
    std::string key;
    bool made = false;
    std::vector<BoundPlace> places;
    FunctionUnitState state;
    // The path table of its reads of the bound places, which its entries run with.
    std::shared_ptr<ProcessUnit> paths;
    // The callee's frame while the version is translated (its translator binds the places).
    const Frame* frame = nullptr;
};

// What the translation of a read of a bound place needs from the translator.
struct BoundReadHost {
    std::function<uint32_t()> new_var;
    std::function<void(jit::JitInst)> emit;
    std::function<uint32_t(int64_t)> constant;
    // An index expression in a new word variable; none when it is not translated.
    std::function<std::optional<uint32_t>(const Lx&)> index;
};

// An entry of version `v`'s path table for `e`, a parameter the version binds or a field or
// element of one (one index each): the bound place's steps, then `e`'s own; the words of its
// indexes, at most `max_indexes` counted with the bound place's own. None for anything else.
struct BoundPath {
    uint32_t entry = 0;
    std::vector<uint32_t> indexes;
};
std::optional<BoundPath> bound_place_path(BoundVersion& v, const Lx& e, BoundReadHost& h, size_t max_indexes);

// A read of word-valued `e`, a field or element (one index each, at most four in all counted
// with the bound place's own) of a parameter that version `v` binds: a read of the shared
// place through the version's path table (`PathInt`). None for anything else.
std::optional<uint32_t> bound_place_read(BoundVersion& v, const Lx& e, BoundReadHost& h);

// A read of word-valued `e`, a field or element (one index each, at most four) of the composite
// local or parameter in frame slot `slot` (of subtype `type`), by which the frame holds it (a
// reference to the caller's variable for a parameter passed so): `PathInt` through `paths`. None
// for anything else.
std::optional<uint32_t> frame_place_read(ProcessUnit& paths, const Lx& e, sema::TypeId type, BoundReadHost& h);

// `place` with every local that `bound` names replaced by its place: a package shared
// variable of a type that is not protected, a field of such a place, an element of one at
// constant integer indexes; none for any other expression.
std::optional<Lx> substitute_bound_place(const sema::Db& db, const Lx& place, const std::vector<BoundPlace>* bound);

// The text of place `e` in a version key: g and the declaration's number for a package object,
// a dot and the field number for a field, the indexes in parentheses (a constant in decimal,
// any other a question mark); a question mark for anything else.
std::string place_key_text(const Lx& e);

// Place `e` as the source names it: the object, its fields by name, constant indexes.
std::string place_display_text(const sema::Db& db, const Lx& e);

// The name a version of `callee` for `places` gives in its `VEXA_JIT_WHY` lines: the callee's,
// then each bound formal with its place, "tally (r => bd.cells(1))".
std::string bound_version_name(const sema::Db& db, sema::DeclId callee, const std::vector<BoundPlace>& places);

// The key of the version of `callee` for `places`: its declaration's number, then "i=place"
// for each, joined by bars.
std::string bound_version_key(sema::DeclId callee, const std::vector<BoundPlace>& places);

// The composite parameters of the call that `callee` (its frame, parameters bound) runs for
// `call` from `caller` that the interpreter passes by reference and whose actuals name shared
// places (through the caller's own bound places when it runs a version), in parameter order.
std::vector<BoundPlace> collect_bound_places(ExecCtx& ctx, const op::Call& call, const Frame& caller,
                                             const Frame& callee);

// Gives the frame of a call of a procedure that may wait the version of its code for the shared
// places the call binds, making it the first time a key is met once the procedure's own code is
// compiled; a version that cannot be made (no free slot in the unit slot table, the body does
// not translate) is never tried again, and refuses its calls under `VEXA_JIT_WHY` with "its
// version for the shared variables passed". Nothing for a call that binds nothing.
void attach_bound_version(ExecCtx& ctx, const op::Call& call, const Frame& caller, Frame& callee);

// The version of the procedure that frame `callee` runs (its parameters bound) for `places`, not
// empty: from the cache, else made now (once per key and callee scope). Null when the JIT keeps
// no units; a version that could not be made has `made` false, and its first refusal writes the
// `VEXA_JIT_WHY` line that names `caller_name`.
BoundVersion* bound_version(ExecCtx& ctx, Frame& callee, std::vector<BoundPlace> places,
                            const std::string& caller_name);

}  // namespace vexa::sim
