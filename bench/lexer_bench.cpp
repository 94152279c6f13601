// Lexer throughput: a large generated VHDL text and the concatenated test fixtures.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <malloc.h>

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

// A deterministic, varied design of about `target` bytes: entities, architectures, processes with
// a random mix of statements, comments, literals of every form, long and short identifiers, and
// some units written in upper case.
class VhdlGenerator {
public:
    explicit VhdlGenerator(uint32_t seed) : rng_(seed) {}

    std::string generate(size_t target) {
        out_.reserve(target + 8192);
        for (int unit = 0; out_.size() < target; ++unit) {
            upper_ = rng_() % 4 == 0;
            emit_unit(unit);
        }
        return std::move(out_);
    }

private:
    std::mt19937 rng_;
    std::string out_;
    bool upper_ = false;
    int indent_ = 0;

    uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
    template <typename T, size_t N>
    const T& pick(const T (&xs)[N]) {
        return xs[below(N)];
    }

    void kw(std::string_view w) {
        if (!upper_) {
            out_ += w;
            return;
        }
        for (char c : w) out_.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    void line_start() { out_.append(static_cast<size_t>(indent_) * 2, ' '); }
    void nl() {
        if (below(12) == 0) {
            static const char* notes[] = {"check the reset value", "TODO: widen the counter",
                                          "pipeline stage",        "see the timing report",
                                          "one cycle of latency",  "kept for compatibility"};
            out_ += "  -- ";
            out_ += pick(notes);
        }
        out_ += below(50) == 0 ? "\r\n" : "\n";
    }

    std::string name() {
        static const char* stems[] = {"data",
                                      "valid",
                                      "ready",
                                      "count",
                                      "addr",
                                      "wr_en",
                                      "rd_en",
                                      "state",
                                      "next_state",
                                      "fifo_level",
                                      "crc",
                                      "parity",
                                      "byte_cnt",
                                      "shift_reg",
                                      "tx",
                                      "rx",
                                      "clk_div",
                                      "sum",
                                      "accumulator_value",
                                      "pipeline_stage_register",
                                      "a",
                                      "b",
                                      "x",
                                      "i",
                                      "irq_pending_mask",
                                      "DataOut",
                                      "BurstLen"};
        std::string n = pick(stems);
        if (below(3) == 0) n += fmt::format("_{}", below(64));
        return n;
    }

    std::string literal() {
        switch (below(12)) {
            case 0:
                return fmt::format("{}", below(1000));
            case 1:
                return fmt::format("{}_{:03}", 1 + below(99), below(1000));
            case 2:
                return fmt::format("16#{:X}#", rng_());
            case 3:
                return fmt::format("2#{:b}#", below(256));
            case 4:
                return fmt::format("{}.{}E-{}", below(10), below(1000), below(12));
            case 5:
                return fmt::format("x\"{:02X}\"", below(256));
            case 6:
                return fmt::format("{}UX\"{:X}\"", 8 + below(8), below(256));
            case 7:
                return fmt::format("b\"{:08b}\"", below(256));
            case 8:
                return pick({"'0'", "'1'", "'Z'", "'X'", "'-'"});
            case 9:
                return fmt::format("{} ns", below(100));
            case 10:
                return "(others => '0')";
            default:
                return name();
        }
    }

    std::string expression() {
        std::string e = literal();
        int terms = static_cast<int>(below(3));
        for (int i = 0; i < terms; ++i) {
            static const char* ops[] = {" + ",   " - ", " * ", " and ", " or ",
                                        " xor ", " & ", " / ", " ** ",  " mod "};
            e += pick(ops);
            e += below(2) ? name() : literal();
        }
        if (below(5) == 0) e = name() + "(" + e + ")";
        if (below(8) == 0) e = name() + "'length";
        return e;
    }

    void statement(int depth) {
        line_start();
        uint32_t k = depth > 2 ? below(4) : below(9);
        switch (k) {
            case 0:
            case 1:
                out_ += name();
                out_ += " <= ";
                out_ += expression();
                if (below(4) == 0) {
                    out_ += ' ';
                    kw("after");
                    out_ += fmt::format(" {} ns", 1 + below(9));
                }
                out_ += ';';
                nl();
                break;
            case 2:
                out_ += name();
                out_ += " := ";
                out_ += expression();
                out_ += ';';
                nl();
                break;
            case 3:
                kw("assert");
                out_ += ' ' + name() + " /= " + literal() + ' ';
                kw("report");
                out_ += " \"unexpected value of \"\"" + name() + "\"\"\" & integer'image(" +
                        name() + ") ";
                kw("severity");
                out_ += ' ';
                kw(pick({"note", "warning", "error"}));
                out_ += ';';
                nl();
                break;
            case 4:
            case 5: {
                kw("if");
                out_ += ' ' + name() + " = " + literal() + ' ';
                kw("then");
                nl();
                block(depth + 1, 1 + below(3));
                if (below(2)) {
                    line_start();
                    kw("elsif");
                    out_ += ' ' + name() + " >= " + literal() + ' ';
                    kw("then");
                    nl();
                    block(depth + 1, 1 + below(2));
                }
                line_start();
                kw("end");
                out_ += ' ';
                kw("if");
                out_ += ';';
                nl();
                break;
            }
            case 6: {
                kw("case");
                out_ += ' ' + name() + ' ';
                kw("is");
                nl();
                int arms = 2 + static_cast<int>(below(4));
                for (int i = 0; i < arms; ++i) {
                    line_start();
                    out_ += "  ";
                    kw("when");
                    out_ += ' ';
                    if (i + 1 == arms)
                        kw("others");
                    else
                        out_ += literal();
                    out_ += " =>";
                    nl();
                    block(depth + 2, 1 + below(2));
                }
                line_start();
                kw("end");
                out_ += ' ';
                kw("case");
                out_ += ';';
                nl();
                break;
            }
            case 7: {
                kw("for");
                out_ += fmt::format(" i ");
                kw("in");
                out_ += fmt::format(" 0 ");
                kw("to");
                out_ += fmt::format(" {} ", below(32));
                kw("loop");
                nl();
                block(depth + 1, 1 + below(3));
                line_start();
                kw("end");
                out_ += ' ';
                kw("loop");
                out_ += ';';
                nl();
                break;
            }
            default:
                kw("wait");
                out_ += ' ';
                kw("until");
                out_ += " rising_edge(" + name() + ");";
                nl();
                break;
        }
    }

    void block(int depth, int count) {
        indent_ += 1;
        for (int i = 0; i < count; ++i) statement(depth);
        indent_ -= 1;
    }

    void emit_unit(int unit) {
        std::string ent = fmt::format("{}_{}",
                                      pick({"processing_element_with_long_name", "fifo", "uart_tx",
                                            "arbiter", "crc32_engine"}),
                                      unit);
        out_ += "--------------------------------------------------------------------------\n";
        out_ += fmt::format("-- Unit {}: a generated design unit\n", unit);
        kw("library");
        out_ += " ieee;\n";
        kw("use");
        out_ += " ieee.std_logic_1164.";
        kw("all");
        out_ += ";\n";
        kw("use");
        out_ += " ieee.numeric_std.";
        kw("all");
        out_ += ";\n\n";
        kw("entity");
        out_ += ' ' + ent + ' ';
        kw("is");
        out_ += "\n  ";
        kw("generic");
        out_ += fmt::format(" (WIDTH : positive := {}; PERIOD : time := {} ns);\n  ", 8 + below(57),
                            1 + below(20));
        kw("port");
        out_ += " (\n";
        int ports = 3 + static_cast<int>(below(6));
        for (int i = 0; i < ports; ++i) {
            out_ += "    " + name() + fmt::format("_{}", i) + " : ";
            kw(i % 3 == 2 ? "out" : "in");
            out_ += i % 2 ? " std_logic" : " std_logic_vector(WIDTH - 1 downto 0)";
            out_ += i + 1 < ports ? ";\n" : "\n";
        }
        out_ += "  );\n";
        kw("end");
        out_ += ' ';
        kw("entity");
        out_ += ' ' + ent + ";\n\n";

        kw("architecture");
        out_ += " rtl ";
        kw("of");
        out_ += ' ' + ent + ' ';
        kw("is");
        out_ += "\n  /* Registers of the design.\n     Reset is active low. */\n";
        int signals = 3 + static_cast<int>(below(8));
        for (int i = 0; i < signals; ++i) {
            out_ += "  ";
            kw(below(4) ? "signal" : "constant");
            out_ += ' ' + name() + " : ";
            out_ += pick({"unsigned(WIDTH - 1 downto 0)", "integer range 0 to 255",
                          "std_logic_vector(7 downto 0)", "std_logic", "boolean", "real"});
            out_ += " := " + literal() + ";\n";
        }
        kw("begin");
        out_ += '\n';
        int processes = 1 + static_cast<int>(below(3));
        for (int p = 0; p < processes; ++p) {
            out_ += fmt::format("  stage_{}_proc : ", p);
            kw("process");
            out_ += " (clk, rst_n)\n    ";
            kw("variable");
            out_ += ' ' + name() + " : integer := " + literal() + ";\n  ";
            kw("begin");
            out_ += '\n';
            indent_ = 1;
            block(0, 3 + static_cast<int>(below(5)));
            indent_ = 0;
            out_ += "  ";
            kw("end");
            out_ += ' ';
            kw("process");
            out_ += fmt::format(" stage_{}_proc;\n\n", p);
        }
        out_ += "  " + name() + " <= " + expression() + ' ';
        kw("when");
        out_ += ' ' + name() + " = " + literal() + ' ';
        kw("else");
        out_ += ' ' + literal() + ";\n";
        kw("end");
        out_ += ' ';
        kw("architecture");
        out_ += " rtl;\n\n";
    }
};

std::string generate_vhdl(size_t target) {
    return VhdlGenerator(2024).generate(target);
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
        benchmark::DoNotOptimize(r->tokens.kinds().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["tokens"] = static_cast<double>(tokens);
}

// Keep freed memory in the heap, as the programs' allocator does, so that the figures measure the
// lexer and not the kernel handing out fresh pages for every token list.
const bool kWarmHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    return true;
}();

const std::string& generated_text() {
    static const std::string text = generate_vhdl(16u << 20);
    return text;
}

void BM_LexGenerated(benchmark::State& state) {
    lex_text(state, generated_text());
}
BENCHMARK(BM_LexGenerated)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(2.0);

// The same with the heap trimmed before every run: each token list lands on fresh pages.
void BM_LexGeneratedColdHeap(benchmark::State& state) {
    const std::string& text = generated_text();
    size_t tokens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        auto r = lex_source(text, VhdlVersion::Vhdl2008, true);
        tokens = r ? r->tokens.size() : 0;
        benchmark::DoNotOptimize(tokens);
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_LexGeneratedColdHeap)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LexFixtures)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5)->MinTime(2.0);

}  // namespace
