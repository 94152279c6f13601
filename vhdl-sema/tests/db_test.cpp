#include "vhdl-sema/db.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::sema {
namespace {

TEST(Db, FreshDatabaseHasFixedContents) {
    Db db = new_db();
    EXPECT_EQ(db.version, VhdlVersion::Vhdl2008);
    ASSERT_EQ(db.symbols.size(), 2u);
    EXPECT_EQ(db.text(Symbol(0)), "universal_integer");
    EXPECT_EQ(db.text(Symbol(1)), "universal_real");
    ASSERT_EQ(db.types.size(), 2u);
    EXPECT_EQ(db.types[kUniversalInteger].kind(), TypeKind::UniversalInteger);
    EXPECT_EQ(db.types[kUniversalInteger].name, kUniversalIntegerName);
    EXPECT_EQ(db.types[kUniversalReal].kind(), TypeKind::UniversalReal);
    EXPECT_EQ(db.types[kUniversalReal].name, kUniversalRealName);
    EXPECT_EQ(db.standard_types.universal_integer, kUniversalInteger);
    EXPECT_EQ(db.standard_types.universal_real, kUniversalReal);
    EXPECT_FALSE(db.standard_types.boolean.has_value());
    EXPECT_FALSE(db.standard_types.standard_region.has_value());
    ASSERT_EQ(db.regions.size(), 2u);
    for (RegionId r : {kRootRegion, kLibraryRegion}) {
        const Region& region = db.regions[r];
        EXPECT_FALSE(region.parent.has_value());
        EXPECT_FALSE(region.completes.has_value());
        EXPECT_TRUE(region.decls.empty());
        EXPECT_TRUE(region.names.empty());
        EXPECT_TRUE(region_uses(db, region).empty());
        EXPECT_TRUE(region_libraries(db, region).empty());
    }
    EXPECT_EQ(db.regions[kRootRegion].kind, RegionKind::Root);
    EXPECT_EQ(db.regions[kLibraryRegion].kind, RegionKind::Library);
    EXPECT_EQ(db.decls.size(), 0u);
    ASSERT_EQ(db.statement_parts.size(), 1u);
    EXPECT_TRUE(db.statement_parts[kEmptyPart].declarations.empty());
    EXPECT_TRUE(db.statement_parts[kEmptyPart].statements.empty());
    EXPECT_EQ(db.libraries.size(), 0u);
    EXPECT_EQ(db.change_counter, 0u);
    EXPECT_FALSE(db.psl_comments || db.loading_builtins);
}

struct InternCase {
    const char* a;
    const char* b;
    bool same;
};

TEST(Db, InternIdentifierRules) {
    const InternCase cases[] = {
        {"Clk", "CLK", true},
        {"Clk", "clk", true},
        {"\\Clk\\", "\\clk\\", false},  // extended identifiers are exact
        {"\\Clk\\", "clk", false},
        {"\\clk\\", "clk", false},
        {"'A'", "'a'", false},  // character literals are exact
        {"'a'", "a", false},
        {"Bus_\xC4", "bus_\xC4", true},
        {"bus_\xC4", "bus_\xE4", true},  // Latin-1 letters fold too: Ä and ä
        {"\xC0\xC9\xD6\xD8\xDE", "\xE0\xE9\xF6\xF8\xFE", true},  // À É Ö Ø Þ
        {"x\xD7", "x\xF7", false},  // × and ÷ are no letters
        {"\xDF", "\xFF", false},    // ß and ÿ have no upper-case form
        {"\xDF", "\xDF", true},
        {"\\\xC4\\", "\\\xE4\\", false},  // extended identifiers stay exact
        {"\"AND\"", "\"and\"", true},  // an operator symbol is not quoted like a character
    };
    Db db = new_db();
    for (const InternCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(intern_identifier(db, c.a) == intern_identifier(db, c.b), c.same);
    }
    EXPECT_EQ(db.text(intern_identifier(db, "CLK")), "clk");
    EXPECT_EQ(db.text(intern_identifier(db, "\\Clk\\")), "\\Clk\\");
    EXPECT_EQ(db.text(intern_identifier(db, "'A'")), "'A'");
    // Latin-1 bytes become characters; the text is valid UTF-8.
    EXPECT_EQ(db.text(intern_identifier(db, "Caf\xE9")), "caf\xC3\xA9");
    EXPECT_EQ(db.text(intern_identifier(db, "CAF\xC9")), "caf\xC3\xA9");
    EXPECT_EQ(db.text(intern_identifier(db, "\xDF\xD7")), "\xC3\x9F\xC3\x97");
    // A long identifier takes the same path as a short one.
    std::string long_upper(200, 'X');
    EXPECT_EQ(db.text(intern_identifier(db, long_upper)), std::string(200, 'x'));
}

TEST(Db, InternIsExactAndStoresOnce) {
    Db db = new_db();
    Symbol e = intern(db, "");
    EXPECT_EQ(db.text(e), "");
    EXPECT_EQ(empty_symbol(db), e);
    Symbol a = intern(db, "Abc");
    EXPECT_NE(a, intern(db, "abc"));
    EXPECT_EQ(a, intern(db, "Abc"));
    EXPECT_EQ(intern(db, "universal_integer"), kUniversalIntegerName);
    EXPECT_EQ(db.symbols.lookup("abc"), intern(db, "abc"));
    EXPECT_FALSE(db.symbols.lookup("nothing").has_value());
    size_t bytes = db.symbols.text_bytes();
    intern(db, "Abc");
    EXPECT_EQ(db.symbols.text_bytes(), bytes);
}

TEST(Db, SymbolTableGrowsAndRebuilds) {
    SymbolTable t;
    for (int i = 0; i < 50000; ++i) t.intern("name_" + std::to_string(i));
    for (int i = 0; i < 50000; i += 997) {
        auto s = t.lookup("name_" + std::to_string(i));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->value, static_cast<uint32_t>(i));
    }
    // Rebuilding the map from a list with a repeated text: the later position wins.
    SymbolTable r;
    Symbol s0 = r.append_unmapped("x");
    Symbol s1 = r.append_unmapped("y");
    Symbol s2 = r.append_unmapped("x");
    for (Symbol s : {s0, s1, s2}) r.map_insert(r.text(s), s);
    EXPECT_EQ(r.lookup("x"), s2);
    EXPECT_EQ(r.lookup("y"), s1);
    EXPECT_EQ(r.text(s0), "x");
    EXPECT_EQ(r.intern("x"), s2);
    EXPECT_EQ(r.size(), 3u);
    // A moved table keeps its texts and stays usable; the source starts over.
    SymbolTable moved = std::move(t);
    EXPECT_EQ(moved.text(Symbol(3)), "name_3");
    EXPECT_EQ(moved.intern("name_3"), Symbol(3));
    EXPECT_EQ(t.size(), 0u);
}

Decl object(Symbol name, TypeId type) {
    return Decl{name,
                ObjectData{ObjectClass::Signal, type, std::nullopt, InterfaceKind::None, Mode::In},
                RegionId(), Span{3, 4}};
}

Decl function(Symbol name, std::vector<DeclId> params, TypeId ret) {
    SubprogramData s;
    s.purity = Purity::Pure;
    s.params = ParamList(std::span<const DeclId>(params));
    s.return_type = ret;
    s.body = SubprogramImpl::predefined(PredefOp::Add);
    return Decl{name, s, RegionId(), Span{}};
}

TEST(Db, DeclareKeepsOverloadsInOrder) {
    Db db = new_db();
    RegionId pkg = new_region(db, RegionKind::Package, kRootRegion);
    Symbol plus = intern(db, "\"+\"");
    Symbol x = intern(db, "x");
    DeclId d0 = declare(db, pkg, object(x, kUniversalInteger), FileId(1));
    DeclId d1 = declare(db, pkg, function(plus, {d0}, kUniversalInteger), FileId(1));
    DeclId d2 = declare(db, pkg, function(plus, {d0, d0}, kUniversalReal), FileId(1));
    DeclId d3 = declare(db, pkg, object(intern(db, "y"), kUniversalReal), FileId(1));
    EXPECT_EQ(db.change_counter, 4u);
    const Region& r = db.regions[pkg];
    EXPECT_EQ(std::vector<DeclId>(r.decls.begin(), r.decls.end()), (std::vector<DeclId>{d0, d1, d2, d3}));
    auto overloads = r.lookup(plus);
    ASSERT_EQ(overloads.size(), 2u);
    EXPECT_EQ(overloads[0], d1);
    EXPECT_EQ(overloads[1], d2);
    EXPECT_TRUE(r.lookup(intern(db, "z")).empty());
    EXPECT_EQ(db.decls[d2].region, pkg);
    EXPECT_EQ(db.decls[d2].kind(), DeclKind::Subprogram);
    EXPECT_EQ(db.decls[d2].as<SubprogramData>().params.size(), 2u);
    EXPECT_TRUE(db.decls[d2].as<SubprogramData>().is_predefined());
    EXPECT_EQ(db.decls[d0].as<ObjectData>().cls, ObjectClass::Signal);
    EXPECT_THROW((void)db.decls[d0].as<SubprogramData>(), InternalError);
    EXPECT_THROW(declare(db, RegionId(99), object(x, kUniversalInteger), FileId(1)), InternalError);
    EXPECT_THROW((void)db.decls[DeclId(4)], InternalError);

    // Hiding takes a declaration out of the name map only.
    EXPECT_TRUE(hide_decl(db, pkg, d1));
    EXPECT_FALSE(hide_decl(db, pkg, d1));
    ASSERT_EQ(db.regions[pkg].lookup(plus).size(), 1u);
    EXPECT_EQ(db.regions[pkg].lookup(plus)[0], d2);
    EXPECT_EQ(db.regions[pkg].decls.size(), 4u);
    EXPECT_TRUE(hide_decl(db, pkg, d0));
    EXPECT_TRUE(db.regions[pkg].lookup(x).empty());
    EXPECT_EQ(db.change_counter, 6u);
}

TEST(Db, DeclarationKindsMatchTheirData) {
    // The variant index of each alternative is its DeclKind number.
    const std::pair<DeclData, DeclKind> cases[] = {
        {LibraryData{}, DeclKind::Library},
        {PackageData{}, DeclKind::Package},
        {EntityData{}, DeclKind::Entity},
        {ArchitectureData{}, DeclKind::Architecture},
        {ComponentData{}, DeclKind::Component},
        {ContextData{}, DeclKind::Context},
        {ConfigurationData{}, DeclKind::Configuration},
        {TypeDeclData{}, DeclKind::Type},
        {SubtypeData{}, DeclKind::Subtype},
        {EnumerationLiteralData{}, DeclKind::EnumerationLiteral},
        {UnitData{}, DeclKind::Unit},
        {ObjectData{}, DeclKind::Object},
        {ObjectAliasData{}, DeclKind::ObjectAlias},
        {AliasData{}, DeclKind::Alias},
        {ViewData{}, DeclKind::View},
        {SubprogramData{}, DeclKind::Subprogram},
        {AttributeData{}, DeclKind::Attribute},
        {GroupTemplateData{}, DeclKind::GroupTemplate},
        {GroupData{}, DeclKind::Group},
        {LabelData{}, DeclKind::Label},
        {LoopParameterData{}, DeclKind::LoopParameter},
    };
    static_assert(std::variant_size_v<DeclData> == kDeclKindCount);
    for (const auto& [data, kind] : cases)
        EXPECT_EQ((Decl{Symbol(), data, RegionId(), Span{}}.kind()), kind);
    const std::pair<TypeData, TypeKind> types[] = {
        {EnumerationDef{}, TypeKind::Enumeration},
        {IntegerDef{}, TypeKind::Integer},
        {FloatingDef{}, TypeKind::Floating},
        {PhysicalDef{}, TypeKind::Physical},
        {ArrayDef{}, TypeKind::Array},
        {RecordDef{}, TypeKind::Record},
        {AccessDef{}, TypeKind::Access},
        {FileDef{}, TypeKind::File},
        {ProtectedDef{}, TypeKind::Protected},
        {IncompleteDef{}, TypeKind::Incomplete},
        {GenericDef{}, TypeKind::Generic},
        {UniversalIntegerDef{}, TypeKind::UniversalInteger},
        {UniversalRealDef{}, TypeKind::UniversalReal},
        {SubtypeDef{}, TypeKind::Subtype},
    };
    static_assert(std::variant_size_v<TypeData> == 14);
    for (const auto& [data, kind] : types) EXPECT_EQ((TypeDef{data, Symbol()}.kind()), kind);
}

TEST(Db, LibrariesAreCreatedOnce) {
    Db db = new_db();
    Symbol work = intern(db, "work");
    Symbol ieee = intern(db, "ieee");
    EXPECT_FALSE(find_library(db, work).has_value());
    LibraryId w = library_id(db, work);
    LibraryId i = library_id(db, ieee);
    EXPECT_EQ(library_id(db, work), w);
    EXPECT_EQ(find_library(db, ieee), i);
    EXPECT_EQ(db.libraries.size(), 2u);
    ASSERT_EQ(db.decls.size(), 2u);
    const Region& libs = db.regions[kLibraryRegion];
    EXPECT_EQ(std::vector<DeclId>(libs.decls.begin(), libs.decls.end()),
              (std::vector<DeclId>{db.libraries[w].decl, db.libraries[i].decl}));
    const Decl& d = db.decls[db.libraries[w].decl];
    EXPECT_EQ(d.kind(), DeclKind::Library);
    EXPECT_EQ(d.name, work);
    EXPECT_EQ(d.region, kLibraryRegion);
    EXPECT_EQ(decl_file(db, db.libraries[w].decl), kBuiltinFile);
    EXPECT_EQ(d.span, (Span{0, 0}));
}

TEST(Db, RegionChangesCount) {
    Db db = new_db();
    LibraryId work = library_id(db, intern(db, "work"));
    RegionId ent = new_region(db, RegionKind::Entity, kRootRegion);
    RegionId arch = new_region(db, RegionKind::Architecture, kRootRegion);
    uint64_t c = db.change_counter;
    set_completes(db, arch, ent);
    add_library_clause(db, arch, work);
    add_use_entry(db, arch, UseEntry::of_library(work));
    add_use_entry(db, arch, UseEntry::of_decls({DeclId(0)}));
    EXPECT_EQ(db.change_counter, c + 4);
    EXPECT_EQ(db.regions[arch].completes, ent);
    EXPECT_EQ(region_uses(db, db.regions[arch])[1].kind, UseKind::Decls);
    EXPECT_THROW(new_region(db, RegionKind::Block, RegionId(1000)), InternalError);
}

TEST(Db, ReferencesSurviveGrowth) {
    Db db = new_db();
    const TypeDef& ui = db.types[kUniversalInteger];
    const Region& root = db.regions[kRootRegion];
    for (int i = 0; i < 3000; ++i) {
        add_type(db, TypeDef{IntegerDef{0, i}, empty_symbol(db)});
        new_region(db, RegionKind::Block, kRootRegion);
    }
    EXPECT_EQ(&ui, &db.types[kUniversalInteger]);
    EXPECT_EQ(&root, &db.regions[kRootRegion]);
    Db moved = std::move(db);
    EXPECT_EQ(&ui, &moved.types[kUniversalInteger]);
    EXPECT_EQ(moved.text(ui.name), "universal_integer");
}

TEST(Db, StatementPartsBelongToUnitsAndAreShared) {
    Db db = new_db();
    auto unit = [&](DeclData data) {
        return declare(db, kLibraryRegion, Decl{intern(db, "u"), std::move(data), {}, {}},
                       FileId());
    };
    DeclId entity = unit(EntityData{});
    DeclId arch = unit(ArchitectureData{});
    DeclId other_arch = unit(ArchitectureData{});
    DeclId package = unit(PackageData{});
    DeclId object = unit(ObjectData{});
    for (DeclId d : {entity, arch, package, object}) EXPECT_EQ(statement_part(db, d), nullptr);
    EXPECT_EQ(statement_part(db, DeclId(99)), nullptr);

    // Empty parts share the fixed one; others are stored once and can be named again.
    EXPECT_EQ(store_statement_part(db, arch, ConcurrentPart{}), kEmptyPart);
    EXPECT_EQ(store_statement_part(db, package, ConcurrentPart{}), kEmptyPart);
    EXPECT_EQ(db.statement_parts.size(), 1u);
    EXPECT_EQ(statement_part(db, arch), &db.statement_parts[kEmptyPart]);
    ConcurrentPart part;
    part.declarations.push_back(object);
    PartId id = store_statement_part(db, entity, std::move(part));
    EXPECT_NE(id, kEmptyPart);
    const ConcurrentPart* stored = statement_part(db, entity);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->declarations.size(), 1u);
    EXPECT_EQ(stored->declarations[0], object);
    set_statement_part(db, other_arch, id);
    EXPECT_EQ(statement_part(db, other_arch), stored);
    EXPECT_EQ(statement_part_id(db, other_arch), OptionalId<PartId>(id));

    // Stored parts stay where they are while others are added.
    for (int i = 0; i < 3000; ++i) {
        ConcurrentPart more;
        more.declarations.push_back(DeclId(uint32_t(i)));
        store_statement_part(db, package, std::move(more));
    }
    EXPECT_EQ(statement_part(db, entity), stored);
    const ConcurrentPart* last = statement_part(db, package);
    ASSERT_EQ(last->declarations.size(), 1u);
    EXPECT_EQ(last->declarations[0], DeclId(2999));
    set_statement_part(db, entity, {});
    EXPECT_EQ(statement_part(db, entity), nullptr);
    EXPECT_FALSE(statement_part_id(db, object).has_value());
}

TEST(Db, ConstraintsCopyDeeply) {
    Constraint inner = Constraint::of_range(RangeId(4));
    Constraint idx = Constraint::of_index({RangeId(1), std::nullopt}, inner);
    RecordElementConstraint el{2, Box<Constraint>(idx)};
    Constraint rec = Constraint::of_record({el});
    Constraint copy = rec;
    EXPECT_EQ(copy, rec);
    ASSERT_NE(copy.record_element(2), nullptr);
    EXPECT_EQ(copy.record_element(1), nullptr);
    const Constraint* e = copy.record_element(2);
    EXPECT_EQ(e->kind, ConstraintKind::Index);
    ASSERT_TRUE(e->element);
    EXPECT_EQ(e->element->range, RangeId(4));
    EXPECT_FALSE(e->indexes[1].has_value());
    // The copy owns its own element constraint.
    e->element->range = RangeId(5);
    EXPECT_EQ(rec.record_element(2)->element->range, RangeId(4));
    EXPECT_FALSE(copy == rec);

    SubtypeResolution nested{2, DeclId(3)};
    EXPECT_TRUE(nested.is_element());
    EXPECT_FALSE((SubtypeResolution{0, DeclId(3)}).is_element());
}

TEST(Db, AttributeSpecKeysDistinguishTheirForms) {
    Db db;
    Symbol a = Symbol(10), n = Symbol(11);
    db.attribute_specs[AttributeSpecKey::by_decl(a, DeclId(5))] = ExprId(1);
    db.attribute_specs[AttributeSpecKey::by_name(a, 3, RegionId(5), n)] = ExprId(2);
    db.attribute_specs[AttributeSpecKey::by_class(a, 3, RegionId(5))] = ExprId(3);
    EXPECT_EQ(db.attribute_specs.size(), 3u);
    EXPECT_EQ(db.attribute_specs.at(AttributeSpecKey::by_name(a, 3, RegionId(5), n)), ExprId(2));
    EXPECT_FALSE(db.attribute_specs.contains(AttributeSpecKey::by_class(a, 4, RegionId(5))));
}

}  // namespace
}  // namespace vexa::sema

namespace vexa::sema {
namespace {

// Fills every table a trial can touch: nodes, each kind of run, ranges, a type, a declaration
// beside an existing one and a region of its own.
void failed_trial(Db& db, RegionId region, Symbol name) {
    ExprStore& s = db.exprs;
    uint32_t chars[] = {1, 0, 1};
    ExprId str = s.add_literal(lit_string(chars), kUniversalInteger, Span{1, 2});
    ExprId one = s.add_literal(lit_integer(1), kUniversalInteger, Span{3, 4});
    RangeId r = s.add_explicit_range(one, true, one, kUniversalInteger);
    Choice ch[] = {Choice::of_range(r), Choice::others()};
    AggregateElement el[] = {{s.add_choices(ch), str}};
    ExprId agg = s.add_aggregate(el, kUniversalInteger, Span{5, 6});
    ConditionalArm arms[] = {{one, agg}};
    s.add_conditional(arms, str, kUniversalInteger, Span{7, 8});
    ExprId args[] = {one, ExprId::none()};
    s.add_call(DeclId(0), args, std::nullopt, kUniversalInteger, Span{9, 10});
    add_type(db, TypeDef{IntegerDef{0, 9}, name});
    declare(db, region, Decl{name, LabelData{}, region, Span{}}, FileId(1));
    RegionId inner = new_region(db, RegionKind::Block, region);
    declare(db, inner, Decl{name, LabelData{}, inner, Span{}}, FileId(1));
}

TEST(Db, CutBackLeavesNothingOfATrial) {
    Db db = new_db();
    Symbol x = intern(db, "x");
    RegionId region = new_region(db, RegionKind::Package, kRootRegion);
    DeclId kept_decl = declare(db, region, Decl{x, LabelData{}, region, Span{}}, FileId(1));
    ExprId lhs = db.exprs.add_name(kept_decl, kUniversalInteger, Span{0, 1});
    ExprId idx[] = {lhs};
    ExprId kept = db.exprs.add_index(lhs, idx, kUniversalInteger, Span{0, 4});

    // Trials of every size, also ones that span several blocks of a table.
    for (int repeat : {1, 3, 700}) {
        TrialMark mark = db.trial_mark();
        uint64_t counter = db.change_counter;
        for (int i = 0; i < repeat; ++i) failed_trial(db, region, x);
        db.cut_back(mark);
        EXPECT_EQ(db.exprs.mark(), mark.exprs);
        EXPECT_EQ(db.types.size(), mark.types);
        EXPECT_EQ(db.decls.size(), mark.decls);
        EXPECT_EQ(db.regions.size(), mark.regions);
        EXPECT_GT(db.change_counter, counter);  // lookups cached during the trial are stale
        const auto& kept = db.regions[region].decls;
        ASSERT_EQ(std::vector<DeclId>(kept.begin(), kept.end()), std::vector<DeclId>{kept_decl});
        EXPECT_EQ(std::vector<DeclId>(db.regions[region].lookup(x).begin(),
                                      db.regions[region].lookup(x).end()),
                  std::vector<DeclId>{kept_decl});
    }
    // The kept interpretation is whole, and the store grows on from the mark.
    EXPECT_EQ(db.exprs[kept].prefix(), lhs);
    EXPECT_EQ(db.exprs.indexes(kept).size(), 1u);
    EXPECT_EQ(db.exprs.indexes(kept)[0], lhs);
    EXPECT_EQ(db.exprs[lhs].decl(), kept_decl);
    ExprId next = db.exprs.add_literal(lit_integer(5), kUniversalInteger, Span{});
    EXPECT_EQ(next.value, kept.value + 1);
    EXPECT_EQ(db.exprs.literal(next).integer, 5);

    // Cutting back to a mark taken before a later cut is a broken invariant.
    TrialMark later = db.trial_mark();
    db.cut_back(TrialMark{});
    EXPECT_THROW(db.cut_back(later), InternalError);
}

// Declarations keep their files through trials cut back inside a run, at a run's start or to
// nothing, with files interleaved; a file continued after a cut back adds no run.
TEST(Db, DeclarationFilesFollowCutBacks) {
    struct Case {
        std::vector<uint32_t> before, trial, after;
        size_t runs;
    };
    const Case cases[] = {
        {{1, 1, 1}, {2, 2}, {1}, 1}, {{1, 1, 2}, {2, 3}, {2}, 2},    {{1, 2}, {}, {1}, 3},
        {{}, {1, 2}, {3}, 1},        {{1, 2, 1, 2}, {1}, {2, 2}, 4}, {{1, 2}, {2, 2, 1}, {3, 1}, 4},
    };
    for (const Case& c : cases) {
        Db db = new_db();
        RegionId region = new_region(db, RegionKind::Package, kRootRegion);
        Symbol x = intern(db, "x");
        auto add = [&](const std::vector<uint32_t>& files) {
            for (uint32_t f : files)
                declare(db, region, Decl{x, LabelData{}, region, Span{}}, FileId(f));
        };
        add(c.before);
        TrialMark mark = db.trial_mark();
        add(c.trial);
        db.cut_back(mark);
        add(c.after);
        std::vector<uint32_t> expected = c.before;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        std::vector<uint32_t> got;
        for (uint32_t i = 0; i < db.decls.size(); ++i)
            got.push_back(decl_file(db, DeclId(i)).value);
        EXPECT_EQ(got, expected) << ::testing::PrintToString(c.before);
        EXPECT_EQ(db.decl_files.size(), c.runs) << ::testing::PrintToString(c.before);
    }
    Db db = new_db();
    EXPECT_THROW((void)decl_file(db, DeclId(0)), InternalError);
}

}  // namespace
}  // namespace vexa::sema

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

#include "vhdl-sema/db_fields.h"

extern char** environ;

namespace vexa::sema {
namespace {

// The field list names every member of Db, in declared order: each field starts where the one
// before it ends (up to alignment), and the last one ends the struct.
TEST(DbFields, ListMatchesTheLayout) {
    Db db = new_db();
    const char* base = reinterpret_cast<const char*>(&db);
    size_t end = 0;
    std::vector<std::string_view> names;
    std::apply(
        [&](const auto&... field) {
            auto check = [&](const auto& f) {
                using T = std::remove_cvref_t<decltype(db.*f.member)>;
                size_t offset = static_cast<size_t>(reinterpret_cast<const char*>(&(db.*f.member)) - base);
                EXPECT_GE(offset, end) << f.name << " is out of order";
                EXPECT_LT(offset - end, alignof(T)) << "a field before " << f.name << " is not listed";
                end = offset + sizeof(T);
                names.push_back(f.name);
            };
            (check(field), ...);
        },
        kDbFields);
    EXPECT_LT(sizeof(Db) - end, alignof(Db)) << "a field after the last listed one";
    EXPECT_EQ(names.front(), "version");
    EXPECT_EQ(names.back(), "exprs");
    int not_stored = 0;
    for_each_db_field(db, [&](std::string_view, const auto&, bool stored) { not_stored += !stored; });
    // failed_units, library_records, lookup_changes, constant_values, element_references
    EXPECT_EQ(not_stored, 5);
}

// A database filled the same way every time, with enough entries that every hashed table
// grows several times.
Db build_sample() {
    Db db = new_db();
    std::vector<Symbol> names;
    for (int i = 0; i < 3000; ++i) names.push_back(intern_identifier(db, "Name_" + std::to_string(i * 7919 % 3001)));
    LibraryId work = library_id(db, intern(db, "work"));
    LibraryId ieee = library_id(db, intern(db, "ieee"));
    for (int r = 0; r < 30; ++r) {
        RegionId region = new_region(db, RegionKind::Package, kRootRegion);
        for (int i = 0; i < 100; ++i) {
            Symbol n = names[(r * 131 + i * 17) % names.size()];
            DeclId d = declare(db, region,
                               Decl{n, LabelData{}, region, Span{uint32_t(i), uint32_t(i + 3)}},
                               FileId(1));
            if (i % 3 == 0) db.label_regions[d] = region;
            if (i % 5 == 0) db.formal_subprograms.insert(d);
            if (i % 7 == 0) db.obsolete_units[d] = "unit " + std::to_string(i);
            if (i % 2 == 0) db.since_2008_decls.insert(d);
        }
        db.libraries[r % 2 ? work : ieee].units[names[r * 97 % names.size()]] = DeclId(uint32_t(r));
        db.libraries[work].replaced_entities[names[r + 1]] = DeclId(uint32_t(r));
        add_use_entry(db, region, UseEntry::of_region(kRootRegion));
    }
    for (uint32_t i = 0; i < 400; ++i) {
        ExprId e = db.exprs.add_literal(lit_integer(i), kUniversalInteger, Span{i, i + 1});
        db.attribute_specs[AttributeSpecKey::by_decl(names[i], DeclId(i))] = e;
        db.element_subtypes[{TypeId(i % 13), i}] = TypeId(i);
        db.disconnections[DeclId(i * 3)] = e;
        db.generic_type_classes[TypeId(i * 5)] = GenericTypeClass(i % 6);
        db.failed_units[{work, names[i]}] = FailedUnit{FileId(i), "entity"};
        db.name_references[FileId(i % 17)].push_back(NameReference{i, i + 2, DeclId(i)});
    }
    return db;
}

constexpr std::string_view kBegin = "<<<DUMP\n";
constexpr std::string_view kEnd = "DUMP>>>\n";

// Run by the test below in a child process.
TEST(DbDump, DISABLED_PrintSample) {
    std::cout << kBegin << dump_db(build_sample()) << kEnd << std::flush;
}

// Output of this test program run with `args`, or an empty text when it cannot be run.
std::string run_self(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string exe = "/proc/self/exe";
    std::vector<char*> argv{exe.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[65536];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return out;
}

// The same input gives the same bytes in another process (other addresses, another heap).
TEST(DbDump, SameBytesInAnotherProcess) {
    std::vector<std::unique_ptr<char[]>> shift;  // a heap laid out unlike the child's
    for (int i = 0; i < 100; ++i) shift.push_back(std::make_unique<char[]>(size_t(i) * 37 + 1));
    std::string here = dump_db(build_sample());
    EXPECT_EQ(here, dump_db(build_sample()));
    std::string out = run_self({"--gtest_filter=DbDump.DISABLED_PrintSample",
                                "--gtest_also_run_disabled_tests"});
    size_t b = out.find(kBegin), e = out.find(kEnd);
    ASSERT_NE(b, std::string::npos) << out;
    ASSERT_NE(e, std::string::npos);
    std::string there = out.substr(b + kBegin.size(), e - b - kBegin.size());
    EXPECT_EQ(there.size(), here.size());
    EXPECT_TRUE(there == here);
    EXPECT_NE(here.find("label_regions: {"), std::string::npos);
}

}  // namespace
}  // namespace vexa::sema
