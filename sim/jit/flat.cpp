/*
 * Converts record values of the interpreter to and from flat byte images described by a
 * FlatLayout, and hands out space from a byte arena. Writing checks the value against the layout
 * field by field and gives up at the first mismatch. Reading either builds a fresh value or
 * overwrites one whose shape was confirmed beforehand. Nested records recurse with their own
 * layout, so a field's offset counts from the start of the record that holds it.
 */
#include "sim/jit/flat.h"

#include <bit>
#include <cstring>
#include <vector>

#include "jit/rt_context.h"
#include "platform/check.h"
#include "sim/jit/records.h"
#include "sim/value.h"

namespace vexa::sim {

namespace {

// memcpy asks nothing of the alignment of `p`, so a word may start at any byte offset.
void put64(uint8_t* p, uint64_t w) { std::memcpy(p, &w, 8); }  // x86-64: little-endian
uint64_t get64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Three integers take 24 bytes and three byte elements take 3; no padding is added here, so gaps
// come from the offsets alone. A record field without a layout counts as 0 bytes.
uint64_t field_bytes(const FlatField& f) {
    switch (f.kind) {
        case FlatKind::Int:
        case FlatKind::Real: return 8;
        case FlatKind::Bytes: return f.length;
        case FlatKind::Ints: return 8 * f.length;
        case FlatKind::Record: return f.record ? f.record->size : 0;
    }
    return 0;
}

}  // namespace

uint8_t* arena_alloc(jit::ByteArena& arena, uint64_t n) {
    // 13 becomes 20 and is masked down to 16, while 16 stays 16. A request for 0 bytes returns the
    // cursor without moving it.
    const uint64_t rounded = (n + 7) & ~uint64_t{7};
    // Within 7 of the top of the range the sum wraps (2^64 - 3 gives 0), and so small a number
    // would pass the room test.
    if (rounded < n) return nullptr;
    const auto room = static_cast<uint64_t>(arena.end - arena.cur);
    // A cursor past the end would turn `room` into a huge unsigned number, hence the separate
    // test.
    if (arena.cur > arena.end || rounded > room) return nullptr;
    uint8_t* p = arena.cur;
    arena.cur += rounded;
    return p;
}

bool write_flat_record(const FlatLayout& layout, const Value& v, uint8_t* at, uint64_t size) {
    if (!v.is_record() || size != layout.size || v.fields().size() != layout.fields.size()) return false;
    const std::vector<Value>& elems = v.fields();
    for (size_t k = 0; k < layout.fields.size(); ++k) {
        const FlatField& f = layout.fields[k];
        const Value& e = elems[k];
        const uint64_t n = field_bytes(f);
        // The first half catches a sum that wraps, the second a field past the end: offset 16 with
        // 24 bytes passes in a record of 40 and fails in one of 32.
        if (f.offset + n < f.offset || f.offset + n > size) return false;
        uint8_t* p = at + f.offset;
        switch (f.kind) {
            case FlatKind::Int:
                if (!e.is_int()) return false;
                put64(p, static_cast<uint64_t>(e.int_value()));
                break;
            case FlatKind::Real:
                if (!e.is_real()) return false;
                put64(p, std::bit_cast<uint64_t>(e.real_value()));
                break;
            case FlatKind::Bytes:
            case FlatKind::Ints: {
                if (!e.is_array()) return false;
                const Array& a = e.array();
                // Only the length is compared. The left bound and direction are not stored in the
                // image; a fresh read takes them from the layout.
                if (a.length() != f.length) return false;
                // Elements already held as bytes need no range test and are copied at once. Other
                // storage goes through the loop below, where 255 is accepted and 256 or -1 fails
                // the whole write.
                if (f.kind == FlatKind::Bytes && a.elems.is_bytes()) {
                    // An empty vector may return a null `data()`, so memcpy is skipped for length
                    // 0.
                    if (f.length) std::memcpy(p, a.elems.bytes.data(), f.length);
                    break;
                }
                for (uint64_t i = 0; i < f.length; ++i) {
                    const Value x = array_get(a, i);
                    if (!x.is_int()) return false;
                    if (f.kind == FlatKind::Ints) {
                        put64(p + 8 * i, static_cast<uint64_t>(x.int_value()));
                    } else {
                        if (x.int_value() < 0 || x.int_value() > 255) return false;
                        p[i] = static_cast<uint8_t>(x.int_value());
                    }
                }
                break;
            }
            case FlatKind::Record:
                if (!f.record || !write_flat_record(*f.record, e, p, f.record->size)) return false;
                break;
        }
    }
    return true;
}

Value read_flat_record(const FlatLayout& layout, const uint8_t* at, uint64_t size) {
    std::vector<Value> out;
    out.reserve(layout.fields.size());
    for (const FlatField& f : layout.fields) {
        const uint64_t n = field_bytes(f);
        // There is no failure result here, so a layout that does not match `size` is caught by a
        // check before the field is read.
        VEXA_CHECK(f.offset + n >= f.offset && f.offset + n <= size, "a flat field lies inside its record");
        const uint8_t* p = at + f.offset;
        const Dir dir = f.ascending ? Dir::To : Dir::Downto;
        switch (f.kind) {
            case FlatKind::Int:
                // The cast undoes the one made on writing: -1 is stored as eight 0xFF bytes and
                // comes back as -1.
                out.push_back(Value::of_int(static_cast<int64_t>(get64(p))));
                break;
            case FlatKind::Real:
                out.push_back(Value::of_real(std::bit_cast<double>(get64(p))));
                break;
            case FlatKind::Bytes:
                out.push_back(array_from_bytes(std::vector<uint8_t>(p, p + f.length), f.left, dir));
                break;
            case FlatKind::Ints: {
                std::vector<Value> vals;
                vals.reserve(f.length);
                for (uint64_t i = 0; i < f.length; ++i)
                    vals.push_back(Value::of_int(static_cast<int64_t>(get64(p + 8 * i))));
                out.push_back(array_from_values(std::move(vals), f.left, dir));
                break;
            }
            case FlatKind::Record:
                out.push_back(read_flat_record(*f.record, p, f.record->size));
                break;
        }
    }
    return Value::record(std::move(out));
}

// Compares array bounds, not just lengths, because the in-place read replaces elements and leaves
// the left bound and direction alone: `7 downto 0` cannot stand in for `0 to 7`.
bool flat_record_shaped(const FlatLayout& layout, const Value& v) {
    if (!v.is_record() || v.fields().size() != layout.fields.size()) return false;
    for (size_t k = 0; k < layout.fields.size(); ++k) {
        const FlatField& f = layout.fields[k];
        const Value& e = v.fields()[k];
        switch (f.kind) {
            case FlatKind::Int:
                if (!e.is_int()) return false;
                break;
            case FlatKind::Real:
                if (!e.is_real()) return false;
                break;
            case FlatKind::Bytes:
            case FlatKind::Ints: {
                if (!e.is_array()) return false;
                const Array& a = e.array();
                if (a.length() != f.length || a.left != f.left || (a.dir == Dir::To) != (f.ascending != 0)) return false;
                if (a.elems.is_vals() && !a.elems.vals.empty() && !a.elems.vals[0].is_int()) return false;
                break;
            }
            case FlatKind::Record:
                if (!f.record || !flat_record_shaped(*f.record, e)) return false;
                break;
        }
    }
    return true;
}

// Takes no size and tests no kinds or counts: it indexes by the layout's numbers, so `v` must have
// passed `flat_record_shaped` for this same layout.
void read_flat_record_into(const FlatLayout& layout, const uint8_t* at, Value& v) {
    std::vector<Value>& fields = record_make_mut(v);
    for (size_t k = 0; k < layout.fields.size(); ++k) {
        const FlatField& f = layout.fields[k];
        const uint8_t* p = at + f.offset;
        Value& e = fields[k];
        switch (f.kind) {
            case FlatKind::Int:
                e = Value::of_int(static_cast<int64_t>(get64(p)));
                break;
            case FlatKind::Real:
                e = Value::of_real(std::bit_cast<double>(get64(p)));
                break;
            case FlatKind::Bytes:
            case FlatKind::Ints: {
                Array& a = array_make_mut(e);
                ArrayElems& el = a.elems;
                const bool bytes = f.kind == FlatKind::Bytes;
                // Integer elements held one byte each may not fit: they take a word each.
                if (!bytes && el.is_bytes()) {
                    // Widening also gives `words` its length, which the loop below relies on as it
                    // assigns by index. It has to come before the bytes are dropped.
                    el.words.assign(el.bytes.begin(), el.bytes.end());
                    el.bytes = std::vector<uint8_t>();
                    el.kind = ArrayElems::Kind::Words;
                }
                for (uint64_t i = 0; i < f.length; ++i) {
                    const auto x = bytes ? int64_t{p[i]} : static_cast<int64_t>(get64(p + 8 * i));
                    // The array keeps its storage form, so a byte field may be written into bytes,
                    // words or boxed values.
                    if (el.is_bytes()) el.bytes[i] = static_cast<uint8_t>(x);
                    else if (el.is_words()) el.words[i] = x;
                    else el.vals[i] = Value::of_int(x);
                }
                break;
            }
            case FlatKind::Record:
                read_flat_record_into(*f.record, p, e);
                break;
        }
    }
}

}  // namespace vexa::sim
