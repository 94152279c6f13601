// Signal value encoding: the byte and word forms of values and their decoders.

#include "sim/signal_bytes.h"

#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "sim/debug_form.h"

namespace vexa::sim {

namespace {

// Words are stored little-endian.
void append_word(std::vector<uint8_t>& out, uint64_t w) {
    const size_t at = out.size();
    out.resize(at + 8);
    store_image_word(out.data() + at, w);
}

uint64_t read_word(std::span<const uint8_t> bytes, uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 8) return 0;
    return load_image_word(bytes.data() + offset);
}

std::unexpected<std::string> cannot_store(const Value& v, kernel::SignalRepr repr) {
    return std::unexpected(
        fmt::format("cannot store {} in a signal of kind {}", debug_text(v), debug_form(repr)));
}

// A record, or a non-empty array whose first element is composite.
bool is_composite_of_composites(const Value& v) {
    if (v.is_record()) return true;
    if (!v.is_array() || v.array().length() == 0) return false;
    const Array& a = v.array();
    if (!a.elems.is_vals()) return false;
    const Value& first = a.elems.vals[0];
    return first.is_array() || first.is_record();
}

// The values of `shapes` decoded in order.
template <class F>
std::vector<Value> decode_each(std::span<const Value> shapes, F&& decode) {
    std::vector<Value> out;
    out.reserve(shapes.size());
    for (const Value& shape : shapes) out.push_back(decode(shape));
    return out;
}

}  // namespace

void encode_value_bytes(const Value& v, std::vector<uint8_t>& out) {
    switch (v.tag()) {
        case ValueTag::Array: {
            const Array& a = v.array();
            if (a.elems.is_bytes()) {
                out.insert(out.end(), a.elems.bytes.begin(), a.elems.bytes.end());
            } else if (a.elems.is_words()) {
                for (int64_t x : a.elems.words) out.push_back(static_cast<uint8_t>(x));
            } else {
                for (const Value& e : a.elems.vals) encode_value_bytes(e, out);
            }
            return;
        }
        case ValueTag::Record:
            for (const Value& f : v.fields()) encode_value_bytes(f, out);
            return;
        default:
            // Int, and Real truncated; any other leaf stops in as_int.
            out.push_back(static_cast<uint8_t>(as_int(v)));
            return;
    }
}

void encode_value_words(const Value& v, std::vector<uint8_t>& out) {
    switch (v.tag()) {
        case ValueTag::Int:
            append_word(out, static_cast<uint64_t>(v.int_value()));
            return;
        case ValueTag::Real:
            append_word(out, std::bit_cast<uint64_t>(v.real_value()));
            return;
        case ValueTag::Access: {
            const auto key = v.access_key();
            append_word(out, key ? *key : ~uint64_t{0});
            return;
        }
        case ValueTag::Array: {
            const Array& a = v.array();
            if (a.elems.is_bytes()) {
                out.reserve(out.size() + 8 * a.elems.bytes.size());
                for (uint8_t b : a.elems.bytes) append_word(out, b);
            } else if (a.elems.is_words()) {
                const size_t at = out.size();
                out.resize(at + 8 * a.elems.words.size());
                uint8_t* d = out.data() + at;
                for (int64_t x : a.elems.words) {
                    store_image_word(d, static_cast<uint64_t>(x));
                    d += 8;
                }
            } else {
                for (const Value& e : a.elems.vals) encode_value_words(e, out);
            }
            return;
        }
        case ValueTag::Record:
            for (const Value& f : v.fields()) encode_value_words(f, out);
            return;
        default:
            append_word(out, 0);
            return;
    }
}

void encode_value(kernel::SignalRepr repr, const Value& v, std::vector<uint8_t>& out) {
    if (repr.kind == kernel::ReprKind::Logic)
        encode_value_bytes(v, out);
    else
        encode_value_words(v, out);
}

std::expected<KernelValue, std::string> store_signal_bytes(kernel::SignalRepr repr,
                                                           const Value& v) {
    switch (repr.kind) {
        case kernel::ReprKind::Int: {
            uint64_t w = 0;
            if (v.is_int())
                w = static_cast<uint64_t>(v.int_value());
            else if (v.is_real())
                w = std::bit_cast<uint64_t>(v.real_value());
            else
                return cannot_store(v, repr);
            uint8_t b[8];
            for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(w >> (8 * i));
            return KernelValue(std::span<const uint8_t>(b, 8));
        }
        case kernel::ReprKind::Bytes: {
            std::vector<uint8_t> out;
            out.reserve(repr.count);
            encode_value_words(v, out);
            // One word per scalar element.
            if (out.size() != repr.count)
                return std::unexpected(fmt::format(
                    "a value of {} is assigned to a composite signal of {} (length mismatch)",
                    elements_text(out.size() / 8), elements_text(repr.count / 8)));
            return KernelValue(out);
        }
        case kernel::ReprKind::Logic:
            break;
    }
    const uint32_t width = repr.count;
    if (is_composite_of_composites(v)) {
        std::vector<uint8_t> out;
        out.reserve(width);
        encode_value_bytes(v, out);
        if (out.size() != width)
            return std::unexpected(
                fmt::format("a value with {} for a signal with {}", elements_text(out.size()), width));
        return KernelValue(out);
    }
    if (v.is_array()) {
        const Array& a = v.array();
        if (a.length() != width)
            return std::unexpected(fmt::format(
                "a value of length {} is assigned to a signal of length {}", a.length(), width));
        if (a.elems.is_bytes()) return KernelValue(a.elems.bytes);
        KernelValue out = KernelValue::zeros(width);
        uint8_t* d = out.data();
        if (a.elems.is_words()) {
            for (size_t i = 0; i < a.elems.words.size(); ++i) d[i] = static_cast<uint8_t>(a.elems.words[i]);
            return out;
        }
        for (size_t i = 0; i < a.elems.vals.size(); ++i) {
            const Value& e = a.elems.vals[i];
            if (!e.is_int())
                return std::unexpected(fmt::format(
                    "cannot store {} in an element of a std_logic vector", debug_text(e)));
            d[i] = static_cast<uint8_t>(e.int_value());
        }
        return out;
    }
    if (v.is_int() && width == 1) {
        const uint8_t b = static_cast<uint8_t>(v.int_value());
        return KernelValue(std::span<const uint8_t>(&b, 1));
    }
    return cannot_store(v, repr);
}

Value decode_logic_value(const Value& shape, std::span<const uint8_t> bytes, uint64_t& offset) {
    switch (shape.tag()) {
        case ValueTag::Array: {
            const Array& a = shape.array();
            const uint64_t n = a.length();
            if (!a.elems.is_vals() && offset <= bytes.size() && bytes.size() - offset >= n) {
                uint8_t* out;
                Value v = new_byte_array(n, a.left, a.dir, out);
                if (n != 0) std::memcpy(out, bytes.data() + offset, n);
                offset += n;
                return v;
            }
            std::vector<Value> vals;
            vals.reserve(n);
            if (!a.elems.is_vals()) {
                for (uint64_t i = 0; i < n; ++i) {
                    vals.push_back(Value::of_int(offset < bytes.size() ? bytes[offset] : 0));
                    ++offset;
                }
            } else {
                vals = decode_each(a.elems.vals, [&](const Value& e) { return decode_logic_value(e, bytes, offset); });
            }
            return array_from_values(std::move(vals), a.left, a.dir);
        }
        case ValueTag::Record:
            return Value::record(decode_each(
                shape.fields(), [&](const Value& f) { return decode_logic_value(f, bytes, offset); }));
        default: {
            const int64_t b = offset < bytes.size() ? bytes[offset] : 0;
            ++offset;
            return Value::of_int(b);
        }
    }
}

Value decode_value_words(const Value& shape, std::span<const uint8_t> bytes, uint64_t& offset) {
    switch (shape.tag()) {
        case ValueTag::Int: {
            const uint64_t w = read_word(bytes, offset);
            offset += 8;
            return Value::of_int(static_cast<int64_t>(w));
        }
        case ValueTag::Real: {
            const uint64_t w = read_word(bytes, offset);
            offset += 8;
            return Value::of_real(std::bit_cast<double>(w));
        }
        case ValueTag::Access: {
            const auto w = static_cast<int64_t>(read_word(bytes, offset));
            offset += 8;
            if (w < 0) return Value::access(std::nullopt);
            return Value::access_of_key(static_cast<uint64_t>(w));
        }
        case ValueTag::Array: {
            const Array& a = shape.array();
            if (!a.elems.is_vals()) {
                // Integer elements: Words, or Bytes when every one is from 0 to 255.
                const uint64_t n = a.length();
                bool small = true;
                for (uint64_t i = 0; i < n && small; ++i) small = read_word(bytes, offset + 8 * i) < 256;
                if (small) {
                    uint8_t* b;
                    Value out = new_byte_array(n, a.left, a.dir, b);
                    for (uint64_t i = 0; i < n; ++i, offset += 8) b[i] = static_cast<uint8_t>(read_word(bytes, offset));
                    return out;
                }
                int64_t* w;
                Value out = new_word_array(n, a.left, a.dir, w);
                for (uint64_t i = 0; i < n; ++i, offset += 8) w[i] = static_cast<int64_t>(read_word(bytes, offset));
                return out;
            }
            return array_from_values(
                decode_each(a.elems.vals, [&](const Value& e) { return decode_value_words(e, bytes, offset); }),
                a.left, a.dir);
        }
        case ValueTag::Record:
            return Value::record(decode_each(
                shape.fields(), [&](const Value& f) { return decode_value_words(f, bytes, offset); }));
        case ValueTag::Uninit:
            return Value();
        default:
            return shape;  // Signal, Protected, ByRef: no word of their own
    }
}

Value decode_signal_by_type(const TypeRow& type, kernel::SignalRepr repr,
                            std::span<const uint8_t> bytes, int64_t left, Dir dir) {
    switch (repr.kind) {
        case kernel::ReprKind::Int: {
            const uint64_t w = bytes.size() == 8 ? read_word(bytes, 0) : 0;
            if (type.has(TypeRow::kFloatingClass))
                return Value::of_real(std::bit_cast<double>(w));
            return Value::of_int(static_cast<int64_t>(w));
        }
        case kernel::ReprKind::Logic: {
            const bool array = type.is_array();
            if (repr.count == 1 && !array) return Value::of_int(bytes.empty() ? 0 : bytes[0]);
            return array_from_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), left, dir);
        }
        case kernel::ReprKind::Bytes:
            break;
    }
    return Value();  // composite signals decode through their shape
}

}  // namespace vexa::sim
