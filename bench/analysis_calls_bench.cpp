// Analysis of operator calls on logic vectors with ieee.std_logic_1164 and ieee.numeric_std
// used: constant expressions of their overloaded logical, arithmetic and relational operators
// (and of the predefined ones), each analysed against its declared type; and calls of a
// subprogram with anonymous generic parameter types. Reports calls analysed per second.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/design.h"
#include "vhdl-syntax/node_kind.h"

namespace {

using namespace vexa::sema;

constexpr std::string_view kObjects =
    "library ieee;\n"
    "use ieee.std_logic_1164.all;\n"
    "use ieee.numeric_std.all;\n"
    "package objects is\n"
    "  signal a, b2, c, d : std_logic_vector(7 downto 0);\n"
    "  signal x, y : unsigned(7 downto 0);\n"
    "  signal k : signed(7 downto 0);\n"
    "end package;\n";

// The package of objects, with ieee.std_logic_1164 and ieee.numeric_std loaded for it.
struct Fixture {
    Design design = new_design(VhdlVersion::Vhdl2008);
    std::vector<RegionId> used;  // STANDARD, the two ieee packages, the objects
    bool ok = false;

    Fixture() {
        ok = add_source_file(design, "work", "objects.vhd", std::string(kObjects), false,
                             VhdlVersion::Vhdl2008);
        Db& db = design.db;
        used.push_back(*db.standard_types.standard_region);
        auto package_region = [&](std::string_view lib, std::string_view unit) {
            auto l = find_library(db, intern(db, lib));
            if (!l) return;
            const auto& units = db.libraries[*l].units;
            auto it = units.find(intern(db, unit));
            if (it != units.end()) used.push_back(db.decls[it->second].as<PackageData>().region);
        };
        package_region("ieee", "std_logic_1164");
        package_region("ieee", "numeric_std");
        package_region("work", "objects");
        ok &= used.size() == 4;
    }
};

// `constants` constant declarations, each with a logical, an arithmetic or a relational
// expression of several operator calls.
std::string expressions_text(int constants) {
    std::string s = "package uses is\n";
    for (int i = 0; i < constants; ++i) {
        switch (i % 3) {
        case 0:
            s += fmt::format("  constant c{} : std_logic_vector := ((a and b2) or (c xor d)) "
                             "nand ((a nor b2) xnor (not c));\n",
                             i);
            break;
        case 1:
            s += fmt::format("  constant c{} : unsigned := (x + y) * (x - 1) + (y + {}) - x;\n", i,
                             i % 7);
            break;
        default:
            s += fmt::format("  constant c{} : boolean := (x + 1 = y) and (k < 3) and (x /= y) "
                             "and not (k = 0);\n",
                             i);
            break;
        }
    }
    return s + "end package;\n";
}

void BM_OperatorCalls(benchmark::State& state) {
    Fixture f;
    Db& db = f.design.db;
    if (!f.ok) {
        state.SkipWithError("the ieee packages or the objects did not analyse");
        return;
    }
    std::string text = expressions_text(static_cast<int>(state.range(0)));
    FileId file = register_file(f.design, "uses.vhd", text, false);
    auto record = std::make_shared<SourceRecord>();
    record->text = f.design.files.text(file);
    auto parsed = vexa::syntax::parse_design_file(*record->text, VhdlVersion::Vhdl2008, {}, false);
    record->tree = std::move(parsed.tree);
    record->file = file;
    record->version = VhdlVersion::Vhdl2008;
    using vexa::syntax::NodeKind;
    std::vector<std::pair<vexa::syntax::NodeRef, vexa::syntax::NodeRef>> decls;
    size_t calls = 0;
    for (uint32_t i = 0; i < record->tree.nodes.size(); ++i) {
        NodeKind k = record->tree.nodes[i].kind;
        if (k == NodeKind::BinaryExpr || k == NodeKind::UnaryExpr) ++calls;
        if (k != NodeKind::ConstantDecl) continue;
        std::vector<vexa::syntax::NodeRef> children;
        for (auto c : record->node(i).children()) children.push_back(c);
        decls.emplace_back(children.front(), children.back());
    }
    LibraryId work = *find_library(db, intern(db, "work"));
    RegionId scope = new_region(db, RegionKind::Root, kRootRegion);
    for (RegionId r : f.used) add_use_entry(db, scope, UseEntry::of_region(r));
    for (auto _ : state) {
        TrialMark mark = db.trial_mark();
        Analyzer a(db, {}, file, work, VhdlVersion::Vhdl2008);
        a.file_tree = record;
        a.region = scope;
        size_t failed = 0;
        for (const auto& [mark_node, expr] : decls) {
            auto t = analyze_subtype_indication(a, mark_node);
            failed += !t || !analyze_expr(a, expr, Expectation{t});
        }
        if (failed || !a.diagnostics.empty()) {
            state.SkipWithError(fmt::format("{} expressions failed: {}", failed,
                                            a.diagnostics.empty()
                                                ? std::string()
                                                : a.diagnostics.front().second.message)
                                    .c_str());
            break;
        }
        db.cut_back(mark);
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

constexpr std::string_view kGenericTyped =
    "package gt is\n"
    "  function count (x : type is array (type is (<>)) of type is private) return natural;\n"
    "end package;\n"
    "package body gt is\n"
    "  function count (x : type is array (type is (<>)) of type is private) return natural is\n"
    "    variable n : natural := 0;\n"
    "  begin\n"
    "    for i in x'range loop n := n + 1; end loop;\n"
    "    return n;\n"
    "  end function;\n"
    "end package body;\n";

// Calls of a subprogram with anonymous generic parameter types, over three argument types: one
// copy per type, the other calls answered by the memo of copies.
void BM_GenericTypedCalls(benchmark::State& state) {
    Design design = new_design(VhdlVersion::Vhdl2019);
    Db& db = design.db;
    if (!add_source_file(design, "work", "gt.vhd", std::string(kGenericTyped), false,
                         VhdlVersion::Vhdl2019)) {
        state.SkipWithError("the generic-typed package did not analyse");
        return;
    }
    int calls = static_cast<int>(state.range(0));
    std::string text = "package uses is\n";
    static constexpr std::string_view kArgs[] = {"bit_vector'(\"0110\")", "string'(\"abc\")",
                                                 "boolean_vector'(true, false)"};
    for (int i = 0; i < calls; ++i)
        text += fmt::format("  constant c{} : natural := count({});\n", i, kArgs[i % 3]);
    text += "end package;\n";
    FileId file = register_file(design, "uses.vhd", text, false);
    auto record = std::make_shared<SourceRecord>();
    record->text = design.files.text(file);
    auto parsed = vexa::syntax::parse_design_file(*record->text, VhdlVersion::Vhdl2019, {}, false);
    record->tree = std::move(parsed.tree);
    record->file = file;
    record->version = VhdlVersion::Vhdl2019;
    using vexa::syntax::NodeKind;
    std::vector<std::pair<vexa::syntax::NodeRef, vexa::syntax::NodeRef>> decls;
    for (uint32_t i = 0; i < record->tree.nodes.size(); ++i) {
        if (record->tree.nodes[i].kind != NodeKind::ConstantDecl) continue;
        std::vector<vexa::syntax::NodeRef> children;
        for (auto c : record->node(i).children()) children.push_back(c);
        decls.emplace_back(children.front(), children.back());
    }
    LibraryId work = *find_library(db, intern(db, "work"));
    RegionId scope = new_region(db, RegionKind::Root, kRootRegion);
    add_use_entry(db, scope, UseEntry::of_region(*db.standard_types.standard_region));
    auto gt = db.libraries[work].units.find(intern(db, "gt"));
    add_use_entry(db, scope, UseEntry::of_region(db.decls[gt->second].as<PackageData>().region));
    for (auto _ : state) {
        TrialMark mark = db.trial_mark();
        Analyzer a(db, {}, file, work, VhdlVersion::Vhdl2019);
        a.file_tree = record;
        a.region = scope;
        size_t failed = 0;
        for (const auto& [mark_node, expr] : decls) {
            auto t = analyze_subtype_indication(a, mark_node);
            failed += !t || !analyze_expr(a, expr, Expectation{t});
        }
        if (failed || !a.diagnostics.empty() || a.call_copies.size() != 3) {
            state.SkipWithError(fmt::format("{} calls failed, {} copies: {}", failed,
                                            a.call_copies.size(),
                                            a.diagnostics.empty()
                                                ? std::string()
                                                : a.diagnostics.front().second.message)
                                    .c_str());
            break;
        }
        db.cut_back(mark);
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_OperatorCalls)->Arg(1250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenericTypedCalls)->Arg(1200)->Unit(benchmark::kMillisecond);
