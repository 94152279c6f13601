// Binding indications in a design with many packages of components: the analysis of a
// configuration whose component configurations find their components by name among all
// components of the design (none is visible where they bind), and, for comparison, the same
// lookups done as a scan of every declaration. Reports bindings per second.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "vhdl-sema/analyze/bindings.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa::sema;

constexpr int kPackages = 200;
constexpr int kComponentsPerPackage = 40;
constexpr int kBindings = 200;

// Packages of components (each with a few constants around them), an entity `leaf` and a top
// level whose architecture sees none of the components.
std::string packages_text() {
    std::string s;
    for (int p = 0; p < kPackages; ++p) {
        s += fmt::format("package comps_{} is\n", p);
        for (int c = 0; c < kComponentsPerPackage; ++c)
            s += fmt::format("  constant k_{}_{} : integer := {};\n"
                             "  component c_{}_{} is port (a : in bit); end component;\n",
                             p, c, c, p, c);
        s += "end package;\n";
    }
    s += "entity leaf is port (a : in bit); end;\narchitecture rtl of leaf is begin end;\n"
         "entity top is end;\narchitecture str of top is begin end;\n";
    return s;
}

// A configuration of `top` binding `kBindings` components, each with a port map.
std::string configuration_text() {
    std::string s = "configuration cfg of top is for str\n";
    for (int i = 0; i < kBindings; ++i)
        s += fmt::format("  for all : c_{}_{} use entity work.leaf(rtl) port map (a => a); end for;\n",
                         (i * 37) % kPackages, i % kComponentsPerPackage);
    s += "end for; end cfg;\n";
    return s;
}

void BM_ConfigurationBindingsByName(benchmark::State& state) {
    Design design = new_design(VhdlVersion::Vhdl2008);
    if (!add_source_file(design, "work", "comps.vhd", packages_text(), false, VhdlVersion::Vhdl2008)) {
        state.SkipWithError("the packages did not analyse");
        return;
    }
    std::string config = configuration_text();
    for (auto _ : state) {
        bool ok = add_source_file(design, "work", "cfg.vhd", config, false, VhdlVersion::Vhdl2008);
        if (!ok) {
            state.SkipWithError("the configuration did not analyse");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
}
BENCHMARK(BM_ConfigurationBindingsByName)->Unit(benchmark::kMillisecond);

// The component lookup alone: through the name index, and as a scan of every declaration.
struct Lookups {
    Design design = new_design(VhdlVersion::Vhdl2008);
    std::vector<Symbol> names;
    Lookups() {
        add_source_file(design, "work", "comps.vhd", packages_text(), false, VhdlVersion::Vhdl2008);
        for (int i = 0; i < kBindings; ++i)
            names.push_back(intern(design.db, fmt::format("c_{}_{}", (i * 37) % kPackages,
                                                          i % kComponentsPerPackage)));
    }
};

void BM_ComponentLookupIndexed(benchmark::State& state) {
    Lookups l;
    for (auto _ : state) {
        size_t found = 0;
        for (Symbol n : l.names) found += components_named(l.design.db, n).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
}
BENCHMARK(BM_ComponentLookupIndexed);

void BM_ComponentLookupScan(benchmark::State& state) {
    Lookups l;
    const Db& db = l.design.db;
    for (auto _ : state) {
        size_t found = 0;
        for (Symbol n : l.names)
            for (uint32_t d = 0; d < db.decls.size(); ++d) {
                const Decl& decl = db.decls[DeclId(d)];
                found += decl.name == n && decl.kind() == DeclKind::Component;
            }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
}
BENCHMARK(BM_ComponentLookupScan)->Unit(benchmark::kMillisecond);

}  // namespace
