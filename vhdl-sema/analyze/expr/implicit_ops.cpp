#include "vhdl-sema/analyze/expr/implicit_ops.h"

#include <array>
#include <vector>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

bool is_scalar_kind(TypeKind k) {
    switch (k) {
    case TypeKind::Enumeration:
    case TypeKind::Integer:
    case TypeKind::Floating:
    case TypeKind::Physical:
    case TypeKind::UniversalInteger:
    case TypeKind::UniversalReal:
        return true;
    default:
        return false;
    }
}

// A scalar base type, or a formal generic type of a class other than private.
bool scalar_like(const Db& db, TypeId base) {
    if (is_scalar_kind(db.types[base].kind())) return true;
    GenericTypeClass c = generic_type_class(db, base);
    return c != GenericTypeClass::None && c != GenericTypeClass::Private;
}

bool discrete_like(const Db& db, TypeId base) {
    TypeKind k = db.types[base].kind();
    if (k == TypeKind::Enumeration || k == TypeKind::Integer || k == TypeKind::UniversalInteger)
        return true;
    GenericTypeClass c = generic_type_class(db, base);
    return c == GenericTypeClass::Discrete || c == GenericTypeClass::Integer;
}

// Every leaf element scalar, through array element types and record element types.
bool all_elements_scalar(const Db& db, TypeId t, int depth) {
    if (depth > 64) return false;
    TypeId b = base_type(db, t);
    const TypeDef& def = db.types[b];
    if (auto* arr = def.get_if<ArrayDef>()) return all_elements_scalar(db, arr->element, depth + 1);
    if (auto* rec = def.get_if<RecordDef>()) {
        for (const RecordElement& e : rec->elements)
            if (!all_elements_scalar(db, e.type, depth + 1)) return false;
        return true;
    }
    return scalar_like(db, b);
}

bool same(std::optional<TypeId> slot, TypeId t) {
    return slot && *slot == t;
}

}  // namespace

std::optional<TypeId> standard_type_named(const Db& db, std::string_view name) {
    if (!db.standard_types.standard_region) return std::nullopt;
    auto sym = db.symbols.lookup(name);
    if (!sym) return std::nullopt;
    for (DeclId d : db.regions[*db.standard_types.standard_region].lookup(*sym)) {
        const Decl& decl = db.decls[d];
        if (auto* t = decl.get_if<TypeDeclData>()) return t->type;
        if (auto* s = decl.get_if<SubtypeData>()) return s->type;
    }
    return std::nullopt;
}

namespace {

// The region that holds the parameters of implicit operations: `shared` when given (the
// operations of one type share it and its parameter declarations: they have no bodies, so none
// needs a scope of its own, and a region and parameters per operation were most of the memory
// of a type declaration), else a new one.
DeclId declare_implicit(Analyzer& a, std::string_view designator,
                        std::span<const ImplicitParam> params, std::optional<TypeId> result,
                        PredefOp op, Span span, std::optional<RegionId> shared) {
    Db& db = a.db;
    Symbol name = intern(db, designator);
    RegionId scope = shared ? *shared : new_region(db, RegionKind::Subprogram, a.region);
    SubprogramData sub;
    sub.purity = result ? Purity::Pure : Purity::Procedure;
    sub.return_type = result;
    sub.body = SubprogramImpl::predefined(op);
    sub.scope = scope;
    for (const ImplicitParam& p : params) {
        ObjectData obj;
        obj.cls = p.cls;
        obj.type = p.type;
        obj.default_value = p.default_value;
        obj.interface = InterfaceKind::Parameter;
        obj.mode = p.mode;
        Symbol param = intern(db, p.name);
        // In a shared region, operations whose parameters agree share their declarations
        // (`l` and `r` of a type's binary operators).
        std::optional<DeclId> same;
        if (shared)
            for (DeclId d : db.regions[scope].lookup(param)) {
                const ObjectData& o = db.decls[d].as<ObjectData>();
                if (o.cls == obj.cls && o.type == obj.type && o.default_value == obj.default_value &&
                    o.mode == obj.mode) {
                    same = d;
                    break;
                }
            }
        sub.params.push_back(
            same ? *same : declare(db, scope, Decl{param, std::move(obj), scope, span}, a.file));
    }
    return declare_checked(a, a.region, name, Decl{name, std::move(sub), a.region, span},
                           span.start, span.end);
}

DeclId declare_implicit_unnamed(Analyzer& a, std::string_view designator,
                                std::span<const TypeId> params, TypeId result, PredefOp op,
                                Span span, std::optional<RegionId> shared) {
    SmallVec<ImplicitParam, 3> named;
    for (size_t i = 0; i < params.size(); ++i) {
        std::string_view name = params.size() == 1 ? "anonymous" : (i == 0 ? "l" : "r");
        named.push_back(ImplicitParam{name, std::nullopt, params[i]});
    }
    return declare_implicit(a, designator, {named.data(), named.size()}, result, op, span, shared);
}

void declare_file_operations_in(Analyzer& a, TypeId f, TypeId d, Span span,
                                std::optional<RegionId> shared);

}  // namespace

DeclId declare_implicit_subprogram_named(Analyzer& a, std::string_view designator,
                                         std::span<const ImplicitParam> params,
                                         std::optional<TypeId> result, PredefOp op, Span span) {
    return declare_implicit(a, designator, params, result, op, span, std::nullopt);
}

DeclId declare_implicit_subprogram(Analyzer& a, std::string_view designator,
                                   std::span<const TypeId> params, TypeId result, PredefOp op,
                                   Span span) {
    return declare_implicit_unnamed(a, designator, params, result, op, span, std::nullopt);
}

std::optional<ExprId> enumeration_literal_expr(Db& db, TypeId type, std::string_view literal) {
    auto sym = db.symbols.lookup(literal);
    if (!sym) return std::nullopt;
    const EnumerationDef* e = db.types[base_type(db, type)].get_if<EnumerationDef>();
    if (!e) return std::nullopt;
    for (uint32_t i = 0; i < e->literals.size(); ++i)
        if (e->literals[i] == *sym) return db.exprs.add_literal(lit_enum(i), type, Span{});
    return std::nullopt;
}

void declare_file_operations(Analyzer& a, TypeId f, TypeId d, Span span) {
    declare_file_operations_in(a, f, d, span, std::nullopt);
}

namespace {

void declare_file_operations_in(Analyzer& a, TypeId f, TypeId d, Span span,
                                std::optional<RegionId> shared) {
    Db& db = a.db;
    auto declare_op = [&](Analyzer& an, std::string_view designator,
                          std::span<const ImplicitParam> params,
                          const std::optional<TypeId>& result, PredefOp op, Span at) {
        declare_implicit(an, designator, params, result, op, at, shared);
    };
    const StandardTypes& st = db.standard_types;
    auto open_kind = standard_type_named(db, "file_open_kind");
    auto open_status = standard_type_named(db, "file_open_status");
    if (!st.standard_region || !open_kind || !open_status || !st.string || !st.boolean) return;
    TypeId string = *st.string, boolean = *st.boolean;
    auto read_mode = [&] { return enumeration_literal_expr(db, *open_kind, "read_mode"); };
    const ImplicitParam file{"f", std::nullopt, f, ObjectClass::File, Mode::In};
    auto in = [](std::string_view n, TypeId t, std::optional<ExprId> def = std::nullopt) {
        return ImplicitParam{n, def, t, ObjectClass::Constant, Mode::In};
    };
    auto out = [](std::string_view n, TypeId t) {
        return ImplicitParam{n, std::nullopt, t, ObjectClass::Variable, Mode::Out};
    };
    const PredefOp op = PredefOp::Native;
    using P = std::vector<ImplicitParam>;

    declare_op(a, "file_open",
               P{file, in("external_name", string), in("open_kind", *open_kind, read_mode())},
               std::nullopt, op, span);
    declare_op(a, "file_open",
               P{out("status", *open_status), file, in("external_name", string),
                 in("open_kind", *open_kind, read_mode())},
               std::nullopt, op, span);
    if (a.version >= VhdlVersion::Vhdl2019)
        declare_op(a, "file_open",
                   P{file, in("external_name", string), in("open_kind", *open_kind, read_mode())},
                   *open_status, op, span);
    declare_op(a, "file_close", P{file}, std::nullopt, op, span);
    declare_op(a, "read", P{file, out("value", d)}, std::nullopt, op, span);
    auto natural = standard_type_named(db, "natural");
    if (base_kind(db, d) == TypeKind::Array && natural)
        declare_op(a, "read", P{file, out("value", d), out("length", *natural)}, std::nullopt, op,
                   span);
    declare_op(a, "write", P{file, in("value", d)}, std::nullopt, op, span);
    if (a.version >= VhdlVersion::Vhdl2008) declare_op(a, "flush", P{file}, std::nullopt, op, span);
    declare_op(a, "endfile", P{file}, boolean, op, span);

    auto origin = standard_type_named(db, "file_origin_kind");
    if (a.version < VhdlVersion::Vhdl2019 || !origin || !st.integer) return;
    TypeId integer = *st.integer;
    auto begin = [&] { return enumeration_literal_expr(db, *origin, "file_origin_begin"); };
    declare_op(a, "file_rewind", P{file}, std::nullopt, op, span);
    declare_op(a, "file_seek", P{file, in("offset", integer), in("origin", *origin, begin())},
               std::nullopt, op, span);
    declare_op(a, "file_truncate", P{file, in("size", integer), in("origin", *origin, begin())},
               std::nullopt, op, span);
    declare_op(a, "file_mode", P{file}, *open_kind, op, span);
    declare_op(a, "file_position", P{file, in("origin", *origin, begin())}, integer, op, span);
    declare_op(a, "file_size", P{file}, integer, op, span);
    declare_op(a, "file_canseek", P{file}, boolean, op, span);
    if (auto state = standard_type_named(db, "file_open_state"))
        declare_op(a, "file_state", P{file}, *state, op, span);
}

}  // namespace

void declare_implicit_operators(Analyzer& a, TypeId t, Span span) {
    Db& db = a.db;
    const StandardTypes st = db.standard_types;
    if (!st.boolean || !st.integer) return;
    const TypeId boolean = *st.boolean, integer = *st.integer;
    const TypeId b = base_type(db, t);
    const TypeDef& def = db.types[b];
    const TypeKind kind = def.kind();
    const GenericTypeClass gclass = generic_type_class(db, b);

    // One region holds the parameters of all of the type's operations.
    std::optional<RegionId> shared;
    auto scope = [&] {
        if (!shared) shared = new_region(db, RegionKind::Subprogram, a.region);
        return *shared;
    };
    auto fn = [&](std::string_view designator, std::initializer_list<TypeId> params, TypeId result,
                  PredefOp op) {
        declare_implicit_unnamed(a, designator,
                                 std::span<const TypeId>(params.begin(), params.size()), result, op,
                                 span, scope());
    };
    auto named = [&](std::string_view designator, std::span<const ImplicitParam> params,
                     std::optional<TypeId> result, PredefOp op) {
        declare_implicit(a, designator, params, result, op, span, scope());
    };

    // Array facts.
    const ArrayDef* arr = def.get_if<ArrayDef>();
    bool one_dim = arr && arr->indexes.size() == 1;
    TypeId e = arr ? arr->element : TypeId{};
    TypeId eb = arr ? base_type(db, e) : TypeId{};

    // 1. Equality.
    if (kind != TypeKind::File && kind != TypeKind::Protected && kind != TypeKind::Incomplete) {
        fn("\"=\"", {t, t}, boolean, PredefOp::Eq);
        fn("\"/=\"", {t, t}, boolean, PredefOp::Ne);
    }

    // 2. Ordering.
    bool ordered = scalar_like(db, b) || (one_dim && discrete_like(db, eb)) ||
                   (a.version >= VhdlVersion::Vhdl2019 && one_dim && scalar_like(db, eb));
    if (ordered) {
        fn("\"<\"", {t, t}, boolean, PredefOp::Lt);
        fn("\"<=\"", {t, t}, boolean, PredefOp::Le);
        fn("\">\"", {t, t}, boolean, PredefOp::Gt);
        fn("\">=\"", {t, t}, boolean, PredefOp::Ge);
        fn("minimum", {t, t}, t, PredefOp::Minimum);
        fn("maximum", {t, t}, t, PredefOp::Maximum);
    }

    static constexpr std::array<std::pair<std::string_view, PredefOp>, 6> kLogical{{
        {"\"and\"", PredefOp::And},
        {"\"or\"", PredefOp::Or},
        {"\"nand\"", PredefOp::Nand},
        {"\"nor\"", PredefOp::Nor},
        {"\"xor\"", PredefOp::Xor},
        {"\"xnor\"", PredefOp::Xnor},
    }};
    static constexpr std::array<std::pair<std::string_view, PredefOp>, 6> kMatching{{
        {"\"?=\"", PredefOp::MatchEq},
        {"\"?/=\"", PredefOp::MatchNe},
        {"\"?<\"", PredefOp::MatchLt},
        {"\"?<=\"", PredefOp::MatchLe},
        {"\"?>\"", PredefOp::MatchGt},
        {"\"?>=\"", PredefOp::MatchGe},
    }};

    // 3. Logical.
    bool is_bit = same(st.bit, b);
    if (b == boolean || is_bit) {
        for (auto [d, op] : kLogical) fn(d, {t, t}, t, op);
        fn("\"not\"", {t}, t, PredefOp::Not);
    }

    // 4. Condition and matching.
    if (is_bit) {
        fn("\"??\"", {t}, boolean, PredefOp::Condition);
        for (auto [d, op] : kMatching) fn(d, {t, t}, t, op);
    } else if (same(st.std_ulogic, b)) {
        for (auto [d, op] : kMatching) fn(d, {t, t}, t, op);
    }

    // 5. Arithmetic and composite operations.
    bool integer_class = kind == TypeKind::Integer || kind == TypeKind::UniversalInteger ||
                         gclass == GenericTypeClass::Integer;
    bool floating_class = kind == TypeKind::Floating || kind == TypeKind::UniversalReal ||
                          gclass == GenericTypeClass::Floating;
    bool physical_class = kind == TypeKind::Physical || gclass == GenericTypeClass::Physical;
    auto unary = [&] {
        fn("\"+\"", {t}, t, PredefOp::Pos);
        fn("\"-\"", {t}, t, PredefOp::Neg);
        fn("\"abs\"", {t}, t, PredefOp::Abs);
    };
    if (integer_class) {
        fn("\"+\"", {t, t}, t, PredefOp::Add);
        fn("\"-\"", {t, t}, t, PredefOp::Sub);
        fn("\"*\"", {t, t}, t, PredefOp::Mul);
        fn("\"/\"", {t, t}, t, PredefOp::Div);
        fn("\"mod\"", {t, t}, t, PredefOp::Mod);
        fn("\"rem\"", {t, t}, t, PredefOp::Rem);
        unary();
        fn("\"**\"", {t, integer}, t, PredefOp::Pow);
    } else if (floating_class) {
        fn("\"+\"", {t, t}, t, PredefOp::Add);
        fn("\"-\"", {t, t}, t, PredefOp::Sub);
        fn("\"*\"", {t, t}, t, PredefOp::Mul);
        fn("\"/\"", {t, t}, t, PredefOp::Div);
        unary();
        fn("\"**\"", {t, integer}, t, PredefOp::Pow);
        if (kind == TypeKind::UniversalReal) {
            TypeId ui = st.universal_integer;
            fn("\"*\"", {t, ui}, t, PredefOp::Mul);
            fn("\"*\"", {ui, t}, t, PredefOp::Mul);
            fn("\"/\"", {t, ui}, t, PredefOp::Div);
        }
    } else if (physical_class) {
        fn("\"+\"", {t, t}, t, PredefOp::Add);
        fn("\"-\"", {t, t}, t, PredefOp::Sub);
        fn("\"mod\"", {t, t}, t, PredefOp::Mod);
        fn("\"rem\"", {t, t}, t, PredefOp::Rem);
        unary();
        SmallVec<TypeId, 2> scales{integer};
        if (st.real) scales.push_back(*st.real);
        for (TypeId x : scales) {
            fn("\"*\"", {t, x}, t, PredefOp::Mul);
            fn("\"*\"", {x, t}, t, PredefOp::Mul);
            fn("\"/\"", {t, x}, t, PredefOp::Div);
        }
        fn("\"/\"", {t, t}, st.universal_integer, PredefOp::Div);
    } else if (one_dim) {
        if (scalar_like(db, eb)) {
            fn("minimum", {t}, e, PredefOp::Minimum);
            fn("maximum", {t}, e, PredefOp::Maximum);
        }
        fn("\"&\"", {t, t}, t, PredefOp::Concat);
        fn("\"&\"", {t, e}, t, PredefOp::Concat);
        fn("\"&\"", {e, t}, t, PredefOp::Concat);
        fn("\"&\"", {e, e}, t, PredefOp::Concat);
        bool bit_elements = same(st.bit, eb);
        if (eb == boolean || bit_elements) {
            for (auto [d, op] : kLogical) {
                fn(d, {t, t}, t, op);
                fn(d, {t, e}, t, op);
                fn(d, {e, t}, t, op);
                fn(d, {t}, e, op);
            }
            fn("\"not\"", {t}, t, PredefOp::Not);
            static constexpr std::array<std::pair<std::string_view, PredefOp>, 6> kShifts{{
                {"\"sll\"", PredefOp::Sll},
                {"\"srl\"", PredefOp::Srl},
                {"\"sla\"", PredefOp::Sla},
                {"\"sra\"", PredefOp::Sra},
                {"\"rol\"", PredefOp::Rol},
                {"\"ror\"", PredefOp::Ror},
            }};
            for (auto [d, op] : kShifts) fn(d, {t, integer}, t, op);
        }
        if (bit_elements || same(st.std_ulogic, eb)) {
            fn("\"?=\"", {t, t}, e, PredefOp::MatchEq);
            fn("\"?/=\"", {t, t}, e, PredefOp::MatchNe);
        }
    }

    // 6. to_string.
    if (st.string) {
        TypeId string = *st.string;
        bool universal = kind == TypeKind::UniversalInteger || kind == TypeKind::UniversalReal;
        bool char_array = is_character_array(db, t);
        if ((scalar_like(db, b) && !universal) || (char_array && b != string)) {
            fn("to_string", {t}, string, PredefOp::ToString);
            using P = std::vector<ImplicitParam>;
            if (same(st.real, b)) {
                if (auto natural = standard_type_named(db, "natural"))
                    named("to_string",
                          P{{"value", std::nullopt, t}, {"digits", std::nullopt, *natural}}, string,
                          PredefOp::ToString);
                named("to_string", P{{"value", std::nullopt, t}, {"format", std::nullopt, string}},
                      string, PredefOp::ToString);
            } else if (same(st.time, b)) {
                named("to_string", P{{"value", std::nullopt, t}, {"unit", std::nullopt, t}}, string,
                      PredefOp::ToString);
            }
        }
        if (a.version >= VhdlVersion::Vhdl2019 && !char_array &&
            (kind == TypeKind::Array || kind == TypeKind::Record) && all_elements_scalar(db, t, 0))
            fn("to_string", {t}, string, PredefOp::ToString);
    }

    // 7. Release and files.
    if (kind == TypeKind::Access) {
        ImplicitParam p{"p", std::nullopt, t, ObjectClass::Variable, Mode::Inout};
        named("deallocate", {&p, 1}, std::nullopt, PredefOp::Native);
    } else if (kind == TypeKind::File) {
        declare_file_operations_in(a, t, def.as<FileDef>().designated, span, scope());
    }
}

void register_new_type(Analyzer& a, TypeId type, Span span) {
    Db& db = a.db;
    StandardTypes& st = db.standard_types;
    bool in_standard = st.standard_region && *st.standard_region == a.region;
    if (in_standard) {
        std::string_view name = db.text(db.types[type].name);
        std::optional<TypeId>* slot = nullptr;
        if (name == "boolean") slot = &st.boolean;
        else if (name == "bit") slot = &st.bit;
        else if (name == "character") slot = &st.character;
        else if (name == "integer") slot = &st.integer;
        else if (name == "real") slot = &st.real;
        else if (name == "time") slot = &st.time;
        else if (name == "string") slot = &st.string;
        else if (name == "severity_level") slot = &st.severity_level;
        else if (name == "bit_vector") slot = &st.bit_vector;
        if (slot) *slot = type;
        if (!st.string) {
            a.deferred_types.emplace_back(type, span);
            return;
        }
    }
    declare_implicit_operators(a, type, span);
}

}  // namespace vexa::sema
