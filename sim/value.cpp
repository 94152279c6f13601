// Run-time values: release of shared payloads, accessors, array building and storage forms,
// copy-on-write, concatenation, re-bounding, equality and scalar counts.

#include "sim/value.h"

#include "sim/scalar.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace vexa::sim {

void Value::destroy() {
    RcCounted* p = bits_.p;
    switch (bits_.tag) {
        case ValueTag::Array:
            recycle_array(static_cast<Array*>(p));
            break;
        case ValueTag::Record:
            delete static_cast<RecordFields*>(p);
            break;
        case ValueTag::Signal:
            delete static_cast<SignalRef*>(p);
            break;
        case ValueTag::Protected:
            delete static_cast<ProtectedState*>(p);
            break;
        case ValueTag::ByRef:
            delete static_cast<VarRef*>(p);
            break;
        default:
            break;
    }
}

namespace {

[[noreturn]] void wrong_kind(const char* expected, const Value& v) {
    internal_error(__FILE__, __LINE__,
                   fmt::format("expected {} value, found {}", expected, debug_text(v)));
}

// An Int that one byte holds: 0 to 255 (negative integers do not qualify).
bool fits_byte(const Value& v) {
    return v.is_int() && static_cast<uint64_t>(v.int_value()) < 256;
}

void to_vals(ArrayElems& e) {
    std::vector<Value> vals;
    vals.reserve(e.size());
    if (e.is_bytes())
        for (uint8_t b : e.bytes) vals.push_back(Value::of_int(b));
    else
        for (int64_t x : e.words) vals.push_back(Value::of_int(x));
    e.vals = std::move(vals);
    e.bytes = std::vector<uint8_t>();
    e.words = std::vector<int64_t>();
    e.kind = ArrayElems::Kind::Vals;
}

void bytes_to_words(ArrayElems& e) {
    e.words.assign(e.bytes.begin(), e.bytes.end());
    e.bytes = std::vector<uint8_t>();
    e.kind = ArrayElems::Kind::Words;
}

Value new_array(ArrayElems elems, int64_t left, Dir dir) {
    Rc<Array> a = Rc<Array>::make();
    a->left = left;
    a->dir = dir;
    a->elems = std::move(elems);
    return Value::of_array(std::move(a));
}

ArrayElems bytes_elems(std::vector<uint8_t> bytes) {
    ArrayElems e;
    e.bytes = std::move(bytes);
    return e;
}

ArrayElems vals_elems(std::vector<Value> vals) {
    ArrayElems e;
    e.kind = ArrayElems::Kind::Vals;
    e.vals = std::move(vals);
    return e;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Accessors

int64_t as_int(const Value& v) {
    if (v.is_int()) return v.int_value();
    if (v.is_real()) return real_to_int_trunc(v.real_value());
    wrong_kind("a discrete", v);
}

double as_real(const Value& v) {
    if (v.is_real()) return v.real_value();
    if (v.is_int()) return static_cast<double>(v.int_value());
    wrong_kind("a real", v);
}

const Array& as_array(const Value& v) {
    if (!v.is_array()) [[unlikely]]
        wrong_kind("an array", v);
    return v.array();
}

// ---------------------------------------------------------------------------------------------
// Array records kept for reuse

namespace {

constexpr uint32_t kKeptArrays = 512;
constexpr size_t kKeptBytes = 4096;  // records with more storage go back to the heap

// Plain data, so that a thread reaches it without a guard.
struct KeptArrays {
    Array* head = nullptr;
    uint32_t count = 0;
    bool reaper = false;  // the thread's KeptReaper is made
    bool gone = false;    // the thread's KeptReaper ran: keep nothing more
};
thread_local KeptArrays kept_arrays;

// Frees the kept records when the thread ends.
struct KeptReaper {
    ~KeptReaper() {
        KeptArrays& k = kept_arrays;
        k.gone = true;
        while (k.head) {
            Array* a = k.head;
            k.head = a->pool_next;
            delete a;
        }
        k.count = 0;
    }
};

[[gnu::noinline]] void make_reaper() {
    thread_local KeptReaper reaper;
    (void)reaper;
    kept_arrays.reaper = true;
}

}  // namespace

void recycle_array(Array* a) {
    KeptArrays& k = kept_arrays;
    if (k.gone || k.count >= kKeptArrays || a->elems.bytes.capacity() > kKeptBytes ||
        a->elems.words.capacity() > kKeptBytes / 8 || !a->elems.vals.empty() || a->row) {
        delete a;
        return;
    }
    if (!k.reaper) [[unlikely]] {
        make_reaper();
        if (k.gone) {
            delete a;
            return;
        }
    }
    // The bytes and words stay as they are: a new array of the same length takes them without
    // filling.
    a->elems.kind = ArrayElems::Kind::Bytes;
    a->pool_next = k.head;
    k.head = a;
    k.count += 1;
}

namespace {

Array* kept_or_new(int64_t left, Dir dir) {
    KeptArrays& k = kept_arrays;
    Array* a;
    if (k.head) {
        a = k.head;
        k.head = a->pool_next;
        k.count -= 1;
        a->pool_next = nullptr;
        a->refs = 1;
    } else {
        a = new Array;
    }
    a->left = left;
    a->dir = dir;
    return a;
}

}  // namespace

Value new_byte_array(uint64_t size, int64_t left, Dir dir, uint8_t*& data) {
    Array* a = kept_or_new(left, dir);
    a->elems.words.clear();
    if (a->elems.bytes.size() != size) a->elems.bytes.resize(size);
    data = a->elems.bytes.data();
    return Value::of_array(Rc<Array>::adopt(a));
}

Value new_word_array(uint64_t size, int64_t left, Dir dir, int64_t*& data) {
    Array* a = kept_or_new(left, dir);
    a->elems.kind = ArrayElems::Kind::Words;
    a->elems.bytes.clear();
    if (a->elems.words.size() != size) a->elems.words.resize(size);
    data = a->elems.words.data();
    return Value::of_array(Rc<Array>::adopt(a));
}

// ---------------------------------------------------------------------------------------------
// Arrays

int64_t Array::right() const {
    uint64_t steps = length() - 1;  // wraps to "one step back" for an empty array
    uint64_t l = static_cast<uint64_t>(left);
    return static_cast<int64_t>(dir == Dir::To ? l + steps : l - steps);
}

std::optional<uint64_t> array_position(const Array& a, int64_t index) {
    int64_t pos;
    bool overflow = a.dir == Dir::To ? __builtin_sub_overflow(index, a.left, &pos)
                                     : __builtin_sub_overflow(a.left, index, &pos);
    if (overflow || pos < 0 || static_cast<uint64_t>(pos) >= a.length()) return std::nullopt;
    return static_cast<uint64_t>(pos);
}

Value array_get(const Array& a, uint64_t pos) {
    VEXA_CHECK_INDEX(pos, a.length(), "array element");
    if (a.elems.is_bytes()) return Value::of_int(a.elems.bytes[pos]);
    if (a.elems.is_words()) return Value::of_int(a.elems.words[pos]);
    return a.elems.vals[pos];
}

void array_set(Array& a, uint64_t pos, Value v) {
    VEXA_CHECK_INDEX(pos, a.length(), "array element");
    VEXA_DCHECK(a.refs == 1, "an array changed while shared");
    if (a.elems.is_bytes()) {
        if (fits_byte(v)) {
            a.elems.bytes[pos] = static_cast<uint8_t>(v.int_value());
            return;
        }
        if (v.is_int()) bytes_to_words(a.elems);
        else to_vals(a.elems);
    }
    if (a.elems.is_words()) {
        if (v.is_int()) {
            a.elems.words[pos] = v.int_value();
            return;
        }
        to_vals(a.elems);
    }
    a.elems.vals[pos] = std::move(v);
}

Array& array_make_mut(Value& v) {
    if (!v.is_array()) [[unlikely]]
        wrong_kind("an array", v);
    RcCounted*& p = v.bits_.p;
    if (p->refs != 1) {
        Array* copy = new Array(*static_cast<const Array*>(p));
        --p->refs;
        p = copy;
    }
    return *static_cast<Array*>(p);
}

std::vector<Value>& record_make_mut(Value& v) {
    VEXA_CHECK(v.is_record(), "a record value changed");
    RcCounted*& p = v.bits_.p;
    if (p->refs != 1) {
        RecordFields* copy = new RecordFields(*static_cast<const RecordFields*>(p));
        --p->refs;
        p = copy;
    }
    return static_cast<RecordFields*>(p)->fields;
}

Value array_from_values(std::vector<Value> vals, int64_t left, Dir dir) {
    bool bytes = true;
    for (const Value& v : vals) {
        if (fits_byte(v)) continue;
        if (!v.is_int()) return new_array(vals_elems(std::move(vals)), left, dir);
        bytes = false;
    }
    if (!bytes) {
        int64_t* words;
        Value out = new_word_array(vals.size(), left, dir, words);
        for (size_t i = 0; i < vals.size(); ++i) words[i] = vals[i].int_value();
        return out;
    }
    uint8_t* data;
    Value out = new_byte_array(vals.size(), left, dir, data);
    for (size_t i = 0; i < vals.size(); ++i) data[i] = static_cast<uint8_t>(vals[i].int_value());
    return out;
}

Value array_from_bytes(std::vector<uint8_t> bytes, int64_t left, Dir dir) {
    return new_array(bytes_elems(std::move(bytes)), left, dir);
}

Value array_filled(int64_t left, Dir dir, Value fill, uint64_t count) {
    if (fits_byte(fill)) {
        uint8_t* data;
        Value out = new_byte_array(count, left, dir, data);
        if (count != 0) std::memset(data, static_cast<uint8_t>(fill.int_value()), count);
        return out;
    }
    if (count == 0) return new_array(ArrayElems{}, left, dir);
    if (fill.is_int()) {
        int64_t* words;
        Value out = new_word_array(count, left, dir, words);
        std::fill(words, words + count, fill.int_value());
        return out;
    }
    return new_array(vals_elems(std::vector<Value>(count, fill)), left, dir);
}

Value array_slice_copy(const Array& a, uint64_t first, uint64_t last, int64_t left, Dir dir) {
    const uint64_t len = a.length();
    if (first == last + 1) {
        VEXA_CHECK(first <= len, "an empty slice copy inside its array");
        return new_array(ArrayElems{}, left, dir);
    }
    VEXA_CHECK(last < len && first <= last, "a slice copy inside its array");
    if (a.elems.is_bytes()) {
        uint8_t* data;
        Value out = new_byte_array(last + 1 - first, left, dir, data);
        std::memcpy(data, a.elems.bytes.data() + first, last + 1 - first);
        return out;
    }
    if (a.elems.is_words()) {
        int64_t* data;
        Value out = new_word_array(last + 1 - first, left, dir, data);
        std::memcpy(data, a.elems.words.data() + first, (last + 1 - first) * sizeof(int64_t));
        return out;
    }
    const Value* v = a.elems.vals.data();
    return new_array(vals_elems(std::vector<Value>(v + first, v + last + 1)), left, dir);
}

Value concat_values(int64_t left, Dir dir, std::span<const ConcatPart> parts) {
    bool bytes = true, ints = true;
    uint64_t total = 0;
    for (const ConcatPart& p : parts) {
        if (p.kind == ConcatPart::Kind::Array) {
            const ArrayElems& e = p.array->elems;
            bytes = bytes && e.is_bytes();
            ints = ints && (!e.is_vals() || e.vals.empty());
            total += p.array->length();
        } else {
            bytes = bytes && fits_byte(*p.element);
            ints = ints && p.element->is_int();
            total += 1;
        }
    }
    if (bytes) {
        uint8_t* data;
        Value out = new_byte_array(total, left, dir, data);
        for (const ConcatPart& p : parts) {
            if (p.kind == ConcatPart::Kind::Array) {
                const std::vector<uint8_t>& b = p.array->elems.bytes;
                if (!b.empty()) std::memcpy(data, b.data(), b.size());
                data += b.size();
            } else {
                *data++ = static_cast<uint8_t>(p.element->int_value());
            }
        }
        return out;
    }
    if (ints && total != 0) {
        int64_t* data;
        Value out = new_word_array(total, left, dir, data);
        for (const ConcatPart& p : parts) {
            if (p.kind == ConcatPart::Kind::Element) {
                *data++ = p.element->int_value();
            } else if (p.array->elems.is_bytes()) {
                for (uint8_t b : p.array->elems.bytes) *data++ = b;
            } else if (p.array->elems.is_words()) {
                const std::vector<int64_t>& w = p.array->elems.words;
                if (!w.empty()) std::memcpy(data, w.data(), w.size() * sizeof(int64_t));
                data += w.size();
            }
        }
        return out;
    }
    std::vector<Value> out;
    out.reserve(total);
    for (const ConcatPart& p : parts) {
        if (p.kind == ConcatPart::Kind::Element) {
            out.push_back(*p.element);
        } else if (p.array->elems.is_bytes()) {
            for (uint8_t b : p.array->elems.bytes) out.push_back(Value::of_int(b));
        } else if (p.array->elems.is_words()) {
            for (int64_t x : p.array->elems.words) out.push_back(Value::of_int(x));
        } else {
            out.insert(out.end(), p.array->elems.vals.begin(), p.array->elems.vals.end());
        }
    }
    return new_array(vals_elems(std::move(out)), left, dir);
}

Value with_array_bounds(const Value& v, int64_t left, Dir dir) {
    if (!v.is_array()) return v;
    const Array& a = v.array();
    if (a.left == left && a.dir == dir) return v;
    Rc<Array> copy = Rc<Array>::adopt(new Array(a));
    copy->left = left;
    copy->dir = dir;
    return Value::of_array(std::move(copy));
}

bool value_eq(const Value& a, const Value& b) {
    if (a.tag() != b.tag()) return false;
    switch (a.tag()) {
        case ValueTag::Int:
            return a.int_value() == b.int_value();
        case ValueTag::Real:
            return a.real_value() == b.real_value();
        case ValueTag::Array: {
            const Array& x = a.array();
            const Array& y = b.array();
            const uint64_t n = x.length();
            if (n != y.length()) return false;
            if (x.elems.is_bytes() && y.elems.is_bytes())
                return n == 0 || std::memcmp(x.elems.bytes.data(), y.elems.bytes.data(), n) == 0;
            if (x.elems.is_words() && y.elems.is_words())
                return n == 0 ||
                       std::memcmp(x.elems.words.data(), y.elems.words.data(), n * sizeof(int64_t)) == 0;
            for (uint64_t i = 0; i < n; ++i)
                if (!value_eq(array_get(x, i), array_get(y, i))) return false;
            return true;
        }
        case ValueTag::Record: {
            const std::vector<Value>& x = a.fields();
            const std::vector<Value>& y = b.fields();
            const size_t n = std::min(x.size(), y.size());
            for (size_t i = 0; i < n; ++i)
                if (!value_eq(x[i], y[i])) return false;
            return true;
        }
        case ValueTag::Access:
            return a.access_key() == b.access_key();
        default:
            return false;
    }
}

uint64_t scalar_count(const Value& v) {
    switch (v.tag()) {
        case ValueTag::Record: {
            uint64_t n = 0;
            for (const Value& f : v.fields()) n += scalar_count(f);
            return n;
        }
        case ValueTag::Array: {
            const Array& a = v.array();
            if (!a.elems.is_vals()) return a.length();
            uint64_t n = 0;
            for (const Value& e : a.elems.vals) n += scalar_count(e);
            return n;
        }
        default:
            return 1;
    }
}

}  // namespace vexa::sim
