// The declarations of each built-in package, as the analyser makes them, against a table of
// the packages' interfaces: kind, name, parameter type marks and return type mark, in
// declaration order. A missing, extra, misspelt or misplaced declaration is named in the
// failure. Every package is loaded once, into one design per version, for the whole suite.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/design.h"
#include "vhdl-sema/libraries/builtin_sources.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;

struct InventoryRow {
    const char* package;  // library.unit
    const char* version;  // of the design that loads it
    const char* kind;
    const char* name;
    const char* params;  // type marks, comma separated
    const char* result;
};

constexpr InventoryRow kRows[] = {
#include "vhdl-sema/tests/builtin_inventory.inc"
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string render(std::string_view kind, std::string_view name, std::string_view params,
                   std::string_view result) {
    std::string out = fmt::format("{} {}", kind, name);
    if (!params.empty()) out += fmt::format(" ({})", params);
    if (!result.empty()) out += fmt::format(" return {}", result);
    return out;
}

VhdlVersion version_of(std::string_view v) {
    if (v == "1993") return VhdlVersion::Vhdl1993;
    if (v == "2002") return VhdlVersion::Vhdl2002;
    if (v == "2019") return VhdlVersion::Vhdl2019;
    return VhdlVersion::Vhdl2008;
}

// A type mark as the table writes it.
std::string mark(const Db& db, TypeId t) {
    std::string name = lower(type_display_name(db, t));
    return name.empty() ? "?" : name;
}

std::string param_marks(const Db& db, const SubprogramData& s) {
    std::vector<std::string> marks;
    for (DeclId p : s.params)
        if (auto* o = db.decls[p].get_if<ObjectData>()) marks.push_back(mark(db, o->type));
    return fmt::format("{}", fmt::join(marks, ","));
}

std::string subprogram_row(const Db& db, std::string_view kind, std::string_view name,
                           const SubprogramData& s) {
    return render(kind, name, param_marks(db, s), s.return_type ? mark(db, *s.return_type) : "");
}

const char* object_kind(ObjectClass c) {
    switch (c) {
    case ObjectClass::Constant:
        return "constant";
    case ObjectClass::Signal:
        return "signal";
    case ObjectClass::Variable:
        return "variable";
    default:
        return "file";
    }
}

constexpr const char* kDeclKindWords[kDeclKindCount] = {
    "library",   "package", "entity",    "architecture", "component",  "context",
    "configuration", "type", "subtype",  "literal",      "unit",       "object",
    "alias",     "alias",   "view",      "subprogram",   "attribute",  "group template",
    "group",     "label",   "loop parameter"};

// The declaration an alias names, through aliases of aliases.
DeclId alias_target(const Db& db, DeclId alias) {
    DeclId target = db.decls[alias].as<AliasData>().target;
    for (int guard = 0; guard < 64; ++guard) {
        const AliasData* next = db.decls[target].get_if<AliasData>();
        if (!next) break;
        target = next->target;
    }
    return target;
}

// The declarations of a package region, rendered as the table's rows. The methods of a
// protected type follow its declaration, or its completion when an incomplete declaration came
// first. Enumeration literals, units, generics, implicit operations and the implicit aliases
// that an alias of a type brings (they share its span) are left out.
std::vector<std::string> analysed_rows(const Db& db, RegionId region) {
    struct Keyed {
        uint32_t key, seq;
        std::string row;
    };
    std::vector<Keyed> rows;
    auto add = [&](uint32_t key, std::string row) {
        rows.push_back({key, static_cast<uint32_t>(rows.size()), std::move(row)});
    };
    std::vector<Span> alias_spans;
    for (DeclId id : db.regions[region].decls) {
        const Decl& d = db.decls[id];
        std::string name = lower(db.text(d.name));
        switch (d.kind()) {
        case DeclKind::Type: {
            const TypeId t = d.as<TypeDeclData>().type;
            if (db.types[t].get_if<GenericDef>()) break;
            add(id.value, render("type", name, "", ""));
            if (auto* p = db.types[t].get_if<ProtectedDef>())
                for (DeclId m : db.regions[p->region].decls)
                    if (auto* s = db.decls[m].get_if<SubprogramData>(); s && !s->is_predefined())
                        add(std::max(m.value, id.value),
                            subprogram_row(db, "method",
                                           name + "." + lower(db.text(db.decls[m].name)), *s));
            break;
        }
        case DeclKind::Subtype:
            add(id.value, render("subtype", name, "", ""));
            break;
        case DeclKind::Object: {
            const ObjectData& o = d.as<ObjectData>();
            if (o.interface != InterfaceKind::None) break;
            bool typed = o.cls == ObjectClass::Constant;
            add(id.value, render(object_kind(o.cls), name, "", typed ? mark(db, o.type) : ""));
            break;
        }
        case DeclKind::Subprogram: {
            const SubprogramData& s = d.as<SubprogramData>();
            if (s.is_predefined()) break;
            add(id.value, subprogram_row(db, s.is_function() ? "function" : "procedure", name, s));
            break;
        }
        case DeclKind::Alias: {
            if (std::find(alias_spans.begin(), alias_spans.end(), d.span) != alias_spans.end())
                break;
            alias_spans.push_back(d.span);
            DeclId target = alias_target(db, id);
            if (auto* s = db.decls[target].get_if<SubprogramData>())
                add(id.value, subprogram_row(db, "alias", name, *s));
            else
                add(id.value, render("alias", name, "", ""));
            break;
        }
        case DeclKind::ObjectAlias:
            add(id.value, render("alias", name, "", ""));
            break;
        case DeclKind::Package:
            if (db.formal_packages.count(id)) break;
            add(id.value, render("package", name, "", ""));
            break;
        case DeclKind::EnumerationLiteral:
        case DeclKind::Unit:
        case DeclKind::Label:
            break;
        default:
            add(id.value, render(kDeclKindWords[static_cast<int>(d.kind())], name, "", ""));
            break;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.seq < b.seq;
    });
    std::vector<std::string> out;
    for (Keyed& k : rows) out.push_back(std::move(k.row));
    return out;
}

std::string_view kind_and_name(std::string_view row) {
    size_t space = row.find(' ');
    size_t end = row.find(' ', space + 1);
    return row.substr(0, end);
}

// The differences of two row lists, one line each: rows of the table not made ("missing"), rows
// made and not in the table ("extra"), a row that differs from the table's row of the same
// kind and name at that place ("differs"), and rows in another order ("moved").
std::vector<std::string> compare_rows(const std::vector<std::string>& want,
                                      const std::vector<std::string>& got) {
    const size_t n = want.size(), m = got.size();
    std::vector<uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return lcs[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = want[i] == got[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));

    std::vector<std::string> out;
    std::vector<std::string> missing, extra;
    std::vector<std::string> all_missing, all_extra;
    auto flush = [&] {
        // Pair rows of one kind and name within the gap.
        for (std::string& w : missing) {
            auto it = std::find_if(extra.begin(), extra.end(), [&](const std::string& g) {
                return !g.empty() && kind_and_name(g) == kind_and_name(w);
            });
            if (it != extra.end() && std::count(all_extra.begin(), all_extra.end(), w) == 0) {
                out.push_back(fmt::format("differs: table `{}`, analysed `{}`", w, *it));
                it->clear();
                w.clear();
            }
        }
        // One row for one row: a misspelt name.
        auto left = [](const std::vector<std::string>& v) {
            return std::count_if(v.begin(), v.end(), [](const std::string& r) { return !r.empty(); });
        };
        if (left(missing) == 1 && left(extra) == 1) {
            auto w = std::find_if(missing.begin(), missing.end(), [](auto& r) { return !r.empty(); });
            auto g = std::find_if(extra.begin(), extra.end(), [](auto& r) { return !r.empty(); });
            out.push_back(fmt::format("differs: table `{}`, analysed `{}`", *w, *g));
            w->clear();
            g->clear();
        }
        for (const std::string& w : missing)
            if (!w.empty()) out.push_back("missing: " + w);
        for (const std::string& g : extra)
            if (!g.empty()) out.push_back("extra:   " + g);
        missing.clear();
        extra.clear();
    };
    // First pass: every unmatched row, to tell moved rows from missing and extra ones.
    for (size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && want[i] == got[j]) {
            ++i, ++j;
        } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            all_missing.push_back(want[i++]);
        } else {
            all_extra.push_back(got[j++]);
        }
    }
    for (size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && want[i] == got[j]) {
            flush();
            ++i, ++j;
        } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            const std::string& w = want[i++];
            if (std::count(all_extra.begin(), all_extra.end(), w))
                out.push_back("moved:   " + w);
            else
                missing.push_back(w);
        } else {
            const std::string& g = got[j++];
            if (!std::count(all_missing.begin(), all_missing.end(), g)) extra.push_back(g);
        }
    }
    flush();
    return out;
}

struct Group {
    std::string package;
    std::string version;
    std::vector<const InventoryRow*> rows;
};

void PrintTo(const Group& g, std::ostream* os) { *os << g.package << " at " << g.version; }

std::vector<Group> groups() {
    std::vector<Group> out;
    for (const InventoryRow& r : kRows) {
        if (out.empty() || out.back().package != r.package || out.back().version != r.version)
            out.push_back({r.package, r.version, {}});
        out.back().rows.push_back(&r);
    }
    return out;
}

// The table's rows, each type mark that names an alias of a type replaced by the type's name
// (the analysed declaration knows the type, not the name it was written with).
std::vector<std::string> table_rows(const Db& db, RegionId region, const Group& g) {
    std::map<std::string, std::string, std::less<>> type_aliases;
    for (DeclId id : db.regions[region].decls)
        if (db.decls[id].get_if<AliasData>()) {
            const Decl& target = db.decls[alias_target(db, id)];
            if (auto* t = target.get_if<TypeDeclData>())
                type_aliases.emplace(lower(db.text(db.decls[id].name)), mark(db, t->type));
            else if (auto* st = target.get_if<SubtypeData>())
                type_aliases.emplace(lower(db.text(db.decls[id].name)), mark(db, st->type));
        }
    auto resolve = [&](std::string_view m) {
        auto it = type_aliases.find(m);
        return it == type_aliases.end() ? std::string(m) : it->second;
    };
    std::vector<std::string> out;
    for (const InventoryRow* r : g.rows) {
        std::vector<std::string> params;
        for (std::string_view rest = r->params; !rest.empty();) {
            size_t comma = rest.find(',');
            params.push_back(resolve(rest.substr(0, comma)));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        out.push_back(render(r->kind, r->name, fmt::format("{}", fmt::join(params, ",")),
                             resolve(r->result)));
    }
    return out;
}

class BuiltinInventory : public ::testing::TestWithParam<Group> {
protected:
    // Loads every package of the table into one design per version.
    static void SetUpTestSuite() {
        designs_ = new std::map<VhdlVersion, Design>();
        load_diagnostics_ = new std::map<std::string, std::vector<std::string>>();
        for (const Group& g : groups()) {
            VhdlVersion v = version_of(g.version);
            auto it = designs_->find(v);
            if (it == designs_->end()) it = designs_->emplace(v, new_design(v)).first;
            Design& d = it->second;
            std::string_view pkg = g.package;
            size_t dot = pkg.find('.');
            LibraryId lib = library_id(d.db, intern(d.db, pkg.substr(0, dot)));
            size_t recorded = d.diagnostics.size();
            DiagList diags = load_builtin_unit(d, v, lib, intern(d.db, pkg.substr(dot + 1)));
            auto& lines = (*load_diagnostics_)[key(g)];
            for (const auto& [file, diag] : diags)
                lines.push_back(fmt::format("{}: {}", d.files.path(file), diag.message));
            for (size_t i = recorded; i < d.diagnostics.size(); ++i)
                lines.push_back(testing::render_line(d, d.diagnostics[i]));
        }
    }
    static void TearDownTestSuite() {
        delete designs_;
        delete load_diagnostics_;
        designs_ = nullptr;
        load_diagnostics_ = nullptr;
    }
    static std::string key(const Group& g) { return g.package + "@" + g.version; }

    static std::map<VhdlVersion, Design>* designs_;
    static std::map<std::string, std::vector<std::string>>* load_diagnostics_;
};

std::map<VhdlVersion, Design>* BuiltinInventory::designs_ = nullptr;
std::map<std::string, std::vector<std::string>>* BuiltinInventory::load_diagnostics_ = nullptr;

TEST_P(BuiltinInventory, DeclarationsMatchTheTable) {
    const Group& g = GetParam();
    const std::vector<std::string>& diags = (*load_diagnostics_)[key(g)];
    EXPECT_TRUE(diags.empty()) << fmt::format("{}", fmt::join(diags, "\n"));

    Design& d = designs_->at(version_of(g.version));
    std::string_view pkg = g.package;
    size_t dot = pkg.find('.');
    auto lib = find_library(d.db, intern(d.db, pkg.substr(0, dot)));
    ASSERT_TRUE(lib.has_value());
    const auto& units = d.db.libraries[*lib].units;
    auto unit = units.find(intern_identifier(d.db, pkg.substr(dot + 1)));
    ASSERT_NE(unit, units.end()) << g.package << " was not loaded";
    const PackageData* p = d.db.decls[unit->second].get_if<PackageData>();
    ASSERT_NE(p, nullptr);

    std::vector<std::string> diff =
        compare_rows(table_rows(d.db, p->region, g), analysed_rows(d.db, p->region));
    EXPECT_TRUE(diff.empty()) << g.package << " at " << g.version << ", " << diff.size()
                              << " differences:\n  " << fmt::format("{}", fmt::join(diff, "\n  "));
}

std::string group_name(const ::testing::TestParamInfo<Group>& info) {
    std::string out = info.param.package + "_" + info.param.version;
    for (char& c : out)
        if (c == '.') c = '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Packages, BuiltinInventory, ::testing::ValuesIn(groups()), group_name);

// Every package text of the loader's tables has rows, but STANDARD (whose implicit operations
// have tables of their own), the package instances and the context declarations.
TEST(InventoryCoverage, EveryBuiltinPackageHasRows) {
    std::vector<std::string> without;
    for (auto table : {BuiltinTable::Main, BuiltinTable::Vhdl93, BuiltinTable::Legacy,
                       BuiltinTable::LegacyTextio})
        for (const BuiltinPackage& row : builtin_table(table)) {
            std::string name = fmt::format("{}.{}", row.library, row.unit);
            if (name == "std.standard" || name == "ieee.fixed_pkg" || name == "ieee.float_pkg" ||
                name == "ieee.ieee_std_context" || name == "ieee.ieee_bit_context")
                continue;
            bool found = std::any_of(std::begin(kRows), std::end(kRows),
                                     [&](const InventoryRow& r) { return r.package == name; });
            if (!found) without.push_back(name);
        }
    EXPECT_TRUE(without.empty()) << fmt::format("{}", fmt::join(without, ", "));
}

// The comparison itself: a misspelt overload, a missing and an extra row, and a moved one.
TEST(InventoryComparison, NamesEachKindOfDifference) {
    std::vector<std::string> want = {"type t", "function f (t) return t", "function g (t) return t",
                                     "procedure p (t)", "subtype s", "constant k return t"};
    std::vector<std::string> got = {"type t", "function f (t) return s", "procedure p (t)",
                                    "constant k return t", "subtype s", "function h (t) return t"};
    testing::expect_lines(compare_rows(want, got),
                          {"differs: table `function f (t) return t`, analysed `function f (t) return s`",
                           "missing: function g (t) return t", "moved:   subtype s",
                           "extra:   function h (t) return t"});
    EXPECT_TRUE(compare_rows(want, want).empty());
    testing::expect_lines(compare_rows({"type t", "function \"and\" (t) return t", "subtype s"},
                                       {"type t", "function \"andd\" (t) return t", "subtype s"}),
                          {"differs: table `function \"and\" (t) return t`, analysed `function "
                           "\"andd\" (t) return t`"});
}

}  // namespace
}  // namespace vexa::sema

namespace vexa::sema::testing {
namespace {

// A design that uses every package the loader offers at its version analyses cleanly. Before
// VHDL-2008 the packages written for VHDL-2008 are loaded at VHDL-2008 and need the VHDL-2008
// numeric_std: they are used in a design of their own, which loads it first.
TEST(BuiltinPackages, EveryPackageInADesignOfEachVersion) {
    const std::string classic =
        "library ieee;\nuse std.textio.all;\n"
        "use ieee.std_logic_1164.all; use ieee.numeric_std.all; use ieee.numeric_bit.all;\n"
        "use ieee.math_real.all; use ieee.math_complex.all;\n"
        "use ieee.std_logic_textio.all; use ieee.std_logic_arith.all;\n"
        "use ieee.std_logic_unsigned.all; use ieee.std_logic_signed.all;\n"
        "use ieee.std_logic_misc.all;\n";
    const std::string since_2008 =
        "library ieee;\nuse ieee.fixed_float_types.all; use ieee.fixed_generic_pkg;\n"
        "use ieee.fixed_pkg.all; use ieee.float_generic_pkg; use ieee.float_pkg.all;\n"
        "use ieee.numeric_std_unsigned.all; use ieee.numeric_bit_unsigned.all;\n";
    const std::string contexts = "context ieee.ieee_std_context;\ncontext ieee.ieee_bit_context;\n";
    const std::string unit = "entity e is end;\n";
    struct Case {
        VhdlVersion version;
        std::string text;
    } cases[] = {
        {VhdlVersion::Vhdl1993, classic + unit},
        {VhdlVersion::Vhdl2002, classic + unit},
        {VhdlVersion::Vhdl1993, since_2008 + unit},
        {VhdlVersion::Vhdl2008, classic + since_2008 + contexts + "use std.env.all;\n" + unit},
        {VhdlVersion::Vhdl2019, classic + since_2008 + contexts +
                                    "use std.env.all; use std.reflection.all;\n" + unit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(syntax::version_display_name(c.version)));
        AnalysisHarness h(c.version);
        h.add("all.vhd", c.text, "work", c.version);
        std::vector<std::string> lines;
        for (const auto& r : h.design().diagnostics) lines.push_back(render_line(h.design(), r));
        expect_lines(lines, {});
    }
}

}  // namespace
}  // namespace vexa::sema::testing
