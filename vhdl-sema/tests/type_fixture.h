/*
 * Sets up a ready database whose single package holds the basic types and their operators, then
 * offers short helpers to add more. Type helpers store a definition and declare its name in the
 * package, declaration helpers return ids, and expression helpers put nodes into the database's
 * expression store. Ids from one group feed the next: types go into declarations, and declarations
 * into names and calls. The helpers do no checking, so a test can also build ill-typed
 * expressions.
 */
#pragma once
// A small database with a few predefined-like types and builders for declarations and
// analysed expressions, for the tests of the type, static-evaluation and expression queries.

#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/db.h"

namespace vexa::sema::testing {

// The constructor fills the members below, so each fixture object is an independent database, and
// ids from one must not be used with another.
struct TypeFixture {
    // Must stay ahead of `pkg`: members are initialised in declaration order, and creating the
    // region needs the finished database.
    Db db = new_db();
    RegionId pkg = new_region(db, RegionKind::Package, kRootRegion);
    Span sp{0, 0};

    TypeId integer, real, boolean, character, time;
    // Operators that share a name are told apart only by these ids. `sub_int` and `neg_int`, for
    // example, are both declared as `"-"`.
    DeclId add_int, sub_int, mul_int, div_int, mod_int, rem_int, pow_int, neg_int, abs_int, pos_int,
        eq_int, lt_int, ge_int, ne_int;
    DeclId add_real, mul_real, div_real, pow_real, neg_real, eq_real;
    DeclId and_bool;

    TypeFixture() {
        // Types come first because the operator declarations further down take their ids by value.
        integer = int_type("integer", -2147483648LL, 2147483647LL);
        real = float_type("real", -1.7976931348623157e308, 1.7976931348623157e308);
        boolean = enum_type("boolean", {"false", "true"});
        std::vector<std::string> chars;
        // Position equals character code, so 'A' is literal 65. Codes from 128 up are single raw
        // bytes between the quotes, not UTF-8.
        for (int c = 0; c < 256; ++c) chars.push_back(std::string("'") + char(c) + "'");
        character = enum_type("character", chars);
        // Goes straight to `add_type`, so unlike the other four this type has no declaration in
        // the package and cannot be looked up there by name.
        time = add_type(db, TypeDef{PhysicalDef{INT64_MIN, INT64_MAX, {{intern(db, "fs"), 1}}},
                                    intern(db, "time")});
        // These entries name the types that count as the predefined ones. They are set by hand
        // because the types were made here like any others.
        db.standard_types.boolean = boolean;
        db.standard_types.integer = integer;
        db.standard_types.real = real;
        db.standard_types.character = character;

        // Operator names carry their double quotes as part of the text, and a lookup must include
        // them.
        add_int = op("\"+\"", PredefOp::Add, {integer, integer}, integer);
        sub_int = op("\"-\"", PredefOp::Sub, {integer, integer}, integer);
        mul_int = op("\"*\"", PredefOp::Mul, {integer, integer}, integer);
        div_int = op("\"/\"", PredefOp::Div, {integer, integer}, integer);
        mod_int = op("\"mod\"", PredefOp::Mod, {integer, integer}, integer);
        rem_int = op("\"rem\"", PredefOp::Rem, {integer, integer}, integer);
        pow_int = op("\"**\"", PredefOp::Pow, {integer, integer}, integer);
        neg_int = op("\"-\"", PredefOp::Neg, {integer}, integer);
        pos_int = op("\"+\"", PredefOp::Pos, {integer}, integer);
        abs_int = op("\"abs\"", PredefOp::Abs, {integer}, integer);
        eq_int = op("\"=\"", PredefOp::Eq, {integer, integer}, boolean);
        ne_int = op("\"/=\"", PredefOp::Ne, {integer, integer}, boolean);
        lt_int = op("\"<\"", PredefOp::Lt, {integer, integer}, boolean);
        ge_int = op("\">=\"", PredefOp::Ge, {integer, integer}, boolean);
        add_real = op("\"+\"", PredefOp::Add, {real, real}, real);
        mul_real = op("\"*\"", PredefOp::Mul, {real, real}, real);
        div_real = op("\"/\"", PredefOp::Div, {real, real}, real);
        // The exponent is an integer even for a real base, so the two operands differ in type.
        pow_real = op("\"**\"", PredefOp::Pow, {real, integer}, real);
        neg_real = op("\"-\"", PredefOp::Neg, {real}, real);
        eq_real = op("\"=\"", PredefOp::Eq, {real, real}, boolean);
        and_bool = op("\"and\"", PredefOp::And, {boolean, boolean}, boolean);
    }

    // Types ---------------------------------------------------------------------------------

    TypeId named(TypeDef def, std::string_view name) {
        // Overwrites whatever name the definition had, which is why the helpers below leave that
        // field empty.
        def.name = intern(db, name);
        TypeId t = add_type(db, std::move(def));
        // An empty name makes an anonymous type: it exists and has an id but gets no declaration
        // in the package.
        if (!name.empty())
            declare(db, pkg, Decl{intern(db, name), TypeDeclData{t}, pkg, sp}, FileId());
        return t;
    }
    TypeId int_type(std::string_view name, int64_t lo, int64_t hi) {
        return named(TypeDef{IntegerDef{lo, hi}, {}}, name);
    }
    TypeId float_type(std::string_view name, double lo, double hi) {
        return named(TypeDef{FloatingDef{lo, hi}, {}}, name);
    }
    TypeId enum_type(std::string_view name, const std::vector<std::string>& literals) {
        EnumerationDef e;
        for (const std::string& l : literals) e.literals.push_back(intern(db, l));
        // The type must exist before its literals, as each literal declaration stores the type's
        // id along with its position in the list.
        TypeId t = named(TypeDef{e, {}}, name);
        for (uint32_t i = 0; i < literals.size(); ++i)
            declare(db, pkg, Decl{intern(db, literals[i]), EnumerationLiteralData{t, i}, pkg, sp},
                    FileId());
        return t;
    }
    TypeId array_type(std::string_view name, std::vector<TypeId> indexes, TypeId element) {
        ArrayDef a;
        // One entry per dimension, so two index types make a two-dimensional array.
        for (TypeId i : indexes) a.indexes.push_back(i);
        a.element = element;
        return named(TypeDef{a, {}}, name);
    }
    TypeId record_type(std::string_view name,
                       std::vector<std::pair<std::string, TypeId>> elements) {
        RecordDef r;
        for (auto& [n, t] : elements) r.elements.push_back({intern(db, n), t});
        return named(TypeDef{r, {}}, name);
    }
    TypeId access_type(std::string_view name, TypeId designated) {
        return named(TypeDef{AccessDef{designated}, {}}, name);
    }
    TypeId file_type(std::string_view name, TypeId designated) {
        return named(TypeDef{FileDef{designated}, {}}, name);
    }
    TypeId protected_type(std::string_view name) {
        // A protected type has a region of its own for its declarations, nested in the package.
        RegionId r = new_region(db, RegionKind::Protected, pkg);
        return named(TypeDef{ProtectedDef{r, std::nullopt}, {}}, name);
    }
    TypeId incomplete_type(std::string_view name) {
        return named(TypeDef{IncompleteDef{}, {}}, name);
    }
    TypeId generic_type(std::string_view name, GenericTypeClass cls) {
        TypeId t = named(TypeDef{GenericDef{}, {}}, name);
        // Only a real class is recorded, so a type without an entry in the map is one of class
        // None.
        if (cls != GenericTypeClass::None) db.generic_type_classes[t] = cls;
        return t;
    }
    TypeId subtype(std::string_view name, TypeId parent, Constraint c = Constraint::none()) {
        return named(TypeDef{SubtypeDef{parent, std::move(c), std::nullopt}, {}}, name);
    }
    // A subtype with the explicit range `lo to hi` (or `lo downto hi`).
    TypeId range_subtype(std::string_view name, TypeId parent, int64_t left, int64_t right,
                         bool downto = false) {
        // The bounds are given as left and right, so 7 downto 0 is passed as 7, 0, true. Both
        // literals have type integer whatever the parent is; only the range itself takes the
        // parent type.
        RangeId r = explicit_range(lit(left), lit(right), downto, parent);
        return subtype(name, parent, Constraint::of_range(r));
    }
    RangeId explicit_range(ExprId left, ExprId right, bool downto, TypeId ty) {
        return db.exprs.add_explicit_range(left, downto, right, ty);
    }

    // Declarations ---------------------------------------------------------------------------

    DeclId op(std::string_view name, PredefOp code, std::vector<TypeId> params, TypeId result) {
        SubprogramData s;
        s.purity = Purity::Pure;
        // The first operand is named `l` and the second `r`, so a unary operator has just `l`.
        // Passing no region means the parameters are declared in the package as well.
        for (size_t i = 0; i < params.size(); ++i)
            s.params.push_back(object(i == 0 ? "l" : "r", ObjectClass::Constant, params[i],
                                      std::nullopt, InterfaceKind::Parameter));
        s.return_type = result;
        // The operation code makes this a predefined operator rather than a user function, whose
        // body is left at its default.
        s.body = SubprogramImpl::predefined(code);
        return declare(db, pkg, Decl{intern(db, name), s, pkg, sp}, FileId());
    }
    DeclId user_function(std::string_view name, std::vector<TypeId> params,
                         std::optional<TypeId> result, RegionId region) {
        SubprogramData s;
        // Having no result type is what makes the subprogram a procedure.
        s.purity = result ? Purity::Pure : Purity::Procedure;
        // All parameters are named `p` and are declared in the package, even when the subprogram
        // goes into another region.
        for (TypeId p : params)
            s.params.push_back(
                object("p", ObjectClass::Constant, p, std::nullopt, InterfaceKind::Parameter));
        s.return_type = result;
        return declare(db, region, Decl{intern(db, name), s, region, sp}, FileId());
    }
    DeclId object(std::string_view name, ObjectClass cls, TypeId type,
                  std::optional<ExprId> value = std::nullopt,
                  InterfaceKind iface = InterfaceKind::None, RegionId region = RegionId::none()) {
        // The default argument cannot name the member `pkg`, so an invalid region id stands for
        // it.
        if (!region.valid()) region = pkg;
        ObjectData o;
        o.cls = cls;
        o.type = type;
        o.default_value = value;
        o.interface = iface;
        return declare(db, region, Decl{intern(db, name), o, region, sp}, FileId());
    }
    // Passing no value gives a constant whose value is unknown, as for a deferred constant.
    DeclId constant(std::string_view name, TypeId type, std::optional<ExprId> value) {
        return object(name, ObjectClass::Constant, type, value);
    }
    DeclId enum_literal(TypeId type, std::string_view text) {
        // Several enumerations may declare the same text in the package, so the type decides
        // between them. Character literals need their quotes in `text`, and without a match the
        // result is the invalid id.
        for (DeclId d : db.regions[pkg].lookup(intern(db, text)))
            if (auto* l = db.decls[d].get_if<EnumerationLiteralData>(); l && l->type == type)
                return d;
        return DeclId::none();
    }

    // Expressions ----------------------------------------------------------------------------

    ExprId lit(int64_t v) { return db.exprs.add_literal(lit_integer(v), integer, sp); }
    ExprId lit_r(double v) { return db.exprs.add_literal(lit_real(v), real, sp); }
    ExprId lit_phys(int64_t v) { return db.exprs.add_literal(lit_physical(v), time, sp); }
    // The position counts from 0 and is not checked against the type: for boolean, 0 is false and
    // 1 is true.
    ExprId lit_e(uint32_t pos, TypeId ty) { return db.exprs.add_literal(lit_enum(pos), ty, sp); }
    ExprId name(DeclId d) {
        // Only objects carry their own type here; a name of any other declaration, such as an
        // enumeration literal, is typed integer.
        TypeId ty = integer;
        if (auto* o = db.decls[d].get_if<ObjectData>()) ty = o->type;
        return db.exprs.add_name(d, ty, sp);
    }
    ExprId call(DeclId f, std::vector<ExprId> args) {
        auto* s = db.decls[f].get_if<SubprogramData>();
        // A procedure, or a declaration that is no subprogram, gives the call type integer. The
        // arguments are not compared with the parameters.
        TypeId ty = s && s->return_type ? *s->return_type : integer;
        return db.exprs.add_call(f, args, std::nullopt, ty, sp);
    }
    // The helper takes the target type first, whereas the store takes the operand first.
    ExprId convert(TypeId to, ExprId e) { return db.exprs.add_convert(e, to, sp); }
    ExprId qualified(TypeId to, ExprId e) { return db.exprs.add_qualified(e, to, sp); }
    ExprId type_attr(TypeId prefix, AttrKind a, std::optional<ExprId> arg = std::nullopt) {
        // The node is typed integer for each prefix and attribute, even for the left bound of an
        // enumeration.
        return db.exprs.add_attr(AttrPrefix::of_type(prefix), a, arg, integer, sp);
    }
};

}  // namespace vexa::sema::testing
