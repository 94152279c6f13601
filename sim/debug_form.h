#pragma once
// Debug forms: the writer that lays out records, variants, tuples, options, lists, maps, texts
// and numbers in one line or in indented lines, and the forms of the shared small types.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/adt.h"
#include "sim/rc.h"

namespace vexa::syntax {
struct Span;
}
namespace vexa::sema {
struct DeclTag;
struct TypeTag;
struct RegionTag;
struct FileTag;
}  // namespace vexa::sema
namespace vexa::kernel {
struct SignalTag;
struct SignalRepr;
struct KernelError;
struct Trigger;
}  // namespace vexa::kernel

namespace vexa::sim {

// Writes debug forms into a text. A composite is opened, each of its parts announced before the
// part's own form is written (`field`, `item`), and closed:
//
//     w.open_record("Span");  w.field("start", s.start);  w.field("end", s.end);  w.close();
//     w.open_tuple("Int");    w.item(5);                                           w.close();
//
// One line: Span { start: 1, end: 2 }, Int(5), [1, 2], {1: 2}, Some(3). In the multi-line form
// each field, value, element or entry stands on its own line followed by a comma, four spaces
// deeper than its container, whose closing bracket stands at the container's own depth.
class DebugWriter {
public:
    explicit DebugWriter(std::string& out, bool multi_line = false)
        : out_(out), multi_line_(multi_line) {}

    bool multi_line() const { return multi_line_; }

    // Text as it stands (indented first when it starts a line).
    void raw(std::string_view text);

    void write_int(int64_t v);
    void write_uint(uint64_t v);
    // The shortest digits that read back as the same double, with at least one digit after the
    // point; exponent form from 1e16 up and below 1e-4 (1e16, 2.5e-5); NaN, inf, -inf.
    void write_real(double v);
    void write_bool(bool v);
    // In double quotes, with \" \\ \t \r \n \0 and \u{hex} for other characters not shown.
    void write_text(std::string_view text);

    // Name { field: form, ... }; a record without fields prints its name alone.
    void open_record(std::string_view name);
    void field(std::string_view name);
    // Name(form, ...); an empty name gives an anonymous tuple.
    void open_tuple(std::string_view name);
    // [form, ...]
    void open_list();
    // {key: value, ...}: `item` before each key, `map_value` between the key and its value.
    void open_map();
    void item();
    void map_value();
    // Closes the innermost open composite.
    void close();

    // A variant without fields, and an absent optional.
    void unit(std::string_view name) { raw(name); }
    void none() { raw("None"); }

    template <class T>
    void field(std::string_view name, const T& v) {
        field(name);
        format_debug(*this, v);
    }
    template <class T>
    void item(const T& v) {
        item();
        format_debug(*this, v);
    }
    template <class K, class V>
    void entry(const K& k, const V& v) {
        item();
        format_debug(*this, k);
        map_value();
        format_debug(*this, v);
    }
    // None, or Some(form) of what `v` points to.
    template <class T>
    void optional(const T* v) {
        if (v)
            tuple("Some", *v);
        else
            none();
    }
    // Name(a, b, ...): a variant with unnamed fields.
    template <class... T>
    void tuple(std::string_view name, const T&... parts) {
        open_tuple(name);
        (item(parts), ...);
        close();
    }

private:
    enum class Shape : uint8_t { Record, Tuple, List, Map };
    struct Open {
        Shape shape;
        uint32_t count;
    };
    void next_part(bool record);

    std::string& out_;
    bool multi_line_;
    bool line_start_ = true;  // the next character starts a line
    uint32_t depth_ = 0;      // indentation, in steps of four spaces
    platform::SmallVec<Open, 8> open_;
};

// ---------------------------------------------------------------------------------------------
// Forms of numbers, texts and the standard containers.

template <std::integral T>
requires(!std::same_as<T, bool>) void format_debug(DebugWriter& w, T v) {
    if constexpr (std::is_signed_v<T>)
        w.write_int(v);
    else
        w.write_uint(v);
}
inline void format_debug(DebugWriter& w, bool v) {
    w.write_bool(v);
}
inline void format_debug(DebugWriter& w, double v) {
    w.write_real(v);
}
inline void format_debug(DebugWriter& w, std::string_view v) {
    w.write_text(v);
}
inline void format_debug(DebugWriter& w, const std::string& v) {
    w.write_text(v);
}
inline void format_debug(DebugWriter& w, const char* v) {
    w.write_text(v);
}

template <class T>
void format_debug(DebugWriter& w, const std::optional<T>& v) {
    if (!v) {
        w.none();
        return;
    }
    w.tuple("Some", *v);
}
template <class T>
void format_debug(DebugWriter& w, std::span<const T> v) {
    w.open_list();
    for (const T& e : v) w.item(e);
    w.close();
}
template <class T>
void format_debug(DebugWriter& w, const std::vector<T>& v) {
    format_debug(w, std::span<const T>(v));
}
// A shared or owned indirection prints as what it points to.
template <class T>
void format_debug(DebugWriter& w, const Rc<T>& v) {
    VEXA_CHECK(v, "a shared value to print");
    format_debug(w, *v);
}
template <class T>
void format_debug(DebugWriter& w, const platform::Box<T>& v) {
    VEXA_CHECK(v, "an owned value to print");
    format_debug(w, *v);
}
template <class T>
void format_debug(DebugWriter& w, const std::unique_ptr<T>& v) {
    VEXA_CHECK(v, "an owned value to print");
    format_debug(w, *v);
}
template <class A, class B>
void format_debug(DebugWriter& w, const std::pair<A, B>& v) {
    w.tuple("", v.first, v.second);
}

// Identifiers: the type's name and the index, as in TypeId(7).
void format_debug(DebugWriter& w, platform::Id32<sema::DeclTag> id);
void format_debug(DebugWriter& w, platform::Id32<sema::TypeTag> id);
void format_debug(DebugWriter& w, platform::Id32<sema::RegionTag> id);
void format_debug(DebugWriter& w, platform::Id32<sema::FileTag> id);
void format_debug(DebugWriter& w, platform::Id32<kernel::SignalTag> id);
// Span { start: .., end: .. }
void format_debug(DebugWriter& w, const syntax::Span& s);
void format_debug(DebugWriter& w, const kernel::SignalRepr& r);
void format_debug(DebugWriter& w, const kernel::KernelError& e);
// Edge { signal: SignalId(0), rising: true }, Level { signal: .., value: 3 }, AnyOf([..])
void format_debug(DebugWriter& w, const kernel::Trigger& t);

// The debug form of `v` as a new text.
template <class T>
std::string debug_form(const T& v, bool multi_line = false) {
    std::string out;
    DebugWriter w(out, multi_line);
    format_debug(w, v);
    return out;
}

// The first `n` characters (not bytes) of a UTF-8 text; a shorter text whole.
std::string_view cut_to_chars(std::string_view text, size_t n);

}  // namespace vexa::sim
