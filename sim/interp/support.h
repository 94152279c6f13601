#pragma once
// Small routines several interpreter modules share: element access through an alias with its
// own index range, the message for a subprogram without a body, the source site of a call, the
// range choices of an aggregate and the file handles held in a value.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/interp/eval.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct Choice;
}  // namespace vexa::sema
namespace vexa::syntax {
struct SourceLines;
}

namespace vexa::sim {

// Element `index` of `a` seen through an alias whose own index range is `range` (none: the
// alias takes the object's range): an error naming the index, that range, the alias and its
// subtype, or "the alias is longer than its object".
EvalResult alias_element(const std::optional<RangeValue>& range, int64_t index, const Array& a,
                          std::string_view alias, std::string_view subtype);

// "{kind} `{name}` has no body (is its package body analyzed?)", or the foreign-code message
// when the subprogram carries the attribute 'FOREIGN. `kind`: "procedure" or "subprogram".
std::string no_body_message(const sema::Db& db, sema::DeclId subprogram, std::string_view kind);

// Where a call stands in the source, for the file functions of std.env.
struct SourceSite {
    std::string file_name;  // the last path component
    std::string file_path;  // the folder, without the trailing slash
    uint64_t line = 1;
};
SourceSite call_site_text(const syntax::SourceLines& sources, std::optional<sema::FileId> file,
                          uint32_t offset);

// The range choices of an aggregate evaluated in `frame`, in choice order (choices without a
// range are skipped).
std::expected<std::vector<RangeValue>, std::string> eval_aggregate_choices(
    ExecCtx& ctx, std::optional<std::span<const sema::Choice>> choices, Frame& frame);

// Appends the integers of `v` (an Int, the elements of an Array in index order, the fields of a
// Record in order; nothing for other kinds) to `out`.
void collect_int_values(const Value& v, std::vector<int64_t>& out);

}  // namespace vexa::sim
