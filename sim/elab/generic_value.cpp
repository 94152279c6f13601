#include "sim/elab/generic_value.h"

#include <fmt/format.h>

#include "sim/elab/scratch.h"
#include "sim/image.h"
#include "sim/interp/protected.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

IndexStartFn elab_index_start(Interp& interp, const Rc<DeclScope>& scope) {
    return [&interp, scope](sema::TypeId t) {
        return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame&) {
            return array_index_start(ctx, t);
        });
    };
}

std::optional<Value> parse_generic_value_inner(const sema::Db& db, sema::TypeId ty,
                                               std::string_view text, const IndexStartFn&) {
    EvalResult v = parse_scalar_value(db, ty, text);
    if (!v) return std::nullopt;
    return std::move(*v);
}

std::expected<Value, std::string> parse_generic_value(const sema::Db& db, sema::TypeId ty,
                                                      std::string_view text,
                                                      const IndexStartFn& index_start) {
    if (std::optional<Value> v = parse_generic_value_inner(db, ty, text, index_start)) return std::move(*v);
    return std::unexpected(fmt::format("`{}` is not a value of type {}", text, sema::type_display_name(db, ty)));
}

AbstractLiteral parse_abstract_literal_text(std::string_view) {
    return {};
}

std::optional<std::vector<std::string_view>> split_aggregate_text(std::string_view) {
    return std::nullopt;
}

}  // namespace vexa::sim
