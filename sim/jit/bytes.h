#pragma once
// Byte-array translation: values of one-dimensional arrays of enumerations of at most 256
// literals (std_ulogic vectors, bit vectors, strings) as bytes in compiled code. A value is the
// address of its first byte with a length known at translation; results live in the unit's
// scratch area; the std_ulogic and numeric_std operations become the byte runtime functions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jit/ir.h"
#include "sim/jit/bytes_rt.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct Lx;
struct Interp;
namespace lx {
struct Index;
struct Slice;
}
using sema::TypeId;

// The scratch area a translation may place byte results in.
inline constexpr uint32_t kByteScratchLimit = 4096;

struct OpenBytes;

// A byte-array value in compiled code: the variable holding its first byte's address and its
// element count.
struct ByteValue {
    uint32_t ptr = 0;
    uint32_t len = 0;
};

// The current bytes of a whole signal of the process, with its index bounds for slices.
struct SignalBytes {
    ByteValue v;
    int64_t left = 0;
    bool ascending = false;
    bool sliceable = false;  // whether `left` and `ascending` are the bounds slices go by
};

// The elements of an array signal of the process whose elements are byte arrays of one length
// (an array of std_ulogic vectors), read in place at a position computed at run time.
struct SignalElements {
    uint32_t ptr = 0;    // the variable holding the signal's first byte's address
    uint32_t count = 0;  // its elements
    uint32_t width = 0;  // the bytes of one element
    int64_t left = 0;
    bool ascending = false;
};

// What the byte translation asks of the translator that calls it. Everything goes into the
// translator's current block; a caller that drops a failed translation cuts the block back and
// puts the area and sites back (`ByteMark`).
class BytesHost {
public:
    virtual const sema::Db& bytes_db() const = 0;
    virtual Interp& bytes_interp() = 0;
    virtual uint32_t bytes_new_var() = 0;
    virtual void bytes_emit(jit::JitInst i) = 0;
    // An integer (class 0) expression in a new variable; none when it is not translated.
    virtual std::optional<uint32_t> bytes_int_operand(const Lx& e) = 0;
    // The element count of the byte array that local `slot` holds now; none when it holds
    // something else.
    virtual std::optional<uint32_t> bytes_local_length(uint32_t slot) = 0;
    // The view words (address, left bound, length, ascending flag) the unit keeps of local
    // `slot`, when the operation being translated may read it through them.
    virtual std::optional<std::array<uint32_t, 4>> bytes_view(uint32_t slot) = 0;
    // The value of a static integer expression.
    virtual std::optional<int64_t> bytes_static_int(const Lx& e) = 0;
    // The (low, high) bounds of a static integer subtype.
    virtual std::optional<std::pair<int64_t, int64_t>> bytes_int_range(TypeId t) = 0;
    // The offset of `n` new bytes in the scratch area; none when the running total would pass
    // kByteScratchLimit.
    virtual std::optional<uint32_t> bytes_area(uint32_t n) = 0;
    // The number of a new byte site.
    virtual uint32_t bytes_site(const ByteSite& s) = 0;
    // The current bytes of signal `e` (an `lx::Signal`) when compiled code reads them directly;
    // none otherwise.
    virtual std::optional<SignalBytes> bytes_signal(const Lx& e) = 0;
    // The element count of array subtype `t` when it is static.
    virtual std::optional<uint32_t> bytes_type_length(TypeId t) = 0;
    // The elements of array signal `e` (an `lx::Signal`) when compiled code reads them directly.
    virtual std::optional<SignalElements> bytes_signal_elements(const Lx& e) = 0;
    // A native call was translated, its array arguments holding `elements` elements in all: the
    // work it counts in the step budget.
    virtual void bytes_native_call(uint64_t elements) = 0;
    // Call `e` (an `lx::Call`) of a function of the design returning a byte array, made by
    // compiled code; none when it is not made so.
    virtual std::optional<ByteValue> bytes_call(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // Such a call whose callee's returns have several lengths (`JitUnits::open_results`): its
    // bytes in the arena, their run-time count and the arena's cursor before the call; none when
    // the callee's results are not open or the call is not made so (nothing emitted then).
    virtual std::optional<OpenBytes> bytes_open_call(const Lx& e);
    // The bytes of `e` (no call) read at run time at a length known only then, in the arena,
    // with the arena's cursor before them; none when the host does not read `e` so (nothing
    // emitted then).
    virtual std::optional<OpenBytes> bytes_run_value(const Lx& e);
    // A local `e` whose length the host knows only at run time, in place: its address and length
    // variables and a mark of the arena's cursor now; none for anything else (nothing emitted).
    virtual std::optional<OpenBytes> bytes_run_local(const Lx& e);
    // The slot under which the host keeps the bytes alias `e` (an `lx::Alias`) names, or those
    // of a protected object's variable (an `lx::Name`), when it keeps them as a local's.
    virtual std::optional<uint32_t> bytes_alias_slot(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // The value of package constant `e` (an `lx::Global`), or of a slice of one at static bounds;
    // a process translator also gives a generic's or another constant's (an `lx::Name`). None
    // for anything else.
    virtual std::optional<Value> bytes_package_constant(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // Element `x` (one index) of an array of byte arrays held in the frame, copied into the
    // scratch area; none when it is not taken so.
    virtual std::optional<ByteValue> bytes_frame_element(const lx::Index& x) {
        (void)x;
        return std::nullopt;
    }
    // Field `e` of a record held in the frame (a path place), copied into the scratch area, or
    // of a record the host keeps as a flat image, in place; none when it is not taken so.
    virtual std::optional<ByteValue> bytes_field(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // Field `e` of an element at a run-time index of a constant array of records, in place; none
    // when it is not taken so.
    virtual std::optional<ByteValue> bytes_constant_field(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // The current bytes of a signal parameter the host holds as a handle (a whole one, a field or
    // an element of one), or its 'LAST_VALUE, copied into the scratch area; none when it is not
    // read so.
    virtual std::optional<ByteValue> bytes_signal_handle(const Lx& e) {
        (void)e;
        return std::nullopt;
    }
    // Slice `x` of a local whose bounds are not static, in place; none when it is not taken so.
    virtual std::optional<ByteValue> bytes_slice(const lx::Slice& x) {
        (void)x;
        return std::nullopt;
    }
    // The value in the running process of integer expression `e` made of literals, constants,
    // generics and generate parameters (not static when code is shared between instances); none
    // for any other expression.
    virtual std::optional<int64_t> bytes_instance_int(const Lx& e) {
        (void)e;
        return std::nullopt;
    }

protected:
    ~BytesHost() = default;
};

// Whether values of `t` are byte arrays.
bool is_byte_value_type(const sema::Db& db, TypeId t);

// The bytes of `e`, or none when it is not translated here.
std::optional<ByteValue> translate_bytes_value(BytesHost& h, const Lx& e);

// The element count of slice `x` at an explicit range: static bounds, or bounds computed at run
// time that lie a constant apart (`i + 3 downto i`); 0 for a null range, none otherwise.
std::optional<uint32_t> translate_slice_count(BytesHost& h, const lx::Slice& x);

// An integer (class 0) computed from byte arrays: a predefined relation of two byte arrays, a
// numeric_std relation or to_integer, a reduction of a std_ulogic vector. None when `e` is not
// one of these or its operands are not translated.
std::optional<uint32_t> translate_bytes_scalar(BytesHost& h, const Lx& e);

// A call of a byte operation on up to two arguments: its operands; none for another number of
// arguments or an argument that is not translated.
struct ByteArgs {
    uint8_t count = 0;
    // Per argument: a byte value, or an integer word in `ptr` (`is_int`).
    ByteValue v[2];
    bool is_int[2] = {false, false};
};
struct LArg;
std::optional<ByteArgs> translate_byte_op_args(BytesHost& h, const std::vector<LArg>& args);

// The lower-cased name and canonical parameter types of an IEEE subprogram of package `package`;
// none for another.
struct IeeeSignature {
    std::string name;
    std::vector<std::string> params;
};
std::optional<IeeeSignature> ieee_signature(BytesHost& h, sema::DeclId f, std::string_view package);

}  // namespace vexa::sim
