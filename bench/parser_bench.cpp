// Parser throughput: parse_design_file (lexer, directive pass, grammar, tree) in bytes per second
// over generated declaration-heavy and unit-heavy files and over the test fixtures.

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "vhdl-syntax/design_file.h"

namespace {

using namespace vexa::syntax;

constexpr size_t kTargetBytes = 8u << 20;

// The programs link mimalloc, which keeps freed pages for reuse. glibc returns large blocks to
// the kernel on free, so without this every iteration would measure fresh page faults for the
// token, event and node arrays rather than the parser.
const bool kKeepHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// Packages full of constants and functions whose bodies are mostly expressions.
const std::string& declarations_text() {
    static const std::string text = [] {
        std::string s;
        s.reserve(kTargetBytes + 4096);
        s += "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\n";
        for (int p = 0; s.size() < kTargetBytes; ++p) {
            s += fmt::format("package gen_pkg_{} is\n", p);
            for (int k = 0; k < 40; ++k) {
                s += fmt::format(
                    "  constant C_{0} : integer := (A_{0} * 3 + 17) mod 256 - (B_{0} / 2) ** 2 + "
                    "16#{0:X}#;\n"
                    "  constant V_{0} : std_logic_vector(31 downto 0) := x\"DEAD_BEEF\" xor "
                    "std_logic_vector(to_unsigned({0}, 32)) and (31 downto 16 => '1', others "
                    "=> '0');\n",
                    k);
            }
            for (int k = 0; k < 10; ++k) {
                s += fmt::format(
                    "  function f_{0} (x, y : integer; v : std_logic_vector) return integer;\n", k);
            }
            s += fmt::format("end package gen_pkg_{};\n\npackage body gen_pkg_{} is\n", p, p);
            for (int k = 0; k < 10; ++k) {
                s += fmt::format(
                    "  function f_{0} (x, y : integer; v : std_logic_vector) return integer is\n"
                    "    variable acc : integer := 0;\n"
                    "    constant M : natural := v'length - 1;\n"
                    "  begin\n"
                    "    acc := (x + y) * (x - y) / (abs (y) + 1) + C_{0} mod 7 - "
                    "to_integer(unsigned(v(M downto 0)));\n"
                    "    if acc > 100 and x /= y or not (y = 0) then\n"
                    "      acc := acc - f_{0}(x, y + 1, v) * 2 + V_{0}'length;\n"
                    "    elsif (acc rem 3 = 1) xor (x >= y) then\n"
                    "      acc := -acc + integer'high / 1024;\n"
                    "    end if;\n"
                    "    return acc + to_integer(unsigned(V_{0}(7 downto 0))) * 2 ** (x mod 4);\n"
                    "  end function f_{0};\n",
                    k);
            }
            s += "end package body;\n\n";
        }
        return s;
    }();
    return text;
}

// Entities and architectures with processes, instances and generates.
const std::string& units_text() {
    static const std::string text = [] {
        std::string s;
        s.reserve(kTargetBytes + 4096);
        for (int u = 0; s.size() < kTargetBytes; ++u) {
            s += fmt::format(
                "library ieee;\n"
                "use ieee.std_logic_1164.all;\n"
                "use ieee.numeric_std.all;\n\n"
                "entity unit_{0} is\n"
                "  generic (WIDTH : positive := 8; DEPTH : natural := 4);\n"
                "  port (\n"
                "    clk, rst : in  std_logic;\n"
                "    din      : in  std_logic_vector(WIDTH - 1 downto 0);\n"
                "    sel      : in  std_logic_vector(1 downto 0);\n"
                "    dout     : out std_logic_vector(WIDTH - 1 downto 0);\n"
                "    valid    : out std_logic\n"
                "  );\n"
                "end entity unit_{0};\n\n"
                "architecture rtl of unit_{0} is\n"
                "  type state_t is (IDLE, LOAD, SHIFT, DONE);\n"
                "  signal state : state_t;\n"
                "  signal acc   : unsigned(WIDTH - 1 downto 0);\n"
                "  signal pipe  : std_logic_vector(0 to DEPTH);\n"
                "  component unit_{1} is\n"
                "    generic (WIDTH : positive := 8; DEPTH : natural := 4);\n"
                "    port (clk, rst : in std_logic; din : in std_logic_vector(WIDTH - 1 downto "
                "0);\n"
                "          sel : in std_logic_vector(1 downto 0);\n"
                "          dout : out std_logic_vector(WIDTH - 1 downto 0); valid : out "
                "std_logic);\n"
                "  end component;\n"
                "begin\n"
                "  fsm : process (clk, rst)\n"
                "  begin\n"
                "    if rst = '1' then\n"
                "      state <= IDLE;\n"
                "      acc   <= (others => '0');\n"
                "    elsif rising_edge(clk) then\n"
                "      case state is\n"
                "        when IDLE  => state <= LOAD;\n"
                "        when LOAD  => acc <= unsigned(din); state <= SHIFT;\n"
                "        when SHIFT =>\n"
                "          acc <= shift_left(acc, 1) + unsigned(din);\n"
                "          if acc(WIDTH - 1) = '1' then\n"
                "            state <= DONE;\n"
                "          end if;\n"
                "        when others => state <= IDLE;\n"
                "      end case;\n"
                "    end if;\n"
                "  end process fsm;\n\n"
                "  with sel select\n"
                "    dout <= std_logic_vector(acc) when \"00\",\n"
                "            din when \"01\",\n"
                "            (others => '0') when others;\n"
                "  valid <= '1' when state = DONE else '0';\n\n"
                "  taps : for i in 0 to DEPTH - 1 generate\n"
                "    pipe(i + 1) <= pipe(i) after 1 ns;\n"
                "  end generate taps;\n\n"
                "  child : if DEPTH > 2 generate\n"
                "    u : unit_{1}\n"
                "      generic map (WIDTH => WIDTH, DEPTH => DEPTH - 1)\n"
                "      port map (clk => clk, rst => rst, din => din, sel => sel, dout => open, "
                "valid => open);\n"
                "  end generate child;\n"
                "end architecture rtl;\n\n",
                u, u + 1);
        }
        return s;
    }();
    return text;
}

struct Fixture {
    std::string text;
    VhdlVersion version;
};

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> list = [] {
        std::vector<Fixture> out;
        const std::filesystem::path dir =
            std::filesystem::path(VEXA_SOURCE_DIR) / "vhdl-syntax" / "tests" / "fixtures";
        std::vector<std::filesystem::path> paths;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            if (e.path().extension() == ".vhd") paths.push_back(e.path());
        }
        std::sort(paths.begin(), paths.end());
        static const std::regex pattern("_(93|02|08|19)\\.vhd$");
        for (const auto& p : paths) {
            std::smatch m;
            const std::string name = p.filename().string();
            if (!std::regex_search(name, m, pattern)) continue;
            std::ifstream in(p, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            out.push_back({ss.str(), *parse_vhdl_version(m[1].str())});
        }
        return out;
    }();
    return list;
}

void parse_one(benchmark::State& state, const std::string& text) {
    {
        ParsedFile check = parse_design_file(text, VhdlVersion::Vhdl2008, {}, false);
        if (!check.diagnostics.empty()) {
            state.SkipWithError(
                ("generated text has diagnostics: " + check.diagnostics[0].message).c_str());
            return;
        }
    }
    for (auto _ : state) {
        ParsedFile f = parse_design_file(text, VhdlVersion::Vhdl2008, {}, false);
        benchmark::DoNotOptimize(f.tree.nodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_ParseDeclarations(benchmark::State& state) {
    parse_one(state, declarations_text());
}
void BM_ParseDesignUnits(benchmark::State& state) {
    parse_one(state, units_text());
}

// Concurrent assertions that all lack their `;`: the PSL look-ahead of each one must stop at
// the next statement, so the time grows linearly with the count (the argument).
void BM_ParseAssertsWithoutSemicolons(benchmark::State& state) {
    std::string text = "entity e is end;\narchitecture a of e is\nbegin\n";
    for (int64_t i = 0; i < state.range(0); ++i) text += fmt::format("  assert s{} = '1'\n", i % 97);
    text += "end;\n";
    for (auto _ : state) {
        ParsedFile p = parse_design_file(text, VhdlVersion::Vhdl2008, {}, false);
        benchmark::DoNotOptimize(p.tree.nodes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["asserts"] = static_cast<double>(state.range(0));
}

void BM_ParseFixtures(benchmark::State& state) {
    const auto& list = fixtures();
    if (list.empty()) {
        state.SkipWithError("no fixtures found");
        return;
    }
    int64_t bytes = 0;
    for (const auto& f : list) bytes += static_cast<int64_t>(f.text.size());
    for (auto _ : state) {
        for (const auto& f : list) {
            ParsedFile p = parse_design_file(f.text, f.version, {}, true);
            benchmark::DoNotOptimize(p.tree.nodes.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

BENCHMARK(BM_ParseDeclarations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDesignUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFixtures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAssertsWithoutSemicolons)
    ->Arg(25000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
