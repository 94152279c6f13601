// Declaration analysis throughput: packages whose bodies complete many subprograms (with the
// conformance check), attribute specifications for many named objects after one `others`
// (each name looked up and its key entered), aliases and protected types.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "vhdl-sema/design.h"
#include "vhdl-sema/type_queries.h"

namespace {

using namespace vexa::sema;

std::string declarations_text(int n) {
    std::string s = "package p is\n  attribute tag : integer;\n";
    for (int k = 0; k < n; ++k) {
        s += fmt::format("  signal s_{0} : bit;\n  procedure q_{0}(a, b : integer; c : out bit);\n"
                         "  function f_{0}(x : integer) return integer;\n"
                         "  alias a_{0} is s_{0};\n",
                         k);
    }
    s += "  attribute tag of others : constant is 0;\n";
    for (int k = 0; k < n; ++k) s += fmt::format("  attribute tag of s_{0} : signal is {0};\n", k);
    s += "  type pt is protected\n    procedure inc;\n  end protected;\nend package;\n";
    s += "package body p is\n  type pt is protected body\n    variable v : integer := 0;\n"
         "    procedure inc is\n    begin\n    end procedure;\n  end protected body;\n";
    for (int k = 0; k < n; ++k)
        s += fmt::format("  procedure q_{0}(a, b : integer; c : out bit) is\n  begin\n  end "
                         "procedure;\n  function f_{0}(x : integer) return integer is\n  begin\n"
                         "    return x;\n  end function;\n",
                         k);
    s += "  shared variable counter : pt;\nend package body;\n";
    return s;
}

void BM_AnalyzeDeclarations(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text = declarations_text(n);
    for (auto _ : state) {
        state.PauseTiming();
        Design d = new_design(VhdlVersion::Vhdl2008);
        state.ResumeTiming();
        add_source_file(d, "work", "decls.vhd", text, false, VhdlVersion::Vhdl2008);
        benchmark::DoNotOptimize(d.db.decls.size());
    }
    state.counters["subprograms/s"] = benchmark::Counter(
        static_cast<double>(2 * n), benchmark::Counter::kIsIterationInvariantRate);
}

// The attribute lookup that every `foreign` check and attribute name makes.
void BM_FindAttributeValue(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Design d = new_design(VhdlVersion::Vhdl2008);
    add_source_file(d, "work", "decls.vhd", declarations_text(n), false, VhdlVersion::Vhdl2008);
    Symbol tag = intern(d.db, "tag");
    std::vector<DeclId> objects;
    for (uint32_t i = 0; i < d.db.decls.size(); ++i)
        if (d.db.decls[DeclId(i)].kind() == DeclKind::Object) objects.push_back(DeclId(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_attribute_value(d.db, tag, objects[i]));
        if (++i == objects.size()) i = 0;
    }
}

}  // namespace

BENCHMARK(BM_AnalyzeDeclarations)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAttributeValue)->Arg(1000);
