// What the run-time type code takes from the analysed design itself: whether a subtype is
// static (asked once per subtype, the answer kept in the range and default caches), the names
// and images of error messages, and the index ranges of a constraint held by an analysed record.

#include <fmt/format.h>

#include "sim/image.h"
#include "sim/interp/decl_text.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/types.h"
#include "sim/statics.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

bool static_subtype(ExecCtx& ctx, TypeId t) {
    return type_is_static(ctx.interp.statics, db_of(ctx), t);
}

std::string subtype_display_name(const ExecCtx& ctx, TypeId t) {
    return sema::type_display_name(db_of(ctx), t);
}

std::string declared_name(const ExecCtx& ctx, DeclId d) {
    return decl_name_text(db_of(ctx), d);
}

std::string out_of_range_message(const ExecCtx& ctx, TypeId t, int64_t v, int64_t low,
                                 int64_t high) {
    const sema::Db& db = db_of(ctx);
    std::string image = value_image(db, t, Value::of_int(v));
    if (image.empty() || image == "?") image = fmt::format("at position {}", v);
    if (type_row(ctx, t).kind == RunKind::Enumeration) {
        std::string l = value_image(db, t, Value::of_int(low));
        std::string h = value_image(db, t, Value::of_int(high));
        if (!l.empty() && l != "?" && !h.empty() && h != "?")
            return fmt::format("value {} is out of the range of subtype {} ({} to {})", image,
                               subtype_display_name(ctx, t), l, h);
    }
    return fmt::format("value {} is out of the range of subtype {} ({} to {})", image,
                       subtype_display_name(ctx, t), low, high);
}

std::string scalar_value_text(const ExecCtx& ctx, TypeId t, int64_t v) {
    return value_image(db_of(ctx), t, Value::of_int(v));
}

bool has_return_identifier(const ExecCtx& ctx, DeclId f) {
    for (const auto& [subtype, func] : db_of(ctx).return_subtypes) {
        (void)subtype;
        if (func == f) return true;
    }
    return false;
}

bool is_scalar_type(const sema::Db& db, TypeId t) {
    switch (db.types[sema::base_type(db, t)].kind()) {
        case sema::TypeKind::Enumeration:
        case sema::TypeKind::Integer:
        case sema::TypeKind::Floating:
        case sema::TypeKind::Physical:
        case sema::TypeKind::UniversalInteger:
        case sema::TypeKind::UniversalReal:
            return true;
        default:
            return false;
    }
}

}  // namespace vexa::sim
