#pragma once
// The structured text form of saved GUI state: a compact writer and a lenient reader.
//
// The reader parses into a tree of `StValue`s; typed readers (settings, dock, ...) then take
// the values they expect from it. The writer turns a tree back into the compact form.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gui {

inline constexpr int kStateNestingLimit = 128;

struct StValue {
    enum class Kind : uint8_t {
        Record,  // "(...)", optionally after a name: records, tuples, members with data, Some
        List,    // "[...]"
        Map,     // "{...}": items hold key, value, key, value ...
        Name,    // a bare identifier: member without data, None, true, false
        Text,
        Number,  // the spelling as read or to be written
    };
    Kind kind = Kind::Record;
    std::string text;                      // the name, the text or the number's spelling
    std::vector<std::string> field_names;  // a record with named fields: one per item
    std::vector<StValue> items;

    bool has_named_fields() const { return !field_names.empty(); }
    // The value of a named field, or null.
    const StValue* field(std::string_view name) const;
};

// Builders for the writer.
StValue st_text(std::string_view text);
StValue st_name(std::string_view name);
StValue st_bool(bool b);
StValue st_uint(uint64_t v);
StValue st_int(int64_t v);
StValue st_float(double v);
StValue st_float32(float v);
StValue st_none();
StValue st_some(StValue v);
StValue st_list(std::vector<StValue> items);
StValue st_tuple(std::vector<StValue> items);
// A record with named fields, in the given order; `name` is kept for readers, never written.
StValue st_record(std::vector<std::pair<std::string, StValue>> fields);
// An enumeration member with unnamed data: Name(a,b).
StValue st_member(std::string_view name, std::vector<StValue> data);

// The compact form; fails on a text that is not UTF-8, a name that is no identifier or a
// value nested deeper than the limit.
std::expected<std::string, std::string> write_state_text(const StValue& value);

// Extensions that attribute lines at the start of a text switch on.
struct StExtensions {
    bool implicit_some = false;
    bool unwrap_newtypes = false;
    bool explicit_struct_names = false;
};

struct StDocument {
    StValue root;
    StExtensions ext;
};

std::expected<StDocument, std::string> read_state_text(std::string_view text);

// Typed reading of one value. Every failure is a short message; callers only test it.
std::expected<std::string, std::string> st_as_text(const StValue& v);
std::expected<bool, std::string> st_as_bool(const StValue& v);
std::expected<uint64_t, std::string> st_as_uint(const StValue& v, uint64_t max = UINT64_MAX);
std::expected<int64_t, std::string> st_as_int(const StValue& v, int64_t min = INT64_MIN,
                                              int64_t max = INT64_MAX);
std::expected<double, std::string> st_as_float(const StValue& v);
// The value inside an optional: null for None, the inner value for Some(x) (or, with
// implicit_some, the value itself).
std::expected<const StValue*, std::string> st_as_optional(const StValue& v, const StExtensions& ext);
// A record of the given declared name: checks the name (when written, or when the extension
// demands one) and that the fields are named.
std::expected<void, std::string> st_check_record(const StValue& v, std::string_view name,
                                                 const StExtensions& ext);
// A map's pairs in reading order; when a key comes twice, the pair read last counts (in the
// place of the first).
std::expected<std::vector<std::pair<const StValue*, const StValue*>>, std::string> st_map_pairs(const StValue& v);
// The member name of an enumeration value without data.
std::expected<std::string_view, std::string> st_as_member(const StValue& v);

}  // namespace vexa::gui
