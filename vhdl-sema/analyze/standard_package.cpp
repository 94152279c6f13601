#include "vhdl-sema/analyze/standard_package.h"

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/expr/implicit_ops.h"

namespace vexa::sema {

bool is_standard_package(const Db& db, LibraryId library, Symbol name) {
    return db.text(name) == "standard" && db.text(db.libraries[library].name) == "std";
}

void finish_standard_package(Analyzer& a) {
    Db& db = a.db;
    StandardTypes& st = db.standard_types;
    st.standard_region = a.region;

    std::vector<std::pair<TypeId, Span>> deferred = std::move(a.deferred_types);
    a.deferred_types.clear();
    declare_implicit_operators(a, st.universal_integer, Span{});
    declare_implicit_operators(a, st.universal_real, Span{});
    for (auto [type, span] : deferred) declare_implicit_operators(a, type, span);

    if (st.boolean && st.bit && st.string) {
        // Edge functions of BIT and BOOLEAN signals.
        for (auto [name, type] : {std::pair{"rising_edge", *st.bit}, std::pair{"falling_edge", *st.bit},
                                  std::pair{"rising_edge", *st.boolean},
                                  std::pair{"falling_edge", *st.boolean}}) {
            RegionId scope = new_region(db, RegionKind::Subprogram, a.region);
            ObjectData param;
            param.cls = ObjectClass::Signal;
            param.type = type;
            param.interface = InterfaceKind::Parameter;
            param.mode = Mode::In;
            DeclId s =
                declare(db, scope, Decl{intern(db, "s"), std::move(param), scope, {}}, a.file);
            SubprogramData sub;
            sub.params.push_back(s);
            sub.return_type = *st.boolean;
            sub.body = SubprogramImpl::predefined(PredefOp::Native);
            sub.scope = scope;
            Symbol sym = intern(db, name);
            declare_checked(a, a.region, sym, Decl{sym, std::move(sub), a.region, {}}, 0, 0);
        }
        // String conversions of BIT_VECTOR.
        if (auto bv = standard_type_named(db, "bit_vector")) {
            TypeId param[1] = {*bv};
            for (const char* name : {"to_bstring", "to_binary_string", "to_ostring",
                                     "to_octal_string", "to_hstring", "to_hex_string"})
                declare_implicit_subprogram(a, name, param, *st.string, PredefOp::Native, Span{});
        }
    }

    auto slot = [&](const char* name) { return standard_type_named(db, name); };
    st.boolean = slot("boolean");
    st.bit = slot("bit");
    st.character = slot("character");
    st.integer = slot("integer");
    st.real = slot("real");
    st.time = slot("time");
    st.string = slot("string");
    st.severity_level = slot("severity_level");
    st.natural = slot("natural");
    st.bit_vector = slot("bit_vector");
}

}  // namespace vexa::sema
