#include "sim/interp/decl_text.h"

#include <fmt/format.h>

#include "vhdl-sema/db.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

std::string lower_type_name(const sema::Db& db, sema::TypeId t) {
    return sema::ascii_lower(sema::type_display_name(db, t));
}

}  // namespace

std::string decl_signature_text(const sema::Db& db, sema::DeclId d) {
    const sema::Decl& decl = db.decls[d];
    const std::string_view name = db.text(decl.name);
    const auto* sub = decl.get_if<sema::SubprogramData>();
    if (!sub) return std::string(name);
    std::string params;
    for (size_t i = 0; i < sub->params.size(); ++i) {
        if (i) params += ',';
        if (const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>())
            params += lower_type_name(db, o->type);
    }
    std::string ret;
    if (sub->return_type) ret = (params.empty() ? "return " : " return ") + lower_type_name(db, *sub->return_type);
    return fmt::format("{}[{}{}]", name, params, ret);
}

std::string decl_name_text(const sema::Db& db, sema::DeclId d) {
    if (db.version == sema::VhdlVersion::Vhdl1993) return std::string(db.text(db.decls[d].name));
    return decl_signature_text(db, d);
}

}  // namespace vexa::sim
