// Declaring into regions and the visibility of simple names, on hand-built regions.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tests/type_fixture.h"

namespace vexa::sema::testing {
namespace {

// Builds small region trees by hand and checks two things: which declarations may share a name in
// one region, and which declarations a simple name denotes from a given region. The fixture adds
// an analyzer to the types and package of TypeFixture; its helpers make unnamed declarations,
// which decl() names and passes through the checked path. Problems found there gather in the
// analyzer's diagnostics, and messages() returns them as text. Lookups go through visible(), which
// also moves the analyzer to the region asked from. The cache tests depend on order, since a
// lookup must come before the change it is meant to survive.
struct NamesFixture : TypeFixture {
    Analyzer a{db, nullptr, FileId(1), library_id(db, intern(db, "mylib")), VhdlVersion::Vhdl2008};

    NamesFixture() {
        // The position in this list is the file number, so "t.vhd" belongs to the FileId(1) given
        // to the analyzer above.
        db.file_paths = {"<builtin>", "t.vhd"};
        a.region = pkg;
    }
    Symbol sym(std::string_view s) { return intern_identifier(db, s); }
    // Sets no class, so it relies on the default class of ObjectData. The name stays empty here,
    // as in the other helpers, because decl() supplies it.
    Decl constant_decl(TypeId t) {
        ObjectData o;
        o.type = t;
        return Decl{{}, o, {}, {}};
    }
    Decl signal_decl(TypeId t, InterfaceKind iface = InterfaceKind::None) {
        ObjectData o;
        o.cls = ObjectClass::Signal;
        o.type = t;
        o.interface = iface;
        return Decl{{}, o, {}, {}};
    }
    // Without a result type this makes a procedure, despite the name. Every parameter is called
    // "p", so two declarations differ in their parameter and result types alone.
    Decl function_decl(std::vector<TypeId> params, std::optional<TypeId> result) {
        SubprogramData s;
        s.purity = result ? Purity::Pure : Purity::Procedure;
        for (TypeId p : params)
            s.params.push_back(
                object("p", ObjectClass::Constant, p, std::nullopt, InterfaceKind::Parameter));
        s.return_type = result;
        return Decl{{}, s, {}, {}};
    }
    // Declares at a distinct span each time, as separate source positions would.
    DeclId decl(RegionId r, std::string_view name, Decl d) {
        next_ += 10;
        return declare_checked(a, r, sym(name), std::move(d), next_, next_ + 1);
    }
    // Help text, where there is any, follows the message after " | ", so a table entry can check
    // both in one string.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& [f, d] : a.diagnostics)
            out.push_back(d.message + (d.help ? " | " + *d.help : ""));
        return out;
    }
    std::vector<DeclId> visible(RegionId r, std::string_view name) {
        // This stays set after the call, so later work with the analyzer starts from r.
        a.region = r;
        return visible_decls(a, sym(name));
    }
    uint32_t next_ = 100;
};

TEST(Declare, ExplicitEqualityHidesThePredefinedOneSilently) {
    NamesFixture f;
    DeclId eq = f.decl(f.pkg, "\"=\"", f.function_decl({f.integer, f.integer}, f.boolean));
    EXPECT_TRUE(f.messages().empty());
    // Looking up the region gives the remaining real equality and the new one; the predefined
    // integer equality has been taken out of the name lookup because its profile is the same.
    auto names = f.db.regions[f.pkg].lookup(f.sym("\"=\""));
    EXPECT_EQ(std::vector<DeclId>(names.begin(), names.end()),
              (std::vector<DeclId>{f.eq_real, eq}));
    // Still in the region's declarations, only no longer found by name.
    const auto& all = f.db.regions[f.pkg].decls;
    EXPECT_NE(std::find(all.begin(), all.end(), f.eq_int), all.end());
    // The order differs from the lookup above: the explicit declaration comes first here.
    EXPECT_EQ(f.visible(f.pkg, "\"=\""), (std::vector<DeclId>{eq, f.eq_real}));
}

TEST(Declare, HomographTable) {
    struct Case {
        const char* what;
        std::function<void(NamesFixture&)> run;
        std::vector<std::string> messages;
    };
    const std::string same_profile =
        "`f` is already declared in this region with the same parameter and result types";
    const std::string again = "`s` is already declared in this region | rename one of the two "
                              "declarations";
    const Case cases[] = {
        {"same profile through a subtype",
         [](NamesFixture& f) {
             // A subtype does not make a new profile: small counts as its base type integer, so
             // both functions take the same parameter.
             TypeId small = f.subtype("small", f.integer);
             f.decl(f.pkg, "f", f.function_decl({f.integer}, f.boolean));
             f.decl(f.pkg, "f", f.function_decl({small}, f.boolean));
         },
         {same_profile}},
        {"same profile after an earlier error",
         [](NamesFixture& f) {
             // The repeated s is reported first. After that the repeated f gives no message,
             // though the same pair is reported when it stands alone, as in the case above.
             f.decl(f.pkg, "s", f.constant_decl(f.integer));
             f.decl(f.pkg, "s", f.constant_decl(f.integer));
             f.decl(f.pkg, "f", f.function_decl({f.integer}, f.boolean));
             f.decl(f.pkg, "f", f.function_decl({f.integer}, f.boolean));
         },
         {again}},
        {"function and procedure",
         [](NamesFixture& f) {
             f.decl(f.pkg, "f", f.function_decl({f.integer}, f.boolean));
             // The result is part of the profile, and having none differs from having one, so the
             // two overload each other.
             f.decl(f.pkg, "f", f.function_decl({f.integer}, std::nullopt));
         },
         {}},
        {"different result types",
         [](NamesFixture& f) {
             f.decl(f.pkg, "f", f.function_decl({f.integer}, f.boolean));
             f.decl(f.pkg, "f", f.function_decl({f.integer}, f.integer));
         },
         {}},
        {"signal and constant",
         [](NamesFixture& f) {
             f.decl(f.pkg, "s", f.signal_decl(f.integer));
             f.decl(f.pkg, "s", f.constant_decl(f.integer));
         },
         {again}},
        {"port and architecture signal",
         [](NamesFixture& f) {
             RegionId ent = new_region(f.db, RegionKind::Entity, kRootRegion);
             RegionId arch = new_region(f.db, RegionKind::Architecture, kRootRegion);
             // Makes the architecture continue the entity's declarative region, so that its signal
             // s clashes with the port s although the two are in different region objects. The
             // link has to exist before the signal is declared.
             set_completes(f.db, arch, ent);
             f.decl(ent, "s", f.signal_decl(f.integer, InterfaceKind::Port));
             f.decl(arch, "s", f.signal_decl(f.integer));
         },
         {again}},
        {"component named like its entity",
         [](NamesFixture& f) {
             RegionId ent = new_region(f.db, RegionKind::Entity, kRootRegion);
             DeclId e =
                 f.decl(kLibraryRegion, "top", Decl{{}, EntityData{ent, {}, {}, {}}, {}, {}});
             RegionId arch = new_region(f.db, RegionKind::Architecture, kRootRegion);
             set_completes(f.db, arch, ent);
             // Stands for the entity's own name as seen inside it. The component top in the
             // architecture may reuse that name, unlike the port name in the case before.
             f.decl(ent, "top", Decl{{}, AliasData{e}, {}, {}});
             RegionId comp = new_region(f.db, RegionKind::Component, arch);
             f.decl(arch, "top", Decl{{}, ComponentData{comp, {}, {}}, {}, {}});
         },
         {}},
        {"a literal in two enumeration types",
         [](NamesFixture& f) {
             // Enumeration literals overload like functions without parameters, and `idle` has a
             // different type in each of the two.
             f.enum_type("state_a", {"idle", "run"});
             f.enum_type("state_b", {"idle", "stop"});
         },
         {}},
        {"a literal and a constant",
         [](NamesFixture& f) {
             TypeId c = f.enum_type("colour", {"red"});
             EnumerationLiteralData lit{c, 0};
             f.decl(f.pkg, "red", Decl{{}, lit, {}, {}});
             // A constant cannot be overloaded, so it clashes with the literal even though a
             // second literal would not.
             f.decl(f.pkg, "red", f.constant_decl(f.integer));
         },
         {"`red` is already declared in this region | rename one of the two declarations"}},
        {"design units of one name",
         [](NamesFixture& f) {
             // Both units go into the library region under one name, and the declaration check
             // accepts that without a message.
             RegionId r1 = new_region(f.db, RegionKind::Package, kRootRegion);
             RegionId r2 = new_region(f.db, RegionKind::Entity, kRootRegion);
             f.decl(kLibraryRegion, "u", Decl{{}, PackageData{r1, {}}, {}, {}});
             f.decl(kLibraryRegion, "u", Decl{{}, EntityData{r2, {}, {}, {}}, {}, {}});
         },
         {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, as diagnostics pile up in the analyzer and would carry over
        // to the next comparison.
        NamesFixture f;
        c.run(f);
        EXPECT_EQ(f.messages(), c.messages) << c.what;
    }
}

TEST(Declare, EntityNameDeclaredInsideReplacesItsAlias) {
    NamesFixture f;
    RegionId ent = new_region(f.db, RegionKind::Entity, kRootRegion);
    DeclId e = f.decl(kLibraryRegion, "top", Decl{{}, EntityData{ent, {}, {}, {}}, {}, {}});
    DeclId alias = f.decl(ent, "top", Decl{{}, AliasData{e}, {}, {}});
    // The signal takes the place of the alias for the entity's name, without a message.
    DeclId sig = f.decl(ent, "top", f.signal_decl(f.integer));
    EXPECT_TRUE(f.messages().empty());
    auto names = f.db.regions[ent].lookup(f.sym("top"));
    EXPECT_EQ(std::vector<DeclId>(names.begin(), names.end()), std::vector<DeclId>{sig});
    const auto& all = f.db.regions[ent].decls;
    // The alias is gone from the region's declarations altogether, unlike a hidden predefined
    // operator, which stays in that list and is merely not found by name.
    EXPECT_EQ(std::find(all.begin(), all.end(), alias), all.end());
}

TEST(Visibility, InnerDeclarationHidesUseVisibleOne) {
    NamesFixture f;
    f.constant("c", f.integer, std::nullopt);  // in the package
    RegionId ctx = new_region(f.db, RegionKind::Root, kRootRegion);
    add_use_entry(f.db, ctx, UseEntry::of_region(f.pkg));
    RegionId arch = new_region(f.db, RegionKind::Architecture, ctx);
    // This lookup finds the package's c and also fills the cache, so the one after the declaration
    // below shows whether the stale answer is dropped.
    EXPECT_EQ(f.visible(arch, "c").size(), 1u);
    DeclId own = f.decl(arch, "c", f.constant_decl(f.integer));
    EXPECT_EQ(f.visible(arch, "c"), std::vector<DeclId>{own});  // the cache saw the change
}

// The cache answers for nested regions through the nearest region that declares the name or
// holds use or library clauses; each kind of change must reach the lookups it alters, whichever
// region asked first.
TEST(Visibility, CachedLookupsFollowEveryKindOfChange) {
    struct Case {
        const char* what;
        // Makes a change after `c` was looked up from `proc` and `arch`; returns what `c`
        // denotes from `proc` afterwards (nullopt: the use-visible one of the package).
        std::function<std::optional<DeclId>(NamesFixture&, RegionId arch, RegionId proc,
                                            RegionId ctx)>
            change;
    };
    const Case cases[] = {
        {"declared in the middle region",
         [](NamesFixture& f, RegionId arch, RegionId, RegionId) -> std::optional<DeclId> {
             return f.decl(arch, "c", f.constant_decl(f.integer));
         }},
        {"declared in the innermost region",
         [](NamesFixture& f, RegionId, RegionId proc, RegionId) -> std::optional<DeclId> {
             return f.decl(proc, "c", f.constant_decl(f.integer));
         }},
        {"another name declared",
         [](NamesFixture& f, RegionId arch, RegionId proc, RegionId) -> std::optional<DeclId> {
             // Neither name is c, so the earlier answer must stay correct.
             f.decl(arch, "d", f.constant_decl(f.integer));
             f.decl(proc, "e", f.constant_decl(f.integer));
             return std::nullopt;
         }},
        {"use clause in the middle region",
         [](NamesFixture& f, RegionId arch, RegionId, RegionId) -> std::optional<DeclId> {
             RegionId other = new_region(f.db, RegionKind::Package, kRootRegion);
             DeclId c = f.decl(other, "c", f.constant_decl(f.integer));
             // The package's c remains use-visible through the outer region, so two constants are
             // now candidates, neither of them hiding the other.
             add_use_entry(f.db, arch, UseEntry::of_region(other));
             return c;  // among the use-visible ones
         }},
        {"declaration hidden",
         [](NamesFixture& f, RegionId arch, RegionId proc, RegionId) -> std::optional<DeclId> {
             DeclId mine = f.decl(arch, "c", f.constant_decl(f.integer));
             // Looks c up while the declaration is still in force, so the cache holds an answer
             // that the hiding on the next line makes wrong.
             EXPECT_EQ(f.visible(proc, "c"), std::vector<DeclId>{mine});
             hide_decl(f.db, arch, mine);
             return std::nullopt;
         }},
        {"trial declaration cut back",
         [](NamesFixture& f, RegionId arch, RegionId proc, RegionId) -> std::optional<DeclId> {
             // The mark must be taken before the trial declaration, because cutting back removes
             // what was added after it. The lookup in between leaves a cached answer that names a
             // removed declaration.
             TrialMark mark = f.db.trial_mark();
             DeclId trial = f.decl(arch, "c", f.constant_decl(f.integer));
             EXPECT_EQ(f.visible(proc, "c"), std::vector<DeclId>{trial});
             f.db.cut_back(mark);
             return std::nullopt;
         }},
    };
    for (const Case& c : cases) {
        NamesFixture f;
        DeclId used = f.constant("c", f.integer, std::nullopt);  // in the package
        RegionId ctx = new_region(f.db, RegionKind::Root, kRootRegion);
        add_use_entry(f.db, ctx, UseEntry::of_region(f.pkg));
        RegionId arch = new_region(f.db, RegionKind::Architecture, ctx);
        RegionId proc = new_region(f.db, RegionKind::Process, arch);
        // Both nested regions ask before the change, so each has had the chance to cache the
        // package's c.
        EXPECT_EQ(f.visible(proc, "c"), std::vector<DeclId>{used}) << c.what;
        EXPECT_EQ(f.visible(arch, "c"), std::vector<DeclId>{used}) << c.what;
        std::optional<DeclId> now = c.change(f, arch, proc, ctx);
        f.decl(proc, "later", f.constant_decl(f.integer));  // a declaration after the change
        for (RegionId r : {proc, arch, ctx}) {
            // Set ahead of the comparison because visible() changes it and C++ does not fix the
            // order in which the two arguments are evaluated.
            f.a.region = r;
            // The cached answer is compared with one computed afresh, for the changed region as
            // well as those inside and outside it.
            EXPECT_EQ(f.visible(r, "c"), compute_visible_decls(f.a, r, f.sym("c"))) << c.what;
        }
        std::vector<DeclId> got = f.visible(proc, "c");
        if (!now) {
            EXPECT_EQ(got, std::vector<DeclId>{used}) << c.what;
        } else {
            // Membership is enough here: after the added use clause the package's c is in the list
            // as well, so the exact list depends on the case.
            EXPECT_NE(std::find(got.begin(), got.end(), *now), got.end()) << c.what;
        }
    }
}

TEST(Visibility, OverloadsInnermostFirstAndSameProfileHidden) {
    NamesFixture f;
    RegionId arch = new_region(f.db, RegionKind::Architecture, kRootRegion);
    RegionId proc = new_region(f.db, RegionKind::Process, arch);
    DeclId outer = f.decl(arch, "g", f.function_decl({f.integer}, f.boolean));
    DeclId other = f.decl(arch, "g", f.function_decl({f.real}, f.boolean));
    DeclId inner = f.decl(proc, "g", f.function_decl({f.integer}, f.boolean));
    // The inner g(integer) hides the outer one of the same profile, while g(real) still shows
    // through after it. From the architecture, the declaration in the process is not seen at all.
    EXPECT_EQ(f.visible(proc, "g"), (std::vector<DeclId>{inner, other}));
    EXPECT_EQ(f.visible(arch, "g"), (std::vector<DeclId>{outer, other}));
}

TEST(Visibility, UseVisibleHomographsAreAllReturnedInDeclarationOrder) {
    NamesFixture f;
    RegionId p1 = new_region(f.db, RegionKind::Package, kRootRegion);
    RegionId p2 = new_region(f.db, RegionKind::Package, kRootRegion);
    DeclId c2 = f.decl(p2, "c", f.constant_decl(f.integer));
    DeclId c1 = f.decl(p1, "c", f.constant_decl(f.integer));
    DeclId g1 = f.decl(p1, "g", f.function_decl({f.integer}, f.boolean));
    DeclId g2 = f.decl(p2, "g", f.function_decl({f.real}, f.boolean));
    RegionId unit = new_region(f.db, RegionKind::Root, kRootRegion);
    add_use_entry(f.db, unit, UseEntry::of_region(p1));
    add_use_entry(f.db, unit, UseEntry::of_region(p2));
    // The use entries name p1 before p2, but c2 was declared first and so comes first. The order
    // of declaration decides, not the order of the use clauses.
    EXPECT_EQ(f.visible(unit, "c"), (std::vector<DeclId>{c2, c1}));
    EXPECT_EQ(f.visible(unit, "g"), (std::vector<DeclId>{g1, g2}));
}

TEST(Visibility, WorkIsTheWorkingLibraryUnlessDeclared) {
    NamesFixture f;
    RegionId unit = new_region(f.db, RegionKind::Root, kRootRegion);
    // Nothing declares `work` here; the name falls back to the analyzer's own library.
    EXPECT_EQ(f.visible(unit, "work"), std::vector<DeclId>{f.db.libraries[f.a.library].decl});
    RegionId arch = new_region(f.db, RegionKind::Architecture, unit);
    DeclId sig = f.decl(arch, "work", f.signal_decl(f.integer));
    // An ordinary declaration of that name takes precedence over the fallback.
    EXPECT_EQ(f.visible(arch, "work"), std::vector<DeclId>{sig});
}

TEST(Visibility, LibraryClauseReachesNestedRegions) {
    NamesFixture f;
    LibraryId ieee = library_id(f.db, f.sym("ieee"));
    RegionId unit = new_region(f.db, RegionKind::Root, kRootRegion);
    add_library_clause(f.db, unit, ieee);
    RegionId arch = new_region(f.db, RegionKind::Architecture, unit);
    RegionId proc = new_region(f.db, RegionKind::Process, arch);
    EXPECT_EQ(f.visible(proc, "ieee"), std::vector<DeclId>{f.db.libraries[ieee].decl});
    // The clause belongs to the unit's region and works inward from there; the root region around
    // it must not see the library.
    EXPECT_TRUE(f.visible(kRootRegion, "ieee").empty());
}

TEST(Visibility, VersionGatedDeclarationsOfPackages) {
    struct Case {
        VhdlVersion version;
        bool builtin_file;
        bool sees_2008, sees_2019;
    };
    // Each version also sees what earlier ones introduced: 2008 sees integer_vector but not
    // direction, and 2019 sees both. The last row analyses a builtin file as 1993 and still sees
    // both, so the gate does not apply to such files.
    const Case cases[] = {
        {VhdlVersion::Vhdl1993, false, false, false}, {VhdlVersion::Vhdl2002, false, false, false},
        {VhdlVersion::Vhdl2008, false, true, false},  {VhdlVersion::Vhdl2019, false, true, true},
        {VhdlVersion::Vhdl1993, true, true, true},
    };
    for (const Case& c : cases) {
        NamesFixture f;
        DeclId v08 = f.decl(f.pkg, "integer_vector", f.constant_decl(f.integer));
        DeclId v19 = f.decl(f.pkg, "direction", f.constant_decl(f.integer));
        f.db.since_2008_decls.insert(v08);
        f.db.since_2019_decls.insert(v19);
        // It is the file doing the lookup that is marked as builtin, not the one that holds the
        // declarations.
        if (c.builtin_file) f.db.builtin_files.push_back(f.a.file);
        f.a.version = c.version;
        RegionId unit = new_region(f.db, RegionKind::Root, kRootRegion);
        add_use_entry(f.db, unit, UseEntry::of_region(f.pkg));
        EXPECT_EQ(!f.visible(unit, "integer_vector").empty(), c.sees_2008)
            << int(c.version) << c.builtin_file;
        EXPECT_EQ(!f.visible(unit, "direction").empty(), c.sees_2019)
            << int(c.version) << c.builtin_file;
    }
}

}  // namespace
}  // namespace vexa::sema::testing
