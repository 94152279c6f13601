#include "sim/interp/typed_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/types.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-syntax/diag.h"

namespace vexa::sim {

namespace {

using sema::TypeKind;

void put_be(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint64_t get_be(std::string_view bytes, uint64_t at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

size_t literal_count(const sema::Db& db, TypeId base) {
    return db.types[base].as<sema::EnumerationDef>().literals.size();
}

// Whether `t`'s base is an enumeration stored in one byte per value.
bool small_enumeration(const sema::Db& db, TypeId t) {
    const TypeId b = sema::base_type(db, t);
    return db.types[b].kind() == TypeKind::Enumeration && literal_count(db, b) <= 256;
}

std::string cannot_hold(const sema::Db& db, TypeId t) {
    return fmt::format("a file cannot hold values of type {}",
                       sema::type_display_name(db, t));
}

std::expected<uint64_t, std::string> describe(ExecCtx& ctx, TypeId t, const Value& sample,
                                              Frame& frame, std::string& text) {
    const sema::Db& db = db_of(ctx);
    const TypeId b = sema::base_type(db, t);
    const sema::TypeDef& def = db.types[b];
    switch (def.kind()) {
        case TypeKind::Enumeration: {
            const auto& lits = def.as<sema::EnumerationDef>().literals;
            text += "e(";
            for (size_t i = 0; i < lits.size(); ++i) {
                if (i) text += ',';
                text += canonical_name_text(db.text(lits[i]));
            }
            text += ')';
            return lits.size() <= 256 ? 1 : 4;
        }
        case TypeKind::Integer:
        case TypeKind::UniversalInteger: text += 'i'; return 8;
        case TypeKind::Floating:
        case TypeKind::UniversalReal: text += 'r'; return 8;
        case TypeKind::Physical: {
            const auto& units = def.as<sema::PhysicalDef>().units;
            text += "p(";
            auto primary = std::find_if(units.begin(), units.end(),
                                        [](const sema::PhysicalUnit& u) { return u.value == 1; });
            if (primary == units.end()) primary = units.begin();
            if (primary != units.end()) text += canonical_name_text(db.text(primary->name));
            text += ')';
            return 8;
        }
        case TypeKind::Array: {
            if (!sample.is_array()) break;
            const Array& a = sample.array();
            const TypeId element = def.as<sema::ArrayDef>().element;
            Value el;
            if (a.length() > 0) {
                el = array_get(a, 0);
            } else if (a.row) {
                el = *a.row;
            } else {
                EvalResult d = default_value(ctx, element, frame);
                if (!d) return std::unexpected(std::move(d.error()));
                el = std::move(*d);
            }
            text += fmt::format("a{}(", a.length());
            auto w = describe(ctx, element, el, frame, text);
            if (!w) return w;
            text += ')';
            return *w * a.length();
        }
        case TypeKind::Record: {
            if (!sample.is_record()) break;
            const auto& elements = def.as<sema::RecordDef>().elements;
            const auto& fields = sample.fields();
            const size_t n = std::min(fields.size(), elements.size());
            uint64_t width = 0;
            text += '{';
            for (size_t i = 0; i < n; ++i) {
                if (i) text += ',';
                text += canonical_name_text(db.text(elements[i].name));
                text += ':';
                auto w = describe(ctx, elements[i].type, fields[i], frame, text);
                if (!w) return w;
                width += *w;
            }
            text += '}';
            return width;
        }
        default: break;
    }
    return std::unexpected(cannot_hold(db, t));
}

std::string name_of(const sema::Db& db, TypeId t) {
    return sema::type_display_name(db, t);
}

TypedDecodeError truncated() {
    return TypedDecodeError{TypedDecodeError::Kind::Truncated, TypeId(), 0};
}

}  // namespace

std::string canonical_name_text(std::string_view name) {
    std::string out(name);
    if (!name.empty() && (name[0] == '\'' || name[0] == '\\')) return out;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

uint64_t fnv1a64(std::string_view text) {
    uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::expected<uint64_t, std::string> describe_file_type(ExecCtx& ctx, TypeId t,
                                                        const Value& sample, Frame& frame,
                                                        std::string& text) {
    const size_t mark = text.size();
    auto w = describe(ctx, t, sample, frame, text);
    if (!w) text.resize(mark);
    return w;
}

std::expected<TypedFileDescriptor, std::string> build_typed_descriptor(ExecCtx& ctx,
                                                                       TypeId file_type,
                                                                       TypeId element_type,
                                                                       Frame& frame) {
    const sema::Db& db = db_of(ctx);
    TypedFileDescriptor d;
    d.element_type = element_type;
    std::string text;
    const TypeId b = sema::base_type(db, element_type);
    bool unconstrained = false;
    if (db.types[b].kind() == TypeKind::Array) {
        OptRangeResult r = type_range(ctx, element_type, frame);
        if (!r) return std::unexpected(std::move(r.error()));
        unconstrained = !r->has_value();
    }
    if (unconstrained) {
        const TypeId element = db.types[b].as<sema::ArrayDef>().element;
        EvalResult sample = default_value(ctx, element, frame);
        if (!sample) return std::unexpected(std::move(sample.error()));
        text += "a*(";
        auto w = describe_file_type(ctx, element, *sample, frame, text);
        if (!w) return std::unexpected(std::move(w.error()));
        text += ')';
        d.element_width = *w;
        d.unconstrained = true;
    } else {
        EvalResult sample = default_value(ctx, element_type, frame);
        if (!sample) return std::unexpected(std::move(sample.error()));
        auto w = describe_file_type(ctx, element_type, *sample, frame, text);
        if (!w) return std::unexpected(std::move(w.error()));
        d.element_width = *w;
    }
    d.element_type_name = name_of(db, element_type);
    d.file_type_name = name_of(db, file_type);
    d.fingerprint = fnv1a64(text);
    return d;
}

std::string typed_file_header_bytes(const TypedFileDescriptor& d) {
    std::string out(kTypedFileMagic);
    put_be(out, kTypedFileVersion, 2);
    put_be(out, d.fingerprint, 8);
    const size_t n = std::min<size_t>(d.element_type_name.size(), 65535);
    put_be(out, n, 2);
    out.append(d.element_type_name, 0, n);
    return out;
}

std::expected<uint64_t, std::string> check_typed_file_header(const TypedFileDescriptor& d,
                                                             std::string_view b) {
    if (b.size() <= 9 || b.substr(0, 8) != kTypedFileMagic)
        return std::unexpected(fmt::format(
            "it is not a typed file of Vexara: it does not start with the header Vexara writes at "
            "the start of a typed file (typed files written by earlier versions of Vexara have "
            "none). Write it again with a file of {}, or read its bytes with a file of CHARACTER",
            d.element_type_name));
    const uint64_t version = get_be(b, 8, 2);
    if (version != kTypedFileVersion)
        return std::unexpected(fmt::format(
            "it is in version {} of Vexara's typed-file format, and this version of Vexara reads "
            "version {}. Read it with the version of Vexara that wrote it, or write it again with "
            "this one",
            version, kTypedFileVersion));
    const char* cut = "it ends inside its header: it was cut short. Write it again";
    if (b.size() < kTypedFileFixedHeader) return std::unexpected(cut);
    const uint64_t n = get_be(b, 18, 2);
    if (b.size() < kTypedFileFixedHeader + n) return std::unexpected(cut);
    if (get_be(b, 10, 8) == d.fingerprint) return kTypedFileFixedHeader + n;
    const std::string stored = syntax::utf8_lossy(b.substr(kTypedFileFixedHeader, n));
    const bool same_name =
        stored.size() == d.element_type_name.size() &&
        std::equal(stored.begin(), stored.end(), d.element_type_name.begin(), [](char x, char y) {
            auto lower = [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            };
            return lower(x) == lower(y);
        });
    const std::string detail =
        same_name ? fmt::format("values of another type {} than this {} (the element type of "
                                "{}): their elements, literals or lengths differ",
                                stored, d.element_type_name, d.file_type_name)
                  : fmt::format("values of type {}, not {} (the element type of {})", stored,
                                d.element_type_name, d.file_type_name);
    return std::unexpected(fmt::format(
        "it holds {}. Read it with a file type of the element type it was written with, or "
        "write it again with this one",
        detail));
}

std::expected<void, std::string> encode_typed_element(const sema::Db& db, TypeId t,
                                                      const Value& v, std::string& out) {
    const TypeId b = sema::base_type(db, t);
    const sema::TypeDef& def = db.types[b];
    auto unsupported = [&] {
        return std::unexpected(fmt::format("WRITE of a value of type {} to a file is not supported",
                                           name_of(db, t)));
    };
    switch (def.kind()) {
        case TypeKind::Enumeration:
            if (!v.is_int()) return unsupported();
            put_be(out, static_cast<uint64_t>(v.int_value()), literal_count(db, b) <= 256 ? 1 : 4);
            return {};
        case TypeKind::Floating:
        case TypeKind::UniversalReal:
            if (!v.is_int() && !v.is_real()) return unsupported();
            put_be(out, std::bit_cast<uint64_t>(as_real(v)), 8);
            return {};
        default: break;
    }
    if (v.is_int()) {
        put_be(out, static_cast<uint64_t>(v.int_value()), 8);
        return {};
    }
    if (v.is_array() && def.kind() == TypeKind::Array) {
        const Array& a = v.array();
        const TypeId element = def.as<sema::ArrayDef>().element;
        if (a.elems.is_bytes() && small_enumeration(db, element)) {
            out.append(reinterpret_cast<const char*>(a.elems.bytes.data()), a.elems.bytes.size());
            return {};
        }
        for (uint64_t i = 0; i < a.length(); ++i) {
            auto r = encode_typed_element(db, element, array_get(a, i), out);
            if (!r) return r;
        }
        return {};
    }
    if (v.is_record() && def.kind() == TypeKind::Record) {
        const auto& elements = def.as<sema::RecordDef>().elements;
        const auto& fields = v.fields();
        const size_t n = std::min(fields.size(), elements.size());
        for (size_t i = 0; i < n; ++i) {
            auto r = encode_typed_element(db, elements[i].type, fields[i], out);
            if (!r) return r;
        }
        return {};
    }
    return unsupported();
}

std::expected<Value, TypedDecodeError> decode_typed_element(const sema::Db& db, TypeId t,
                                                            const Value& templ,
                                                            std::string_view bytes,
                                                            uint64_t& offset) {
    const TypeId b = sema::base_type(db, t);
    const sema::TypeDef& def = db.types[b];
    auto take = [&](int n) -> std::optional<uint64_t> {
        if (offset > bytes.size() || bytes.size() - offset < static_cast<uint64_t>(n))
            return std::nullopt;
        const uint64_t v = get_be(bytes, offset, n);
        offset += n;
        return v;
    };
    switch (def.kind()) {
        case TypeKind::Enumeration: {
            const size_t count = literal_count(db, b);
            auto p = take(count <= 256 ? 1 : 4);
            if (!p) return std::unexpected(truncated());
            if (*p >= count)
                return std::unexpected(
                    TypedDecodeError{TypedDecodeError::Kind::BadPosition, b, *p});
            return Value::of_int(static_cast<int64_t>(*p));
        }
        case TypeKind::Integer:
        case TypeKind::Physical:
        case TypeKind::UniversalInteger: {
            auto p = take(8);
            if (!p) return std::unexpected(truncated());
            return Value::of_int(static_cast<int64_t>(*p));
        }
        case TypeKind::Floating:
        case TypeKind::UniversalReal: {
            auto p = take(8);
            if (!p) return std::unexpected(truncated());
            return Value::of_real(std::bit_cast<double>(*p));
        }
        case TypeKind::Array: {
            if (!templ.is_array()) break;
            const Array& ta = templ.array();
            const TypeId element = def.as<sema::ArrayDef>().element;
            const uint64_t n = ta.length();
            if (small_enumeration(db, element)) {
                if (offset > bytes.size() || bytes.size() - offset < n)
                    return std::unexpected(truncated());
                const TypeId eb = sema::base_type(db, element);
                const size_t count = literal_count(db, eb);
                std::vector<uint8_t> out(n);
                for (uint64_t i = 0; i < n; ++i) {
                    const uint8_t c = static_cast<uint8_t>(bytes[offset + i]);
                    if (c >= count)
                        return std::unexpected(
                            TypedDecodeError{TypedDecodeError::Kind::BadPosition, eb, c});
                    out[i] = c;
                }
                offset += n;
                return array_from_bytes(std::move(out), ta.left, ta.dir);
            }
            std::vector<Value> vals;
            vals.reserve(n);
            for (uint64_t i = 0; i < n; ++i) {
                auto e = decode_typed_element(db, element, array_get(ta, i), bytes, offset);
                if (!e) return e;
                vals.push_back(std::move(*e));
            }
            return array_from_values(std::move(vals), ta.left, ta.dir);
        }
        case TypeKind::Record: {
            if (!templ.is_record()) break;
            const auto& elements = def.as<sema::RecordDef>().elements;
            const auto& fields = templ.fields();
            const size_t n = std::min(fields.size(), elements.size());
            std::vector<Value> out;
            out.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                auto e = decode_typed_element(db, elements[i].type, fields[i], bytes, offset);
                if (!e) return e;
                out.push_back(std::move(*e));
            }
            return Value::record(std::move(out));
        }
        default: break;
    }
    return std::unexpected(TypedDecodeError{TypedDecodeError::Kind::Unsupported, t, 0});
}

std::string typed_read_error(const sema::Db& db, std::string_view file_name, TypeId value_type,
                             const TypedDecodeError& e) {
    switch (e.kind) {
        case TypedDecodeError::Kind::Truncated:
            return fmt::format(
                "READ: file \"{}\" ends inside a value of type {}: it was cut short. Write it again",
                file_name, name_of(db, value_type));
        case TypedDecodeError::Kind::BadPosition:
            return fmt::format(
                "READ: file \"{}\" holds position {} for a value of type {}, which has fewer "
                "literals: the file is damaged. Write it again",
                file_name, e.position, name_of(db, e.type));
        case TypedDecodeError::Kind::Unsupported: break;
    }
    return fmt::format("READ of a value of type {} from a file is not supported",
                       name_of(db, e.type));
}

EvalResult rebuild_value_for_type(ExecCtx& ctx, TypeId t, Value v, Frame& frame) {
    const sema::Db& db = db_of(ctx);
    const TypeId b = sema::base_type(db, t);
    const sema::TypeDef& def = db.types[b];
    if (def.kind() == TypeKind::Record && v.is_record()) {
        const auto& elements = def.as<sema::RecordDef>().elements;
        const auto& fields = v.fields();
        const size_t n = std::min(fields.size(), elements.size());
        std::vector<Value> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            EvalResult f = rebuild_value_for_type(ctx, elements[i].type, fields[i], frame);
            if (!f) return f;
            out.push_back(std::move(*f));
        }
        return Value::record(std::move(out));
    }
    if (def.kind() == TypeKind::Array && v.is_array()) {
        const TypeId element = def.as<sema::ArrayDef>().element;
        if (sema::base_kind(db, element) == TypeKind::Enumeration) return v;
        const Array& a = v.array();
        std::vector<Value> vals;
        vals.reserve(a.length());
        for (uint64_t i = 0; i < a.length(); ++i) {
            EvalResult e = rebuild_value_for_type(ctx, element, array_get(a, i), frame);
            if (!e) return e;
            vals.push_back(std::move(*e));
        }
        return array_from_values(std::move(vals), a.left, a.dir);
    }
    if (def.kind() == TypeKind::Enumeration) return v;
    if (v.is_int() || v.is_real()) return fit_to_subtype(ctx, std::move(v), t, frame);
    return v;
}

std::vector<ArrayRecord> complete_array_records(const FileLayout& layout, std::string_view bytes) {
    std::vector<ArrayRecord> out;
    const uint64_t w = std::max<uint64_t>(layout.width, 1);
    uint64_t r = layout.data_offset;
    while (r <= bytes.size() && bytes.size() - r >= 4) {
        const uint64_t c = get_be(bytes, r, 4);
        const uint64_t rest = bytes.size() - r - 4;
        if (c > rest / w) break;
        out.push_back(ArrayRecord{r, c});
        r += 4 + c * w;
    }
    return out;
}

ElementOffset typed_element_offset(const FileLayout& layout, std::string_view bytes, uint64_t k) {
    const uint64_t w = std::max<uint64_t>(layout.width, 1);
    const uint64_t o = layout.data_offset;
    const uint64_t n = bytes.size();
    if (!layout.unconstrained) {
        const uint64_t limit = std::max(n, o);
        // o + k * w, without passing the limit (and without overflow).
        const uint64_t room = limit - std::min(limit, o);
        const uint64_t off = k > room / w ? limit : std::min(limit, o + k * w);
        return ElementOffset{off, 0};
    }
    uint64_t first = 0;
    uint64_t end = o;
    for (const ArrayRecord& rec : complete_array_records(layout, bytes)) {
        if (k == first) return ElementOffset{rec.start, 0};
        if (k < first + rec.count)
            return ElementOffset{rec.start + 4 + (k - first) * w, rec.count - (k - first)};
        first += rec.count;
        end = rec.start + 4 + rec.count * w;
    }
    return ElementOffset{end, 0};
}

}  // namespace vexa::sim
