// Lexer throughput: a large generated VHDL text and the concatenated test fixtures.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vhdl-syntax/lexer.h"

namespace {

using vexa::syntax::lex_source;
using vexa::syntax::VhdlVersion;

// A deterministic design of about `target` bytes: entities, architectures, processes, comments,
// literals of every form and long identifiers.
std::string generate_vhdl(size_t target) {
    std::mt19937 rng(2024);
    auto pick = [&](std::initializer_list<const char*> xs) {
        return *(xs.begin() + rng() % xs.size());
    };
    std::string out;
    out.reserve(target + 4096);
    for (int unit = 0; out.size() < target; ++unit) {
        std::string ent = fmt::format("processing_element_with_long_name_{}", unit);
        fmt::format_to(std::back_inserter(out),
                       "-- Unit {0}: a generated processing element\n"
                       "library ieee;\n"
                       "use ieee.std_logic_1164.all;\n"
                       "use ieee.numeric_std.all;\n\n"
                       "entity {1} is\n"
                       "  generic (\n"
                       "    DATA_WIDTH   : positive := {2};\n"
                       "    CLOCK_PERIOD : time := 10 ns;\n"
                       "    SCALE        : real := 1.5E-3\n"
                       "  );\n"
                       "  port (\n"
                       "    clk, rst_n   : in  std_logic;\n"
                       "    input_data   : in  std_logic_vector(DATA_WIDTH - 1 downto 0);\n"
                       "    output_data  : out std_logic_vector(DATA_WIDTH - 1 downto 0);\n"
                       "    valid_out    : out std_logic\n"
                       "  );\n"
                       "end entity {1};\n\n",
                       unit, ent, 8 + rng() % 57);
        fmt::format_to(std::back_inserter(out),
                       "architecture rtl of {0} is\n"
                       "  /* Registers of the pipeline.\n"
                       "     Reset is active low. */\n"
                       "  signal pipeline_stage_register_{1} : unsigned(DATA_WIDTH - 1 downto 0);\n"
                       "  signal counter : integer range 0 to 16#FFFF# := 0;\n"
                       "  constant MASK : std_logic_vector(7 downto 0) := x\"{2:02X}\";\n"
                       "  constant PATTERN : std_logic_vector(11 downto 0) := 12UX\"{3:03X}\";\n"
                       "  constant MESSAGE : string := \"unit {1} says \"\"hello\"\"\";\n"
                       "  type state_type is (idle, load, compute, store);\n"
                       "  signal state : state_type;\n"
                       "begin\n",
                       ent, unit, rng() % 256, rng() % 4096);
        int processes = 2 + static_cast<int>(rng() % 3);
        for (int p = 0; p < processes; ++p) {
            fmt::format_to(std::back_inserter(out),
                           "  stage_{0}_proc : process (clk, rst_n)\n"
                           "    variable accumulator_value : integer := 2#1010_1010#;\n"
                           "    variable ratio : real := 3.141_592;\n"
                           "  begin\n"
                           "    if rst_n = '0' then\n"
                           "      pipeline_stage_register_{1} <= (others => '0');\n"
                           "      counter <= 0;\n"
                           "    elsif rising_edge(clk) then  -- {2}\n"
                           "      case state is\n"
                           "        when idle => state <= load;\n"
                           "        when load =>\n"
                           "          pipeline_stage_register_{1} <= unsigned(input_data) + {3};\n"
                           "          state <= compute;\n"
                           "        when compute =>\n"
                           "          accumulator_value := accumulator_value * {4} / 8#17#;\n"
                           "          if counter >= 1_000 and input_data(0) /= 'X' then\n"
                           "            counter <= counter + 1;\n"
                           "          end if;\n"
                           "          state <= store;\n"
                           "        when others =>\n"
                           "          output_data <= std_logic_vector(pipeline_stage_register_{1});\n"
                           "          state <= idle;\n"
                           "      end case;\n"
                           "      assert counter < 16#7FFF# report MESSAGE & integer'image(counter)\n"
                           "        severity {5};\n"
                           "    end if;\n"
                           "  end process stage_{0}_proc;\n\n",
                           p, unit,
                           pick({"update the pipeline on the rising edge",
                                 "note: counter wraps at the mask",
                                 "TODO check the reset value"}),
                           rng() % 100, 1 + rng() % 9,
                           pick({"note", "warning", "error"}));
        }
        fmt::format_to(std::back_inserter(out),
                       "  valid_out <= '1' when state = store else '0';\n"
                       "  output_data(0) <= input_data(0) xor MASK(0) after 2 ns;\n"
                       "end architecture rtl;\n\n");
    }
    return out;
}

void lex_text(benchmark::State& state, const std::string& text) {
    size_t tokens = 0;
    for (auto _ : state) {
        auto r = lex_source(text, VhdlVersion::Vhdl2008, true);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        tokens = r->tokens.size();
        benchmark::DoNotOptimize(r->tokens.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["tokens"] = static_cast<double>(tokens);
}

void BM_LexGenerated(benchmark::State& state) {
    static const std::string text = generate_vhdl(16u << 20);
    lex_text(state, text);
}
BENCHMARK(BM_LexGenerated)->Unit(benchmark::kMillisecond);

void BM_LexFixtures(benchmark::State& state) {
    static const std::string text = [] {
        namespace fs = std::filesystem;
        std::vector<fs::path> files;
        std::error_code ec;
        fs::path dir = fs::path(VEXA_SOURCE_DIR) / "vhdl-syntax" / "tests" / "fixtures";
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".vhd")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::string all;
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            all += ss.str();
            all += '\n';
        }
        return all;
    }();
    if (text.empty()) {
        state.SkipWithError("no vhdl-syntax/tests/fixtures/*.vhd files");
        return;
    }
    lex_text(state, text);
}
BENCHMARK(BM_LexFixtures)->Unit(benchmark::kMicrosecond);

}  // namespace
