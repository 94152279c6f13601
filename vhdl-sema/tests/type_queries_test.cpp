/*
 * Checks the type query functions against a semantic database that the fixture tests build by
 * hand: types, declarations, regions and generic classes go in through helpers, and the queries
 * read them back by id. Most tests are tables of cases, walked in a loop that prints the case's
 * label on a mismatch. Some of the functions also write to the database (a constrained record
 * element makes a new type, name references replace a file's list), so there the order of calls
 * matters. The last tests need no database: they parse small VHDL texts and read tokens or dotted
 * paths from the tree.
 */
#include "vhdl-sema/type_queries.h"

#include <gtest/gtest.h>

#include "vhdl-sema/tests/type_fixture.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-syntax/design_file.h"

namespace vexa::sema {
namespace {

using testing::TypeFixture;
using G = GenericTypeClass;

// Adds anonymous types to the named ones that TypeFixture builds. Several queries treat the two
// differently: a display name skips anonymous subtypes, and the generic-matching queries count an
// anonymous generic but not a named one.
class TypeQueries : public TypeFixture, public ::testing::Test {
protected:
    // An anonymous type or subtype (empty name, not declared).
    TypeId anon(TypeDef def) {
        // Replaces whatever name def carries, so the TypeDef literals in the tests can leave
        // theirs empty.
        def.name = empty_symbol(db);
        return add_type(db, std::move(def));
    }
    TypeId anon_generic(G cls) {
        TypeId t = anon(TypeDef{GenericDef{}, {}});
        // The class lives in a side table keyed by type id, not in GenericDef, and a generic
        // without a class gets no entry here. generic_type_class reads a missing entry as G::None.
        if (cls != G::None) db.generic_type_classes[t] = cls;
        return t;
    }
    // The number of index types is the number of dimensions, so a one-element list makes a vector.
    // Arrays of arrays come from passing an anonymous array as the element.
    TypeId anon_array(std::vector<TypeId> indexes, TypeId element) {
        ArrayDef a;
        for (TypeId i : indexes) a.indexes.push_back(i);
        a.element = element;
        return anon(TypeDef{a, {}});
    }
};

TEST_F(TypeQueries, BaseTypeFollowsSubtypes) {
    // s2 is an anonymous subtype of s1, itself a subtype of INTEGER, so the base is two steps
    // away. A type that is no subtype is its own base.
    TypeId s1 = subtype("s1", integer);
    TypeId s2 = anon(TypeDef{SubtypeDef{s1, Constraint::none(), std::nullopt}, {}});
    EXPECT_EQ(base_type(db, s2), integer);
    EXPECT_EQ(base_type(db, integer), integer);
    EXPECT_EQ(base_kind(db, s2), TypeKind::Integer);
    EXPECT_TRUE(is_integer_class_type(db, s2));
    EXPECT_TRUE(is_integer_class_type(db, kUniversalInteger));
    EXPECT_TRUE(is_integer_class_type(db, generic_type("gi", G::Integer)));
    // A `(<>)` formal may stand for an enumeration, so it is not of the integer class, whereas a
    // `range <>` formal is.
    EXPECT_FALSE(is_integer_class_type(db, generic_type("gd", G::Discrete)));
    EXPECT_TRUE(is_floating_class_type(db, real));
    EXPECT_TRUE(is_floating_class_type(db, generic_type("gf", G::Floating)));
    EXPECT_FALSE(is_floating_class_type(db, integer));
}

TEST_F(TypeQueries, DisplayNames) {
    TypeId natural = subtype("natural", integer);
    TypeId anon_of_named = anon(TypeDef{SubtypeDef{natural, Constraint::none(), std::nullopt}, {}});
    // Two anonymous levels lie between this type and the name, so looking one step up is not
    // enough. The nearest named ancestor counts, not the base: the answer is NATURAL and not
    // INTEGER.
    TypeId anon_of_anon =
        anon(TypeDef{SubtypeDef{anon_of_named, Constraint::none(), std::nullopt}, {}});
    // The backslashes belong to the spelling of an extended identifier. The display name
    // upper-cases the letters between them as well.
    TypeId extended = named(TypeDef{IntegerDef{0, 1}, {}}, "\\My_Type\\");
    struct Case {
        TypeId type;
        std::string want;
    };
    // The anonymous array has no parent to borrow a name from, so its display name is empty.
    const Case cases[] = {
        {integer, "INTEGER"},
        {natural, "NATURAL"},
        {anon_of_named, "NATURAL"},
        {anon_of_anon, "NATURAL"},
        {anon_array({integer}, boolean), ""},
        {kUniversalInteger, "UNIVERSAL_INTEGER"},
        {extended, "\\MY_TYPE\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(type_display_name(db, c.type), c.want) << c.want;
}

TEST_F(TypeQueries, GenericTypeClassAcceptance) {
    TypeId rec = record_type("rec", {{"a", integer}});
    TypeId file = file_type("ft", integer);
    TypeId prot = protected_type("pt");
    TypeId incomplete = incomplete_type("inc");
    TypeId phys = time;
    TypeId arr = array_type("arr", {integer}, boolean);
    TypeId natural = subtype("natural", integer);
    // The f_ types serve as formals and the a_ types as actuals. They are distinct types of the
    // same classes, so a row such as `(<>)` against `(<>)` passes by comparing classes and not
    // because both sides are one type.
    TypeId f_private = generic_type("fp", G::Private), f_scalar = generic_type("fs", G::Scalar),
           f_discrete = generic_type("fd", G::Discrete), f_integer = generic_type("fi", G::Integer),
           f_physical = generic_type("fh", G::Physical),
           f_floating = generic_type("ff", G::Floating), f_none = generic_type("fn", G::None);
    TypeId a_private = generic_type("ap", G::Private), a_scalar = generic_type("as", G::Scalar),
           a_discrete = generic_type("ad", G::Discrete), a_integer = generic_type("ai", G::Integer),
           a_physical = generic_type("ah", G::Physical),
           a_floating = generic_type("af", G::Floating), a_none = generic_type("an", G::None);
    struct Case {
        const char* what;
        TypeId formal, actual;
        bool want;
    };
    // An actual that is itself a formal is judged by its class, since its final type is not known.
    // A `(<>)` formal thus takes a `range <>` actual, as integer types are discrete, but not the
    // reverse, because the `(<>)` actual might become an enumeration. Likewise `<>` refuses a
    // private actual, which could be an array. Ordinary actuals are judged by their base type, so
    // NATURAL passes where INTEGER does.
    const Case cases[] = {
        {"range <> takes INTEGER", f_integer, integer, true},
        {"range <> takes a subtype of INTEGER", f_integer, natural, true},
        {"range <> takes universal_integer", f_integer, kUniversalInteger, true},
        {"range <> rejects an enumeration", f_integer, boolean, false},
        {"range <> rejects REAL", f_integer, real, false},
        {"range <> takes a range <> formal", f_integer, a_integer, true},
        {"range <> rejects a (<>) formal", f_integer, a_discrete, false},
        {"(<>) takes an enumeration", f_discrete, boolean, true},
        {"(<>) takes INTEGER", f_discrete, integer, true},
        {"(<>) rejects REAL", f_discrete, real, false},
        {"(<>) takes a range <> formal", f_discrete, a_integer, true},
        {"(<>) takes a (<>) formal", f_discrete, a_discrete, true},
        {"(<>) rejects a <> formal", f_discrete, a_scalar, false},
        {"<> takes REAL", f_scalar, real, true},
        {"<> takes TIME", f_scalar, phys, true},
        {"<> takes universal_real", f_scalar, kUniversalReal, true},
        {"<> rejects an array", f_scalar, arr, false},
        {"<> takes a units <> formal", f_scalar, a_physical, true},
        {"<> takes a floating formal", f_scalar, a_floating, true},
        {"<> rejects a private formal", f_scalar, a_private, false},
        {"<> rejects a formal without class", f_scalar, a_none, false},
        {"units <> takes TIME", f_physical, phys, true},
        {"units <> rejects INTEGER", f_physical, integer, false},
        {"units <> rejects a units <> formal", f_physical, a_physical, false},
        {"units <> rejects a private formal", f_physical, a_private, false},
        {"range <> . <> takes REAL", f_floating, real, true},
        {"range <> . <> takes universal_real", f_floating, kUniversalReal, true},
        {"range <> . <> rejects INTEGER", f_floating, integer, false},
        {"range <> . <> takes its own class", f_floating, a_floating, true},
        {"range <> . <> rejects range <>", f_floating, a_integer, false},
        {"private takes a record", f_private, rec, true},
        {"private takes an array", f_private, arr, true},
        {"private takes another formal", f_private, a_scalar, true},
        {"private rejects a file type", f_private, file, false},
        {"private rejects a protected type", f_private, prot, false},
        {"private rejects an incomplete type", f_private, incomplete, false},
        {"no class behaves as private", f_none, rec, true},
        {"no class rejects a file type", f_none, file, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generic_type_accepts(db, c.formal, c.actual), c.want) << c.what;
    // sub_fi takes the class of its parent f_integer, while a type that is no formal reports None.
    EXPECT_EQ(generic_type_class(db, subtype("sub_fi", f_integer)), G::Integer);
    EXPECT_EQ(generic_type_class(db, integer), G::None);
}

TEST_F(TypeQueries, GenericClassIsNoneWithoutFormalTypes) {
    // Confirms the premise of the next line: no formal type has been registered, so the lookup
    // runs on an empty table.
    EXPECT_TRUE(db.generic_type_classes.empty());
    EXPECT_EQ(generic_type_class(db, integer), G::None);
}

TEST_F(TypeQueries, MentionsAndMatchesGenerics) {
    // This generic has a name and g_private has none; that is what separates the first two rows of
    // the mentions table.
    TypeId named_generic = generic_type("t", G::Private);
    TypeId g_private = anon_generic(G::Private);
    // The class makes matching selective: this generic can stand for INTEGER but not for BOOLEAN
    // or REAL, while g_private takes records and scalars alike.
    TypeId g_integer = anon_generic(G::Integer);
    TypeId arr_of_g = anon_array({integer}, g_private);
    TypeId arr_idx_g = anon_array({g_integer}, boolean);
    TypeId acc_of_g = anon(TypeDef{AccessDef{g_private}, {}});
    TypeId file_of_g = anon(TypeDef{FileDef{g_private}, {}});
    // The generic is two levels down, so both the search and the match have to go on into the
    // element's own element type.
    TypeId arr_of_arr_g = anon_array({integer}, arr_of_g);
    TypeId rec = record_type("rec", {{"a", integer}});
    TypeId int_vec = array_type("int_vec", {integer}, integer);
    TypeId bool_vec = array_type("bool_vec", {integer}, boolean);
    // Differs from bool_vec in its index type alone, so a match that fails on it but not on
    // bool_vec has failed on the index.
    TypeId bool_vec_by_bool = array_type("bool_vec_b", {boolean}, boolean);
    TypeId matrix = array_type("matrix", {integer, integer}, integer);
    TypeId vec_of_vec = array_type("vec_of_vec", {integer}, int_vec);
    TypeId acc_rec = access_type("acc_rec", rec);
    TypeId file_rec = file_type("file_rec", rec);

    struct Mention {
        const char* what;
        TypeId type;
        bool want;
    };
    // A generic counts wherever it sits in an anonymous type: as the type itself, as an element,
    // as an index or as the designated type.
    const Mention mentions[] = {
        {"named generic never counts", named_generic, false},
        {"anonymous generic", g_private, true},
        {"anonymous array of it", arr_of_g, true},
        {"anonymous array indexed by it", arr_idx_g, true},
        {"anonymous access to it", acc_of_g, true},
        {"array of array of it", arr_of_arr_g, true},
        {"named array", int_vec, false},
        {"integer", integer, false},
    };
    for (const Mention& m : mentions)
        EXPECT_EQ(type_mentions_generic(db, m.type), m.want) << m.what;

    struct Match {
        const char* what;
        TypeId formal, actual;
        bool want;
    };
    // Formal and actual are compared part by part: kinds and dimension counts must agree, and an
    // anonymous generic in the formal must accept the type at the same place in the actual. For
    // arr_of_arr_g against vec_of_vec, the elements are arr_of_g and int_vec, and below them
    // g_private meets INTEGER. The first row has equal types and is still false, because a formal
    // with no anonymous generic in it is no generic match.
    const Match matches[] = {
        {"formal without generic", int_vec, int_vec, false},
        {"generic element matches integer", arr_of_g, int_vec, true},
        {"generic element matches boolean", arr_of_g, bool_vec, true},
        {"dimension count differs", arr_of_g, matrix, false},
        {"not an array", arr_of_g, rec, false},
        {"generic index of class integer", arr_idx_g, bool_vec, true},
        {"generic index rejects boolean", arr_idx_g, bool_vec_by_bool, false},
        {"nested arrays", arr_of_arr_g, vec_of_vec, true},
        {"access", acc_of_g, acc_rec, true},
        {"access against file", acc_of_g, file_rec, false},
        {"file", file_of_g, file_rec, true},
        {"generic itself", g_integer, integer, true},
        {"generic itself rejects", g_integer, real, false},
    };
    for (const Match& m : matches)
        EXPECT_EQ(types_match_generic(db, m.formal, m.actual), m.want) << m.what;
}

TEST_F(TypeQueries, CharacterArrays) {
    // The quotes are part of a character literal's name. They make BIT a character type here,
    // whereas the literals of BOOLEAN are plain identifiers.
    TypeId bit = enum_type("bit", {"'0'", "'1'"});
    TypeId string = array_type("string", {integer}, character);
    TypeId bits = array_type("bit_vector", {integer}, bit);
    TypeId bools = array_type("bool_vector", {integer}, boolean);
    TypeId text2d = array_type("text2d", {integer, integer}, character);
    TypeId sub_string = subtype("line8", string);
    // A character array has one dimension and an enumeration with character literals as its
    // element type. The subtype line8 qualifies through its base; text2d has the right element but
    // two dimensions, and CHARACTER is an element type, not an array.
    EXPECT_TRUE(is_character_array(db, string));
    EXPECT_TRUE(is_character_array(db, bits));
    EXPECT_TRUE(is_character_array(db, sub_string));
    EXPECT_FALSE(is_character_array(db, bools));
    EXPECT_FALSE(is_character_array(db, text2d));
    EXPECT_FALSE(is_character_array(db, character));
}

TEST_F(TypeQueries, RecordElementSubtypes) {
    TypeId vec = array_type("vec", {integer}, boolean);
    TypeId rec = record_type("rec", {{"a", integer}, {"v", vec}});
    RangeId r = explicit_range(lit(0), lit(7), false, integer);
    Constraint vec_c = Constraint::of_index({r});
    // The constraint applies to the element at position 1, `v`, and says nothing of `a`. Element 0
    // of crec therefore keeps plain INTEGER, while element 1 needs a subtype that joins vec with
    // vec_c.
    TypeId constrained = subtype(
        "crec", rec, Constraint::of_record({RecordElementConstraint{1, Box<Constraint>(vec_c)}}));
    TypeId below = subtype("crec2", constrained);

    EXPECT_EQ(record_element_subtype(db, rec, 0), integer);
    EXPECT_EQ(record_element_subtype(db, rec, 1), vec);
    EXPECT_EQ(record_element_subtype(db, constrained, 0), integer);
    // An index past the last element and a type that is not a record both give an empty result.
    EXPECT_FALSE(record_element_subtype(db, rec, 2).has_value());
    EXPECT_FALSE(record_element_subtype(db, integer, 0).has_value());

    // The first query for a constrained element adds a type to the database, and the second must
    // return that same id. Without the reuse, two uses of one element would have different type
    // ids and the type table would grow with each query.
    uint32_t before = db.types.size();
    std::optional<TypeId> made = record_element_subtype(db, constrained, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(db.types.size(), before + 1);
    EXPECT_EQ(record_element_subtype(db, constrained, 1), made);
    EXPECT_EQ(db.types.size(), before + 1);
    // This refers into db.types, so its uses all come before the query on `below`, which adds
    // another type.
    const SubtypeDef& s = db.types[*made].as<SubtypeDef>();
    EXPECT_EQ(s.parent, vec);
    EXPECT_EQ(s.constraint, vec_c);
    EXPECT_FALSE(s.resolution.has_value());
    EXPECT_TRUE(db.text(db.types[*made].name).empty());

    // A subtype further down the chain gets its own entry with the same constraint.
    std::optional<TypeId> from_below = record_element_subtype(db, below, 1);
    ASSERT_TRUE(from_below);
    EXPECT_NE(from_below, made);
    EXPECT_EQ(db.types[*from_below].as<SubtypeDef>().constraint, vec_c);
}

TEST_F(TypeQueries, ContainmentOfForbiddenKinds) {
    TypeId acc = access_type("ptr", integer);
    TypeId ft = file_type("ft", integer);
    TypeId pt = protected_type("pt");
    TypeId acc_vec = array_type("acc_vec", {integer}, acc);
    // The access type sits in the element type of an array that is the second element, so the
    // search must go on past `a` and into `b`.
    TypeId rec_acc = record_type("rec_acc", {{"a", integer}, {"b", acc_vec}});
    TypeId rec_int = record_type("rec_int", {{"a", integer}, {"b", integer}});
    TypeId prot_vec = array_type("prot_vec", {integer}, pt);
    TypeId rec_file = record_type("rec_file", {{"f", ft}, {"p", pt}});
    // The path to the protected type pt leads through a record, a subtype and an array. The
    // element `r` holds integers and comes first, so it must not end the search.
    TypeId nested = record_type("nested", {{"r", rec_int}, {"x", subtype("sub_pv", prot_vec)}});
    struct Case {
        const char* what;
        TypeId type;
        std::optional<std::string_view> forbidden;
        bool protected_, file;
    };
    // forbidden_type_class names one kind, the first met in element order, so rec_file with `f`
    // before `p` reports a file. The two contains queries do not depend on that order and both say
    // yes for it. An access type is forbidden too, but sets neither flag.
    const Case cases[] = {
        {"record with an array of access", rec_acc, "an access", false, false},
        {"record of integers", rec_int, std::nullopt, false, false},
        {"file", ft, "a file", false, true},
        {"array of protected", prot_vec, "a protected", true, false},
        {"record: first element met first", rec_file, "a file", true, true},
        {"nested record, subtype element", nested, "a protected", true, false},
        {"integer", integer, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        // Three checks share a case, so the label goes into the trace instead of being streamed to
        // each of them.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(forbidden_type_class(db, c.type), c.forbidden);
        EXPECT_EQ(type_contains_protected(db, c.type), c.protected_);
        EXPECT_EQ(type_contains_file(db, c.type), c.file);
    }
}

TEST_F(TypeQueries, TypeContainsTypeAtAnyDepth) {
    TypeId rec = record_type("rec", {{"a", integer}, {"b", boolean}});
    TypeId vec = array_type("vec", {integer}, rec);
    TypeId sub = subtype("subvec", vec);
    EXPECT_TRUE(type_contains_type(db, vec, boolean));
    EXPECT_TRUE(type_contains_type(db, sub, vec));  // b is a's base type
    // Containment includes the type itself, so a caller that wants strict parts has to compare the
    // two types first.
    EXPECT_TRUE(type_contains_type(db, vec, vec));
    EXPECT_FALSE(type_contains_type(db, vec, real));
    EXPECT_FALSE(type_contains_type(db, boolean, vec));

    // Arrays of arrays: no depth limit (they are followed in a loop).
    TypeId t = integer;
    for (int i = 0; i < 70; ++i) t = anon_array({integer}, t);
    EXPECT_TRUE(type_contains_type(db, t, integer));

    // Records of records recurse: within the budget the answer is found, beyond it the budget
    // says so instead of a silent "no".
    TypeId r = boolean;
    // r0 holds BOOLEAN and each later record holds the one before, so BOOLEAN lies 300 records
    // deep as seen from r299. That fits the default budget and is far beyond the 100 given below.
    for (int i = 0; i < 300; ++i) r = record_type("r" + std::to_string(i), {{"e", r}});
    DepthBudget roomy;
    EXPECT_TRUE(type_contains_type(db, r, boolean, roomy));
    EXPECT_FALSE(roomy.exceeded);
    // The depth must be back at zero after the query, or a later one with the same budget would
    // start with part of it used up.
    EXPECT_EQ(roomy.depth, 0u);
    DepthBudget tight{100};
    // False here means that BOOLEAN was not found within the budget, although it is there. A
    // caller has to read `exceeded` before it takes a no for an answer.
    EXPECT_FALSE(type_contains_type(db, r, boolean, tight));
    EXPECT_TRUE(tight.exceeded);
    EXPECT_EQ(tight.depth, 0u);
    // A fresh budget, because `tight` already has its flag set and would let the last check pass
    // whatever this query did.
    DepthBudget for_files{100};
    EXPECT_FALSE(type_contains_file(db, r, for_files));
    EXPECT_TRUE(for_files.exceeded);
}

TEST_F(TypeQueries, AttributeValues) {
    Symbol attr = intern(db, "mark");
    Symbol other = intern(db, "other");
    DeclId s = object("s", ObjectClass::Signal, integer);
    DeclId t = object("t", ObjectClass::Signal, integer);
    DeclId v = object("v", ObjectClass::SharedVariable, integer);
    DeclId f = user_function("f", {integer}, integer, pkg);
    // AliasData points straight at the aliased declaration, while the object alias below carries a
    // name. The lookup has to get through both forms to f and s.
    DeclId alias = declare(db, pkg, Decl{intern(db, "al"), AliasData{f}, pkg, sp}, FileId());
    DeclId obj_alias =
        declare(db, pkg, Decl{intern(db, "oa"), ObjectAliasData{name(s)}, pkg, sp}, FileId());
    RegionId pkg_region = new_region(db, RegionKind::Package, kRootRegion);
    DeclId package =
        declare(db, kLibraryRegion,
                Decl{intern(db, "p"), PackageData{pkg_region, {}}, kLibraryRegion, sp}, FileId());
    DeclId lib = declare(db, kLibraryRegion,
                         Decl{intern(db, "work"), LibraryData{}, kLibraryRegion, sp}, FileId());

    // Distinct literals serve as the values, so each expectation tells which entry was found.
    ExprId by_name = lit(1), by_class = lit(2), by_decl = lit(3), pkg_value = lit(4),
           var_value = lit(5);
    // This entry and the by_class one both apply to the signal s, which makes the precedence
    // visible: s must get the entry for its name, and t, which has none, falls back on the one for
    // the class.
    db.attribute_specs[AttributeSpecKey::by_name(attr, 9, pkg, intern(db, "s"))] = by_name;
    db.attribute_specs[AttributeSpecKey::by_class(attr, 9, pkg)] = by_class;
    db.attribute_specs[AttributeSpecKey::by_decl(attr, f)] = by_decl;
    // The package is declared in kLibraryRegion, but its entry is keyed by its own region, since a
    // package's attribute specification stands inside the package.
    db.attribute_specs[AttributeSpecKey::by_name(attr, 3, pkg_region, intern(db, "p"))] = pkg_value;
    // Same attribute and region as the by_class entry above, with another number. The shared
    // variable v has to find this entry and not the one that answers for the signal t.
    db.attribute_specs[AttributeSpecKey::by_class(attr, 10, pkg)] = var_value;

    EXPECT_EQ(find_attribute_value(db, attr, s), by_name);
    EXPECT_EQ(find_attribute_value(db, attr, t), by_class);
    EXPECT_EQ(find_attribute_value(db, attr, obj_alias), by_name);
    EXPECT_EQ(find_attribute_value(db, attr, f), by_decl);
    EXPECT_EQ(find_attribute_value(db, attr, alias), by_decl);
    EXPECT_EQ(find_attribute_value(db, attr, package), pkg_value);
    EXPECT_EQ(find_attribute_value(db, attr, v), var_value);
    // Finding nothing is an ordinary result: `other` has no entries, and the library declaration
    // matches none of those for `mark`.
    EXPECT_FALSE(find_attribute_value(db, other, s).has_value());
    EXPECT_FALSE(find_attribute_value(db, attr, lib).has_value());
}

TEST_F(TypeQueries, DisconnectionTimes) {
    TypeId natural = subtype("natural", integer);
    DeclId a = object("a", ObjectClass::Signal, integer);
    // b is declared with NATURAL while the entry for all signals names INTEGER, so the two have to
    // be matched on base types.
    DeclId b = object("b", ObjectClass::Signal, natural);
    DeclId c = object("c", ObjectClass::Signal, boolean);
    RegionId inner = new_region(db, RegionKind::Block, pkg);
    // d has the right type but belongs to a region inside pkg. The entry for all signals of a type
    // does not reach into nested regions, so d gets nothing.
    DeclId d = object("d", ObjectClass::Signal, integer, std::nullopt, InterfaceKind::None, inner);
    ExprId own = lit_phys(5), all = lit_phys(7);
    // Both entries apply to a, and its own must win: the answer is the 5 and not the 7.
    db.disconnections[a] = own;
    db.disconnect_all.push_back({pkg, integer, all});
    EXPECT_EQ(disconnection_time(db, a), own);
    EXPECT_EQ(disconnection_time(db, b), all);
    EXPECT_FALSE(disconnection_time(db, c).has_value());
    EXPECT_FALSE(disconnection_time(db, d).has_value());
    // A declaration that is not a signal may be passed in and has no disconnection time.
    EXPECT_FALSE(disconnection_time(db, enum_literal(boolean, "true")).has_value());
}

TEST_F(TypeQueries, InstanceMethodOfGenericProtectedType) {
    TypeId generic = protected_type("gp");
    TypeId instance = protected_type("inst");
    RegionId gr = db.types[generic].as<ProtectedDef>().region;
    RegionId ir = db.types[instance].as<ProtectedDef>().region;
    // Both regions declare q, p(integer) and p(boolean) in the same order. The overloads of p are
    // the delicate part: a lookup by name alone could answer ip1 for gp2.
    DeclId gq = user_function("q", {}, std::nullopt, gr);
    DeclId gp1 = user_function("p", {integer}, std::nullopt, gr);
    DeclId gp2 = user_function("p", {boolean}, std::nullopt, gr);
    DeclId iq = user_function("q", {}, std::nullopt, ir);
    DeclId ip1 = user_function("p", {integer}, std::nullopt, ir);
    DeclId ip2 = user_function("p", {boolean}, std::nullopt, ir);
    // The origin table stores the declaration of the generic protected type, not its type id, so
    // the declaration is looked up by name first.
    DeclId gdecl = db.regions[pkg].lookup(intern(db, "gp"))[0];

    EXPECT_EQ(instance_method_decl(db, instance, gp2), gp2);  // no instance recorded yet
    // From here on `inst` counts as an instance of `gp`, and methods of gp map to their
    // counterparts. Before this line the query handed its argument back.
    db.protected_instance_origins[instance] = gdecl;
    EXPECT_EQ(instance_method_decl(db, instance, gp2), ip2);
    EXPECT_EQ(instance_method_decl(db, instance, gp1), ip1);
    EXPECT_EQ(instance_method_decl(db, instance, gq), iq);
    EXPECT_EQ(instance_method_decl(db, generic, gp1), gp1);  // not an instance
    // Shares its name with the overloads of p but is declared in the package, not in gp, so it
    // must come back unchanged.
    DeclId elsewhere = user_function("p", {}, std::nullopt, pkg);
    EXPECT_EQ(instance_method_decl(db, instance, elsewhere), elsewhere);
    DeclId gp3 = user_function("p", {real}, std::nullopt, gr);  // the instance has no third p
    EXPECT_EQ(instance_method_decl(db, instance, gp3), gp3);
}

TEST_F(TypeQueries, ProfilesAndDenotations) {
    TypeId natural = subtype("natural", integer);
    // The declared types include NATURAL, but a profile holds base types, so INTEGER is expected
    // for the first parameter and for the return type. Subprograms that differ in subtypes alone
    // thus have equal profiles.
    DeclId f = user_function("f", {natural, boolean}, natural, pkg);
    DeclId proc = user_function("pr", {integer}, std::nullopt, pkg);
    SubprogramProfile pf = subprogram_profile(db, db.decls[f].as<SubprogramData>());
    EXPECT_EQ(pf.params, (std::vector<TypeId>{integer, boolean}));
    EXPECT_EQ(pf.return_type, integer);
    EXPECT_FALSE(pf.is_procedure);
    SubprogramProfile pp = subprogram_profile(db, db.decls[proc].as<SubprogramData>());
    EXPECT_TRUE(pp.is_procedure);
    EXPECT_FALSE(pp.return_type.has_value());

    SubprogramData odd;
    // A parameter that is not an object yields the none type instead of being dropped, so the
    // profile stays as long as the parameter list.
    odd.params.push_back(enum_literal(boolean, "true"));  // not an object
    EXPECT_EQ(subprogram_profile(db, odd).params, (std::vector<TypeId>{TypeId::none()}));

    DeclId lit_true = enum_literal(boolean, "true");
    DeclId alias_f = declare(db, pkg, Decl{intern(db, "g"), AliasData{f}, pkg, sp}, FileId());
    DeclId s = object("s", ObjectClass::Signal, integer);
    // A denotation takes one of three forms here: the enumeration literal is represented by its
    // type, the function by its profile and the signal by its own declaration. Aliases are
    // resolved first, so `g` and `f` denote the same thing.
    Denotation dl = decl_denotation(db, lit_true);
    EXPECT_EQ(dl.kind, DenotationKind::Type);
    EXPECT_EQ(dl.type, boolean);
    Denotation df = decl_denotation(db, alias_f);
    EXPECT_EQ(df.kind, DenotationKind::Profile);
    EXPECT_EQ(df.profile, pf);
    EXPECT_EQ(df, decl_denotation(db, f));
    Denotation ds = decl_denotation(db, s);
    EXPECT_EQ(ds.kind, DenotationKind::Decl);
    EXPECT_EQ(ds.decl, s);
}

TEST_F(TypeQueries, RecordNameReferencesKeepsTheLastOfEachStart) {
    // Bare ids are enough, as the test compares the stored entries and does not read the
    // declarations.
    DeclId a(1), b(2), c(3), d(4);
    // Each entry is start, end and declaration. The input is unsorted and has two entries at 20;
    // the stored list is ordered by start and keeps {20, 22, c}, the later one in the input, not
    // {20, 21, a}.
    record_name_references(db, FileId(3), {{20, 21, a}, {5, 6, b}, {20, 22, c}, {1, 2, d}});
    EXPECT_EQ(db.name_references[FileId(3)],
              (NameReferences{{1, 2, d}, {5, 6, b}, {20, 22, c}}));
    // A second call for the same file replaces its list. If the lists were merged, references from
    // text that has since changed would stay behind.
    record_name_references(db, FileId(3), {{7, 8, a}});
    EXPECT_EQ(db.name_references[FileId(3)], (NameReferences{{7, 8, a}}));
}

TEST_F(TypeQueries, MarkDependentsObsolete) {
    LibraryId work = library_id(db, intern(db, "work"));
    RegionId pr = new_region(db, RegionKind::Package, kRootRegion);
    RegionId nested = new_region(db, RegionKind::Subprogram, pr);
    DeclId pkg_decl = declare(
        db, kRootRegion, Decl{intern(db, "p"), PackageData{pr, {}}, kRootRegion, sp}, FileId(1));
    // x lives in a subprogram region inside the package's region, so a check of the package's
    // direct declarations alone would miss it.
    DeclId inner = declare(
        db, nested, Decl{intern(db, "x"), LoopParameterData{integer}, nested, sp}, FileId(1));
    RegionId er = new_region(db, RegionKind::Entity, kRootRegion);
    // The file given here ties a unit to its references, because references are recorded by file
    // and not by unit.
    auto unit = [&](const char* n, FileId file) {
        return declare(db, kRootRegion,
                       Decl{intern(db, n), EntityData{er, {}, {}, {}}, kRootRegion, sp}, file);
    };
    DeclId user = unit("user", FileId(2));
    DeclId bystander = unit("bystander", FileId(3));
    // The architecture is in file 2 like its entity, but it is not entered among the library's
    // units below. The entity's architectures list leads to it.
    DeclId arch =
        declare(db, er, Decl{intern(db, "rtl"), ArchitectureData{er, user, {}}, er, sp}, FileId(2));
    db.libraries[work].units[intern(db, "p")] = pkg_decl;
    db.libraries[work].units[intern(db, "user")] = user;
    db.libraries[work].units[intern(db, "bystander")] = bystander;
    db.decls[user].as<EntityData>().architectures.push_back(arch);

    // Nothing references p from another file: nothing changes.
    record_name_references(db, FileId(1), {{0, 1, inner}});
    record_name_references(db, FileId(3), {{0, 1, user}});
    mark_dependents_obsolete(db, pkg_decl);
    EXPECT_TRUE(db.obsolete_units.empty());

    // File 2 names a declaration nested in p's region.
    record_name_references(db, FileId(2), {{0, 1, user}, {4, 5, inner}});
    mark_dependents_obsolete(db, pkg_decl);
    // The size is checked before the subscripts below, which would insert an entry for a missing
    // unit.
    EXPECT_EQ(db.obsolete_units.size(), 2u);
    // The value is the name of the unit that was passed in, the one that `user` depends on.
    EXPECT_EQ(db.obsolete_units[user], "p");
    EXPECT_EQ(db.obsolete_units[arch], "p");
    // File 3 refers to `user`, which is obsolete by now, but the marking does not spread from one
    // dependent to the next: bystander names nothing in p.
    EXPECT_FALSE(db.obsolete_units.contains(bystander));
}

// The conformance lexemes and dotted paths read from source text.

struct Parsed {
    std::string text;
    syntax::ParsedFile file;
    NodeRef find(NodeKind kind) const {
        // Gives the first node of the kind in storage order, so the texts in these tests must be
        // simple enough for that to be the wanted one. A miss records a failure without ending the
        // test and falls back on node 0.
        for (uint32_t i = 0; i < file.tree.nodes.size(); ++i)
            if (file.tree.nodes[i].kind == kind) return NodeRef(&file.tree, i, text);
        ADD_FAILURE() << "no such node";
        return NodeRef(&file.tree, 0, text);
    }
};

std::unique_ptr<Parsed> parse(std::string text) {
    // Allocated on the heap so that text and tree keep their addresses when the result is
    // returned; moving a short string would move its characters.
    auto p = std::make_unique<Parsed>();
    // The text is stored before it is parsed, so the parser reads the copy that lives as long as
    // the tree.
    p->text = std::move(text);
    p->file = syntax::parse_design_file(p->text, VhdlVersion::Vhdl2008, {}, false);
    return p;
}

// Puts the literal at the end of a constant declaration and picks the token second from the end.
// Fewer than two tokens give an empty string, which no case expects, so a text that yields no
// tokens shows up as a mismatch.
std::string literal_lexeme(const std::string& literal) {
    auto p = parse("package p is constant c : t := " + literal + "; end;");
    auto tokens = scan_decl_tokens(p->find(NodeKind::ConstantDecl));
    return tokens.size() >= 2 ? tokens[tokens.size() - 2] : "";  // before the `;`
}

TEST(DeclTokens, AbstractLiteralNormalisation) {
    struct Case {
        const char* literal;
        const char* lexeme;
    };
    // Decimal literals are reduced to their value: underscores and needless zeros go, and the
    // exponent is worked in, so `1.5e-3` becomes `0.0015` and `0_001.000_0` becomes `1`. Based
    // literals are treated more simply: they lose underscores and are lower-cased, but base and
    // exponent stay as written, as in `16#f#e1`.
    const Case cases[] = {
        {"1_000", "1000"},
        {"001000", "1000"},
        {"1.0e3", "1000"},
        {"1E3", "1000"},
        {"1.0E+3", "1000"},
        {"0", "0"},
        {"000", "0"},
        {"2.50", "2.5"},
        {"1.5e-3", "0.0015"},
        {"0_001.000_0", "1"},
        {"16#1F#", "16#1f#"},
        {"16#1f#", "16#1f#"},
        {"2#1010_1010#", "2#10101010#"},
        {"16#F#E1", "16#f#e1"},
        {"31", "31"},
    };
    for (const Case& c : cases) EXPECT_EQ(literal_lexeme(c.literal), c.lexeme) << c.literal;
}

TEST(DeclTokens, SpellingsThatConform) {
    auto tokens = [](const std::string& decl) {
        auto p = parse("package p is " + decl + " end;");
        return scan_decl_tokens(p->find(NodeKind::ConstantDecl));
    };
    EXPECT_EQ(tokens("constant X : INTEGER := 1_000;"), tokens("constant x : integer := 1.0e3;"));
    // The prefix of a selected name is dropped, which leaves `unsigned`, so the two declarations
    // conform with or without library and package.
    EXPECT_EQ(tokens("constant x : ieee.numeric_std.unsigned := 001000;"),
              tokens("constant x : unsigned := 1000;"));
    // 31 and 16#1F# are equal in value, but the based literal keeps its base, so the spellings do
    // not conform.
    EXPECT_NE(tokens("constant x : integer := 31;"), tokens("constant x : integer := 16#1F#;"));
    EXPECT_NE(tokens("constant x : integer := 1;"), tokens("constant x : natural := 1;"));
}

TEST(NameToPath, DottedNamesAndArguments) {
    auto p = parse(
        "configuration c of e is for a for all : c use entity work.e ( RTL ); end for; end for; "
        "end c;");
    auto aspect = name_to_path(p->find(NodeKind::CallOrIndexName));
    ASSERT_TRUE(aspect);
    // Names are lower-cased, and the argument in parentheses goes with the segment before it:
    // `work.e ( RTL )` gives `work` alone and `e` with `rtl`.
    EXPECT_EQ(*aspect, (std::vector<PathSegment>{{"work", {}}, {"e", "rtl"}}));

    auto use = parse("use Lib.Pkg.ALL;");
    auto path = name_to_path(use->find(NodeKind::SelectedName));
    ASSERT_TRUE(path);
    // The reserved word `all` is kept as an ordinary last segment, to be recognised by its text.
    EXPECT_EQ(*path, (std::vector<PathSegment>{{"lib", {}}, {"pkg", {}}, {"all", {}}}));

    auto attr = parse("package p is constant c : t := x'length; end;");
    // `x'length` is not a chain of dotted names, so there is no path for it.
    EXPECT_FALSE(name_to_path(attr->find(NodeKind::AttributeName)).has_value());
}

}  // namespace
}  // namespace vexa::sema
