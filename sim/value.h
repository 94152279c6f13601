#pragma once
// Run-time values: the tagged `Value`, arrays held as bytes or as values, and the value layer's
// basic operations (building, element access, copy-on-write, concatenation, equality).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/recording_layout.h"
#include "platform/check.h"
#include "sim/rc.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

using kernel::SignalId;
using sema::TypeId;

class DebugWriter;

enum class Dir : uint8_t { To = 0, Downto = 1 };

// "to" or "downto", as messages print a range.
constexpr std::string_view dir_text(Dir d) {
    return d == Dir::To ? "to" : "downto";
}

enum class ValueTag : uint8_t {
    Int = 0,
    Real = 1,
    Array = 2,
    Record = 3,
    Access = 4,
    Signal = 5,
    Protected = 6,
    ByRef = 7,
    Uninit = 8,
};

struct Array;
struct RecordFields;
struct SignalRef;
struct ProtectedState;
struct VarRef;

// A tag and a 64-bit payload: a number inline, or one counted handle of a shared payload
// (Array, Record, Signal, Protected, ByRef). Copies share the payload; a default value is Uninit.
class Value {
public:
    Value() = default;
    Value(const Value& o) : bits_(o.bits_) {
        if (o.shared()) ++o.bits_.p->refs;
    }
    Value(Value&& o) noexcept : bits_(o.bits_) { o.bits_ = Bits{}; }
    Value& operator=(const Value& o) {
        Value(o).swap(*this);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        Value(std::move(o)).swap(*this);
        return *this;
    }
    ~Value() {
        if (shared() && --bits_.p->refs == 0) destroy();
    }
    void swap(Value& o) noexcept { std::swap(bits_, o.bits_); }

    static Value of_int(int64_t v) {
        Value r;
        r.bits_.tag = ValueTag::Int;
        r.bits_.i = v;
        return r;
    }
    static Value of_real(double v) {
        Value r;
        r.bits_.tag = ValueTag::Real;
        r.bits_.r = v;
        return r;
    }
    static Value of_array(Rc<Array> a);
    static Value of_record(Rc<RecordFields> r);
    static Value record(std::vector<Value> fields);
    // A designated object of the access heap, or null: the object's slot and the generation of
    // that slot when the object was made (a slot reused later has another).
    static Value access(std::optional<uint32_t> id, uint32_t generation = 0) {
        Value r;
        r.bits_.tag = ValueTag::Access;
        r.bits_.present = id.has_value();
        r.bits_.i = id ? static_cast<int64_t>(uint64_t{*id} | uint64_t{generation} << 32) : 0;
        return r;
    }
    // The access value of a key that `access_key` gave.
    static Value access_of_key(uint64_t key) {
        return access(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
    }
    static Value of_signal(Rc<SignalRef> s);
    static Value of_protected(Rc<ProtectedState> p);
    static Value of_by_ref(Rc<VarRef> v);

    ValueTag tag() const { return bits_.tag; }
    bool is_int() const { return bits_.tag == ValueTag::Int; }
    bool is_real() const { return bits_.tag == ValueTag::Real; }
    bool is_array() const { return bits_.tag == ValueTag::Array; }
    bool is_record() const { return bits_.tag == ValueTag::Record; }
    bool is_access() const { return bits_.tag == ValueTag::Access; }
    bool is_signal() const { return bits_.tag == ValueTag::Signal; }
    bool is_protected() const { return bits_.tag == ValueTag::Protected; }
    bool is_by_ref() const { return bits_.tag == ValueTag::ByRef; }
    bool is_uninit() const { return bits_.tag == ValueTag::Uninit; }

    // The word of an Int value, read and written in place by compiled code.
    const int64_t* int_word() const {
        VEXA_DCHECK(is_int(), "an Int value");
        return &bits_.i;
    }
    // Payload reads; the tag must match (as_int, as_real and as_array check and convert).
    int64_t int_value() const {
        VEXA_DCHECK(is_int(), "an Int value");
        return bits_.i;
    }
    double real_value() const {
        VEXA_DCHECK(is_real(), "a Real value");
        return bits_.r;
    }
    const Array& array() const;
    const std::vector<Value>& fields() const;
    // The designated object's slot; null for a null access value.
    std::optional<uint32_t> access_id() const {
        VEXA_DCHECK(is_access(), "an Access value");
        if (!bits_.present) return std::nullopt;
        return static_cast<uint32_t>(bits_.i);
    }
    // The slot and its generation in one word (the slot in the low 32 bits), what the heap checks.
    std::optional<uint64_t> access_key() const {
        VEXA_DCHECK(is_access(), "an Access value");
        if (!bits_.present) return std::nullopt;
        return static_cast<uint64_t>(bits_.i);
    }
    const SignalRef& signal() const;
    ProtectedState& protected_state() const;
    VarRef& var_ref() const;

    // Whether this value is the only holder of its shared payload (false for inline payloads).
    bool unique() const { return shared() && bits_.p->refs == 1; }
    // Whether two values hold the same shared payload.
    bool same_payload(const Value& o) const { return shared() && bits_.p == o.bits_.p; }

private:
    friend Array& array_make_mut(Value& v);
    friend std::vector<Value>& record_make_mut(Value& v);

    // Tags 2, 3, 5, 6 and 7 hold a counted handle.
    static constexpr uint32_t kSharedTags = 0b11101100;
    bool shared() const { return (kSharedTags >> static_cast<uint32_t>(bits_.tag)) & 1u; }
    static Value adopt(ValueTag tag, RcCounted* p) {
        Value r;
        r.bits_.tag = tag;
        r.bits_.p = p;
        return r;
    }
    void destroy();

    struct Bits {
        ValueTag tag = ValueTag::Uninit;
        uint8_t present = 0;  // Access: an object id is present
        union {
            int64_t i = 0;
            double r;
            RcCounted* p;
        };
    };
    Bits bits_;
};
static_assert(sizeof(Value) == 16);

// What evaluations give: a value, or the message of the first error.
using EvalResult = std::expected<Value, std::string>;

// The elements of an array by position: one byte per element while every element is an Int from
// 0 to 255 (Bytes), one int64 per element while every element is an Int (Words), else one Value
// per element (Vals). Only the vector of the form is used.
struct ArrayElems {
    enum class Kind : uint8_t { Bytes = 0, Vals = 1, Words = 2 };
    Kind kind = Kind::Bytes;
    std::vector<uint8_t> bytes;
    std::vector<Value> vals;
    std::vector<int64_t> words;

    bool is_bytes() const { return kind == Kind::Bytes; }
    bool is_vals() const { return kind == Kind::Vals; }
    bool is_words() const { return kind == Kind::Words; }
    uint64_t size() const {
        return kind == Kind::Bytes ? bytes.size() : kind == Kind::Words ? words.size() : vals.size();
    }
};

// An array value: `left` is the index of position 0; the length is the number of elements.
// `row`, when set, is the default of one element, kept by an empty array for its elements' shape.
// The records of arrays that go are kept per thread with their byte storage and given to new
// arrays (new_byte_array), so that temporaries of small arrays seldom reach the heap.
struct Array : RcCounted {
    int64_t left = 0;
    Dir dir = Dir::To;
    ArrayElems elems;
    std::optional<Value> row;
    Array* pool_next = nullptr;  // while kept for reuse

    uint64_t length() const { return elems.size(); }
    // left + (length - 1) for To, left - (length - 1) for Downto (left - 1 / left + 1 when empty).
    int64_t right() const;
};

// A new array of `size` byte elements (their values unspecified, to be filled through `data`),
// on a kept record and its storage when there is one.
Value new_byte_array(uint64_t size, int64_t left, Dir dir, uint8_t*& data);
// The same with Words storage.
Value new_word_array(uint64_t size, int64_t left, Dir dir, int64_t*& data);
// Frees an array whose last holder went, or keeps it for new_byte_array.
void recycle_array(Array* a);

// The fields of a record value in declaration order.
struct RecordFields : RcCounted {
    std::vector<Value> fields;

    RecordFields() = default;
    explicit RecordFields(std::vector<Value> f) : fields(std::move(f)) {}
};

// One selection step: an index, a slice (left, dir, right) or a field number.
struct Place {
    enum class Kind : uint8_t { Index = 0, Slice = 1, Field = 2 };
    Kind kind = Kind::Index;
    Dir dir = Dir::To;   // Slice
    uint32_t field = 0;  // Field
    int64_t left = 0;    // Index: the index; Slice: the left bound
    int64_t right = 0;   // Slice

    static Place index(int64_t i) { return {Kind::Index, Dir::To, 0, i, 0}; }
    static Place slice(int64_t l, Dir d, int64_t r) { return {Kind::Slice, d, 0, l, r}; }
    static Place field_of(uint32_t n) { return {Kind::Field, Dir::To, n, 0, 0}; }

    friend bool operator==(const Place& a, const Place& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case Kind::Index:
                return a.left == b.left;
            case Kind::Slice:
                return a.left == b.left && a.right == b.right && a.dir == b.dir;
            case Kind::Field:
                return a.field == b.field;
        }
        return false;
    }
};

// The window of a signal reference into one kernel signal: the scalars before the part and a
// value of the part's type.
struct View : RcCounted {
    uint64_t offset = 0;
    Value shape;
};

struct SignalPart {
    Place key;          // the part's place in the composite's own index space
    Rc<SignalRef> ref;  // the part's reference
};

struct SignalPartList : RcCounted {
    std::vector<SignalPart> parts;
};

// A whole signal or a part of one: one kernel signal (with a view for a part) or a composite of
// several kernel signals (`parts`, `id` then the first part's).
struct SignalRef : RcCounted {
    SignalId id{};
    TypeId ty{};
    int64_t left = 0;
    Dir dir = Dir::To;
    std::optional<Value> shape;
    Rc<View> view;
    Rc<SignalPartList> parts;
};

// The state of one protected object; the interpreter's object derives from it.
struct ProtectedState : RcCounted {
    virtual ~ProtectedState() = default;
    // The path name of the scope that holds the object's variables.
    virtual std::string path_name() const = 0;
};

// A reference to a variable (a variable parameter passed by reference); the interpreter's
// reference derives from it.
struct VarRef : RcCounted {
    virtual ~VarRef() = default;
};

inline Value Value::of_array(Rc<Array> a) {
    return adopt(ValueTag::Array, a.release());
}
inline Value Value::of_record(Rc<RecordFields> r) {
    return adopt(ValueTag::Record, r.release());
}
inline Value Value::record(std::vector<Value> fields) {
    return of_record(Rc<RecordFields>::make(std::move(fields)));
}
inline Value Value::of_signal(Rc<SignalRef> s) {
    return adopt(ValueTag::Signal, s.release());
}
inline Value Value::of_protected(Rc<ProtectedState> p) {
    return adopt(ValueTag::Protected, p.release());
}
inline Value Value::of_by_ref(Rc<VarRef> v) {
    return adopt(ValueTag::ByRef, v.release());
}
inline const Array& Value::array() const {
    VEXA_DCHECK(is_array(), "an Array value");
    return *static_cast<const Array*>(bits_.p);
}
inline const std::vector<Value>& Value::fields() const {
    VEXA_DCHECK(is_record(), "a Record value");
    return static_cast<const RecordFields*>(bits_.p)->fields;
}
inline const SignalRef& Value::signal() const {
    VEXA_DCHECK(is_signal(), "a Signal value");
    return *static_cast<const SignalRef*>(bits_.p);
}
inline ProtectedState& Value::protected_state() const {
    VEXA_DCHECK(is_protected(), "a Protected value");
    return *static_cast<ProtectedState*>(bits_.p);
}
inline VarRef& Value::var_ref() const {
    VEXA_DCHECK(is_by_ref(), "a ByRef value");
    return *static_cast<VarRef*>(bits_.p);
}

// ---------------------------------------------------------------------------------------------
// Accessors. A value of another kind is a broken invariant: "expected a discrete value, found
// {}" and the like, with the value's debug text.

// An Int; a Real truncated toward zero and saturated, NaN giving 0.
int64_t as_int(const Value& v);
// A Real; an Int converted.
double as_real(const Value& v);
const Array& as_array(const Value& v);

// ---------------------------------------------------------------------------------------------
// Arrays. Positions are 0-based; a position outside the array is a broken invariant.

// The position of VHDL index `index`, or none when it lies outside the array.
std::optional<uint64_t> array_position(const Array& a, int64_t index);

// The element at `pos`: an Int of the byte or word, or a copy of the value.
Value array_get(const Array& a, uint64_t pos);
inline Value array_get(const Value& v, uint64_t pos) {
    return array_get(as_array(v), pos);
}
// Replaces the element at `pos` of an exclusive array; an Int that does not fit a byte turns
// Bytes storage into Words first, a value that is no Int turns Bytes or Words into Vals.
void array_set(Array& a, uint64_t pos, Value v);
// The array held by `v`, made exclusive: copied first (with `row`) when it is shared.
Array& array_make_mut(Value& v);
// The fields of the record held by `v`, made exclusive in the same way.
std::vector<Value>& record_make_mut(Value& v);

// An array of the values: Bytes when every value is an Int from 0 to 255 (also for none), Words
// when every value is an Int, else Vals holding the vector itself.
Value array_from_values(std::vector<Value> vals, int64_t left, Dir dir);
// A Bytes array of the bytes.
Value array_from_bytes(std::vector<uint8_t> bytes, int64_t left, Dir dir);
// `count` copies of `fill`.
Value array_filled(int64_t left, Dir dir, Value fill, uint64_t count);
// The elements from position `first` to `last` inclusive, storage form kept, without `row`;
// `first` = `last` + 1 (wrapping) gives an empty array.
Value array_slice_copy(const Array& a, uint64_t first, uint64_t last, int64_t left, Dir dir);

// One operand of a concatenation, borrowed: all elements of an array, or one element.
struct ConcatPart {
    enum class Kind : uint8_t { Array = 0, Element = 1 };
    Kind kind = Kind::Element;
    const Array* array = nullptr;    // Kind::Array
    const Value* element = nullptr;  // Kind::Element

    static ConcatPart of_array(const sim::Array& a) { return {Kind::Array, &a, nullptr}; }
    static ConcatPart of_element(const Value& v) { return {Kind::Element, nullptr, &v}; }
};
// The parts in order, with the given bounds; Bytes or Words when every part allows it.
Value concat_values(int64_t left, Dir dir, std::span<const ConcatPart> parts);

// The value with an array's index range moved to start at `left` in direction `dir`; shares the
// payload when nothing changes (and for a value that is not an array).
Value with_array_bounds(const Value& v, int64_t left, Dir dir);

// Structural equality: index ranges and storage forms play no part; Real by IEEE equality;
// Signal, Protected, ByRef and Uninit are equal to nothing.
bool value_eq(const Value& a, const Value& b);

// The number of scalar leaves.
uint64_t scalar_count(const Value& v);

// ---------------------------------------------------------------------------------------------
// Debug forms (written by the layout rules of sim/debug_form.h).

void format_debug(DebugWriter& w, const Value& v);
void format_debug(DebugWriter& w, const Array& a);
void format_debug(DebugWriter& w, const ArrayElems& e);
void format_debug(DebugWriter& w, Dir d);
void format_debug(DebugWriter& w, const Place& p);
void format_debug(DebugWriter& w, const View& v);
void format_debug(DebugWriter& w, const SignalPart& p);
void format_debug(DebugWriter& w, const SignalRef& s);

// The one-line debug text of a value, as internal messages quote it.
std::string debug_text(const Value& v);

// "1 element", "3 elements": a count of elements in a message.
inline std::string elements_text(uint64_t n) {
    return std::to_string(n) + (n == 1 ? " element" : " elements");
}

}  // namespace vexa::sim
