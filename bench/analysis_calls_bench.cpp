// Analysis of operator calls on nine-valued logic vectors: the shape of std_logic_1164 and
// numeric_std (a logic type, its vectors, unsigned and signed, and their overloaded logical,
// arithmetic and relational operators) declared in one package, and constant expressions of
// such operators analysed where it is used. Reports operator calls analysed per second.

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

constexpr std::string_view kLogicPackage =
    "package logic is\n"
    "  type std_ulogic is ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');\n"
    "  type std_ulogic_vector is array (natural range <>) of std_ulogic;\n"
    "  subtype std_logic_vector is std_ulogic_vector;\n"
    "  type unsigned is array (natural range <>) of std_ulogic;\n"
    "  type signed is array (natural range <>) of std_ulogic;\n"
    "end package;\n";

struct Fixture {
    Design design = new_design(VhdlVersion::Vhdl2008);
    RegionId region;

    TypeId type(std::string_view name) {
        Db& db = design.db;
        Symbol s = intern(db, name);
        for (RegionId r : {region, *db.standard_types.standard_region})
            for (DeclId d : db.regions[r].lookup(s)) {
                if (auto* t = db.decls[d].get_if<TypeDeclData>()) return t->type;
                if (auto* t = db.decls[d].get_if<SubtypeData>()) return t->type;
            }
        return db.standard_types.universal_integer;
    }

    void function(std::string_view name, std::vector<std::string_view> params,
                  std::string_view result) {
        Db& db = design.db;
        RegionId scope = new_region(db, RegionKind::Subprogram, region);
        SubprogramData sub;
        sub.return_type = type(result);
        sub.body = SubprogramImpl::with_body(nullptr);
        sub.scope = scope;
        const char* names[] = {"l", "r"};
        for (size_t i = 0; i < params.size(); ++i) {
            ObjectData o;
            o.type = type(params[i]);
            o.interface = InterfaceKind::Parameter;
            sub.params.push_back(
                declare(db, scope, Decl{intern(db, names[i]), std::move(o), scope, FileId(0), {}}));
        }
        Symbol s = intern(db, name);
        declare(db, region, Decl{s, std::move(sub), region, FileId(0), {}});
    }

    void object(std::string_view name, std::string_view type_name) {
        Db& db = design.db;
        ObjectData o;
        o.cls = ObjectClass::Signal;
        o.type = type(type_name);
        declare(db, region, Decl{intern(db, name), std::move(o), region, FileId(0), {}});
    }

    Fixture() {
        add_source_file(design, "work", "logic.vhd", std::string(kLogicPackage), false,
                        VhdlVersion::Vhdl2008);
        Db& db = design.db;
        LibraryId work = *find_library(db, intern(db, "work"));
        region = db.decls[db.libraries[work].units.at(intern(db, "logic"))].as<PackageData>().region;
        const std::string_view ul = "std_ulogic", ulv = "std_ulogic_vector", u = "unsigned",
                               s = "signed", nat = "natural", in = "integer", b = "boolean";
        for (std::string_view op : {"\"and\"", "\"or\"", "\"nand\"", "\"nor\"", "\"xor\"",
                                    "\"xnor\""}) {
            function(op, {ul, ul}, ul);
            function(op, {ulv, ulv}, ulv);
            function(op, {ul, ulv}, ulv);
            function(op, {ulv, ul}, ulv);
            function(op, {u, u}, u);
            function(op, {s, s}, s);
            function(op, {ul, u}, u);
            function(op, {u, ul}, u);
        }
        function("\"not\"", {ul}, ul);
        function("\"not\"", {ulv}, ulv);
        function("\"not\"", {u}, u);
        function("\"not\"", {s}, s);
        for (std::string_view op : {"\"+\"", "\"-\"", "\"*\"", "\"/\"", "\"mod\"", "\"rem\""}) {
            function(op, {u, u}, u);
            function(op, {s, s}, s);
            function(op, {u, nat}, u);
            function(op, {nat, u}, u);
            function(op, {s, in}, s);
            function(op, {in, s}, s);
            function(op, {u, ul}, u);
            function(op, {ul, u}, u);
            function(op, {s, ul}, s);
            function(op, {ul, s}, s);
        }
        for (std::string_view op : {"\"=\"", "\"/=\"", "\"<\"", "\"<=\"", "\">\"", "\">=\""}) {
            function(op, {u, u}, b);
            function(op, {s, s}, b);
            function(op, {u, nat}, b);
            function(op, {nat, u}, b);
            function(op, {s, in}, b);
            function(op, {in, s}, b);
        }
        for (std::string_view n : {"a", "b2", "c", "d"}) object(n, "std_logic_vector");
        for (std::string_view n : {"x", "y"}) object(n, "unsigned");
        object("k", "signed");
    }
};

// `constants` constant declarations, each with a logical, an arithmetic or a relational
// expression of several operator calls.
std::string expressions_text(int constants) {
    std::string s = "use work.logic.all;\npackage uses is\n";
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
    add_use_entry(db, scope, UseEntry::of_region(*db.standard_types.standard_region));
    add_use_entry(db, scope, UseEntry::of_region(f.region));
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

}  // namespace

BENCHMARK(BM_OperatorCalls)->Arg(1250)->Unit(benchmark::kMillisecond);
