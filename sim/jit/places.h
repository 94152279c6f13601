#pragma once
// Places that compiled code reads and writes through the runtime's path table: fields and
// elements of records and arrays held in the frame, package shared variables and constants,
// objects of enclosing scopes, and what access values designate. Record values on their way
// into such a place are flat images (records.h) built in the unit's scratch area: aggregates
// field by field, constant records from their image.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "jit/ir.h"
#include "sim/jit/bytes.h"
#include "sim/jit/rt_paths.h"
#include "sim/value.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct Lx;
struct FlatLayout;
namespace lx {
struct Binary;
struct Call;
}

// What the place translation asks of the translator that calls it. Instructions go into the
// block the caller names; a caller that drops a failed translation cuts the block back.
class PlaceHost {
public:
    virtual const sema::Db& place_db() const = 0;
    virtual uint32_t place_new_var() = 0;
    virtual void place_emit(uint32_t b, jit::JitInst i) = 0;
    // An integer (class 0) expression in a new variable; none when it is not translated.
    virtual std::optional<uint32_t> place_expr(uint32_t b, const Lx& e) = 0;
    // The bytes of a byte-array expression, into block b; none when it is not translated.
    virtual std::optional<ByteValue> place_bytes(uint32_t b, const Lx& e) = 0;
    // Whether values of `t` are integer words: integers, enumerations, physical values.
    virtual bool place_word_type(sema::TypeId t) const = 0;
    // The (low, high) bounds of a static scalar subtype.
    virtual std::optional<std::pair<int64_t, int64_t>> place_static_range(sema::TypeId t) = 0;
    // The declared subtype of local `slot` when its value lives in the frame (an array, an
    // access value or a record); none for a local held in a word.
    virtual std::optional<sema::TypeId> place_frame_local(uint32_t slot) = 0;
    virtual std::shared_ptr<const FlatLayout> place_layout(sema::TypeId t) = 0;
    // The value of a constant expression known now (a literal, a package constant).
    virtual std::optional<Value> place_constant(const Lx& e) = 0;
    // The element count of a one-dimensional array subtype whose bounds are known now.
    virtual std::optional<uint32_t> place_static_length(sema::TypeId t) = 0;
    // The offset of `n` new bytes in the scratch area; none when they do not fit.
    virtual std::optional<uint32_t> place_area(uint32_t n) = 0;
    // The number of a new entry of the unit's path table.
    virtual uint32_t place_add_path(PathEntry e) = 0;
    // Call `c` of a function returning a record, its image by `layout` written at `at` (into
    // block b); false when the call is not translated.
    virtual bool place_record_call(uint32_t b, const lx::Call& c, sema::TypeId ty,
                                   const std::shared_ptr<const FlatLayout>& layout, uint32_t at) {
        (void)b;
        (void)c;
        (void)ty;
        (void)layout;
        (void)at;
        return false;
    }
    // The REAL word of `e` checked against REAL subtype `t`; none when it is not translated.
    virtual std::optional<uint32_t> place_real(uint32_t b, const Lx& e, sema::TypeId t) {
        (void)b;
        (void)e;
        (void)t;
        return std::nullopt;
    }

protected:
    ~PlaceHost() = default;
};

// Whether `e` is a place reached through the path table: `Index` (one index), `Field` and
// `Deref` prefixes down to a local held in the frame, a package shared variable of a type that is
// not protected, a package constant, or a variable or constant of an enclosing scope. With
// `for_store`, constants and enclosing scopes do not qualify, a whole package variable does.
bool is_path_place(PlaceHost& h, const Lx& e, bool for_store);

// The root of `e` into `entry` and its steps, root first, with the variables of its index
// expressions (translated into block b); false when `e` is no path place or an index is not
// translated.
bool collect_place_steps(PlaceHost& h, uint32_t b, const Lx& e, PathEntry& entry, std::vector<uint32_t>& indexes);

// A new path-table entry for place `e` (its part's subtype in `type`, `layout` for a record) with
// the variables of its indexes; none when `e` is no path place or has more than `max_indexes`.
std::optional<std::pair<uint32_t, std::vector<uint32_t>>> place_access_path(
    PlaceHost& h, uint32_t b, const Lx& e, size_t max_indexes, bool for_store,
    std::shared_ptr<const FlatLayout> layout = nullptr);

// The bytes of byte-array path place `e` of a subtype of known length, copied into the scratch
// area (`PathFetch`, `ImageCopy`); a value of another length leaves compiled code. None when `e`
// is not such a place.
std::optional<ByteValue> translate_place_bytes(PlaceHost& h, uint32_t b, const Lx& e);

// The integer, enumeration or physical value of path place `e` (`PathInt`); none otherwise.
std::optional<uint32_t> translate_place_read(PlaceHost& h, uint32_t b, const Lx& e);
// The REAL value of path place `e` as its binary64 bits (`PathInt`); none when it is not a path place.
std::optional<uint32_t> translate_place_real_read(PlaceHost& h, uint32_t b, const Lx& e);

// `target := value` for a path place, a record local of the frame or a package variable: a
// scalar checked against the target's subtype (`PathSetInt`), a byte array (`PathSet8`) or a
// record image (`PathSetRec`), each fitted by the runtime. False when it is not translated
// (block b may hold instructions of the attempt then).
bool translate_place_store(PlaceHost& h, uint32_t b, const Lx& target, const Lx& value);

// `target := x` for a path place of an array or record type and a local x of the frame of the
// same type that none of the ways above takes (arrays of integers, records with access or REAL
// fields): the runtime fits x's value and assigns it (`PathSetVal`). False when it is not that.
bool translate_place_store_local(PlaceHost& h, uint32_t b, const Lx& target, const Lx& value);
// `target := new T'(literal)` for an access local of the frame: the string's bytes become a new
// heap object (`LineNew`) whose key the local takes (`PathSetInt`); `new T'(x)` of an array or
// record local x of type T: a copy of x's value (`Alloc`). False when the allocator's value is
// neither.
bool translate_allocation(PlaceHost& h, uint32_t b, const Lx& target, const Lx& value);

// `v := a.all` for the array or record local in `slot` (of subtype `ty`) and an access local
// `a`: the designated object assigned to it by the runtime (`Deref`), which leaves for a null
// value or one that does not fit. False when `value` is not such a name.
bool translate_designated_copy(PlaceHost& h, uint32_t b, uint32_t slot, sema::TypeId ty, const Lx& value);
// `prefix'length` of an access local designating an array (`LineLen`); a null one leaves.
std::optional<uint32_t> translate_designated_length(PlaceHost& h, uint32_t b, const Lx& prefix);

// The bytes that access local `a` designates, for `e` = `a.all` of a byte-array type, copied into
// the entry's byte arena (`LineFetch`, `Alloc`, `ImageCopy`): their address and their count, in
// new variables; a null access value leaves compiled code. None when `e` is not such a name.
std::optional<std::pair<uint32_t, uint32_t>> translate_designated_bytes(PlaceHost& h, uint32_t b, const Lx& e);
// WRITE of the `len` bytes at `text` to the LINE in access local `line` (`LineWrite`), justified
// and in a field as the two words say; the local takes the LINE afterwards.
bool translate_line_write(PlaceHost& h, uint32_t b, const Lx& line, uint32_t text, jit::JitOperand len,
                          jit::JitOperand justified, jit::JitOperand field);

// WRITELINE (TEE with `tee`) of the LINE in access local `line` to file object `file`, a local,
// a package object or an object of an enclosing scope (`WriteLine`); the local takes the LINE
// afterwards.
bool translate_write_line(PlaceHost& h, uint32_t b, const Lx& file, const Lx& line, bool tee);

// `a = null` or `a /= null` of an access local `a`: whether its word is negative (1 or 0 in a
// new variable). None for other operations.
std::optional<uint32_t> translate_null_compare(PlaceHost& h, uint32_t b, const lx::Binary& x);
// DEALLOCATE of the access local `actual`: its object freed (`LineFree`) and the local made null.
bool translate_deallocate(PlaceHost& h, uint32_t b, const Lx& actual);

// The flat image of record expression `e` by `layout` in the scratch area: its address in a new
// variable; none when `e` is not an aggregate or constant record that compiled code builds.
std::optional<uint32_t> translate_record_expr(PlaceHost& h, uint32_t b, const Lx& e, const FlatLayout& layout);

}  // namespace vexa::sim
