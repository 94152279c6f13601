/*
 * Makes sample waveforms in two independent ways: build_demo_waveform computes signal changes
 * cycle by cycle and pushes them straight into a wave model, while run_vhdl_demo analyses the VHDL
 * text below, simulates it and takes the recording. Each hands the finished model to its caller
 * and may be given a cancel flag, polled between portions of work; null means it cannot be
 * cancelled. A cancelled build gives no model, a cancelled run an error text.
 */
#include "gui/vhdl_demo.h"

#include "gui/sim_run.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "api/diagnostics.h"
#include "api/project.h"
#include "api/simulation.h"
#include "kernel/kernel.h"
#include "vhdl-sema/design.h"

namespace vexa::gui {

// `dut` stands before `tb`, whose direct instantiation needs it already analysed. A drives the bus
// from 123 ns, both from 273 ns, B alone from 333 ns and neither from 483 ns. While both drive,
// 10100101 against 00001111 resolves to X0X0X1X1.
const std::string_view kVhdlDemoSource = R"(
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity dut is
  port (
    clk, rst : in std_logic;
    q : out std_logic_vector(7 downto 0);
    sr : out std_logic_vector(7 downto 0);
    cycles : out integer
  );
end entity;

architecture rtl of dut is
  signal count : unsigned(7 downto 0);
  signal shift : std_logic_vector(7 downto 0) := (others => '0');
  signal n : integer := 0;
begin
  counter: process (clk, rst)
  begin
    if rst = '1' then
      count <= (others => '0');
    elsif rising_edge(clk) then
      count <= count + 1;
    end if;
  end process;

  shifter: process (clk)
  begin
    if rising_edge(clk) then
      shift <= shift(6 downto 0) & count(0);
    end if;
  end process;

  cycle_count: process (clk)
  begin
    if rising_edge(clk) then
      n <= n + 1;
    end if;
  end process;

  q <= std_logic_vector(count);
  sr <= shift;
  cycles <= n;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity tb is
end entity;

architecture sim of tb is
  signal clk : std_logic := '0';
  signal rst : std_logic;
  signal en_a, en_b : std_logic;
  signal byte_a : std_logic_vector(7 downto 0) := "10100101";
  signal byte_b : std_logic_vector(7 downto 0) := "00001111";
  signal q, sr, bus_s : std_logic_vector(7 downto 0);
  signal cycles : integer;
begin
  clk <= not clk after 5 ns;

  dut: entity work.dut port map (clk, rst, q, sr, cycles);

  -- Two drivers on one resolved bus: 'Z' when neither drives, 'X' on conflict.
  bus_s <= byte_a when en_a = '1' else (others => 'Z');
  bus_s <= byte_b when en_b = '1' else (others => 'Z');

  stimulus: process
  begin
    rst <= '1';
    en_a <= '0';
    en_b <= '0';
    wait for 23 ns;
    rst <= '0';
    wait for 100 ns;
    en_a <= '1';  -- only A drives the bus
    wait for 150 ns;
    en_b <= '1';  -- both drive: conflicts resolve to 'X'
    wait for 60 ns;
    en_a <= '0';  -- only B
    wait for 150 ns;
    en_b <= '0';  -- nobody: 'Z'
    wait for 500 ns;
    report "demo finished";
    std.env.stop;
    wait;
  end process;
end architecture;
)";

namespace {

using wave::kLogic0;
using wave::kLogic1;
using wave::kLogicU;
using wave::kLogicX;
using wave::kLogicZ;

// The fixed start value makes each build draw the same data. The state must not be zero, as shifts
// and xors would keep it there.
struct XorShift {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t draw() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
};

// Bits width-1 .. 0 of `value` into codes[at ..].
void put_bits(std::vector<uint8_t>& codes, size_t at, uint64_t value, unsigned width) {
    // The highest bit goes first: value 5 in width 4 gives 0, 1, 0, 1. `codes` must already reach
    // at + width, and width may be at most 64, the size of the value.
    for (unsigned k = 0; k < width; ++k)
        codes[at + k] = ((value >> (width - 1 - k)) & 1) ? kLogic1 : kLogic0;
}

}  // namespace

// `stress` changes the number of cycles and nothing else about the signals.
std::optional<wave::WaveModel> build_demo_waveform(bool stress, const std::atomic<bool>* cancel) {
    using wave::TraceKind;
    wave::WaveModel m = wave::new_wave_model();
    m.time_unit = 1000;
    const uint32_t tb = wave::add_scope(m, 0, "tb", "module");
    const uint32_t dut = wave::add_scope(m, tb, "dut", "module");
    const uint32_t bus_if = wave::add_scope(m, dut, "bus_if", "module");
    const uint32_t clk = wave::add_trace(m, TraceKind::Logic, 1);
    const uint32_t rst = wave::add_trace(m, TraceKind::Logic, 1);
    const uint32_t count = wave::add_trace(m, TraceKind::Logic, 8);
    const uint32_t data = wave::add_trace(m, TraceKind::Logic, 32);
    const uint32_t valid = wave::add_trace(m, TraceKind::Logic, 1);
    const uint32_t tri_bus = wave::add_trace(m, TraceKind::Logic, 16);
    const uint32_t state = wave::add_trace(m, TraceKind::Text, 0);
    const uint32_t level = wave::add_trace(m, TraceKind::Real, 0);
    const uint32_t wide = wave::add_trace(m, TraceKind::Logic, 128);
    const uint32_t ready = wave::add_trace(m, TraceKind::Logic, 1);
    wave::add_var(m, tb, "clk", "wire", clk);
    wave::add_var(m, tb, "rst", "wire", rst);
    // The same traces as under tb: one list of changes serves both names.
    wave::add_var(m, dut, "clk", "wire", clk);
    wave::add_var(m, dut, "rst", "wire", rst);
    wave::add_var(m, dut, "count[7:0]", "reg", count);
    wave::add_var(m, dut, "state", "string", state);
    wave::add_var(m, dut, "level", "real", level);
    wave::add_var(m, dut, "wide[127:0]", "reg", wide);
    wave::add_var(m, bus_if, "data[31:0]", "wire", data);
    wave::add_var(m, bus_if, "valid", "wire", valid);
    wave::add_var(m, bus_if, "tri_bus[15:0]", "wire", tri_bus);
    wave::add_var(m, tb, "ready", "wire", ready);  // the testbench's side of the handshake, not shown at first

    const uint64_t cycles = stress ? kStressCycles : kDemoCycles;
    std::vector<uint8_t> scratch, codes;
    // Looks the trace up by index at each push, and lends one scratch buffer to all of them to
    // save allocations.
    auto push = [&](uint32_t trace, uint64_t t, const std::vector<uint8_t>& v) {
        wave::push_logic_change(m.traces[trace], t, v, scratch);
    };
    // Overwrites the shared `codes` and leaves it at this trace's width, so code that fills bits
    // by hand must resize it first.
    auto fill = [&](uint32_t trace, uint64_t t, uint8_t code) {
        codes.assign(m.traces[trace].width, code);
        push(trace, t, codes);
    };
    // clk is left out because the first cycle gives it a value at time 0; state first changes at
    // 5500 and level only after the reset cycles.
    for (uint32_t t : {rst, count, data, valid, tri_bus, wide, ready}) fill(t, 0, kLogicU);

    XorShift rng;
    uint8_t c = 0;
    std::string_view st = "RESET";
    for (uint64_t i = 0; i < cycles; ++i) {
        // Polled every 4096 cycles to keep the loop cheap. Relaxed order is enough, since the flag
        // is all that is read.
        if (cancel && i % 4096 == 0 && cancel->load(std::memory_order_relaxed)) return std::nullopt;
        // Signals change 500 after the rising edge at t + 5000: in cycle 4 the clock rises at
        // 45000 and the rest follows at 45500. This is still before the next cycle's t, so each
        // trace gets its changes in time order.
        const uint64_t t = 10000 * i, s = t + 5500;
        fill(clk, t, kLogic0);
        fill(clk, t + 5000, kLogic1);
        fill(rst, s, i < 4 ? kLogic1 : kLogic0);
        // Four reset cycles. Skipping the rest leaves the counter at 0 and draws no random
        // numbers, so cycle 4 shows count 1.
        if (i < 4) {
            fill(count, s, kLogicX);
            fill(data, s, kLogicX);
            fill(wide, s, kLogicX);
            fill(valid, s, kLogic0);
            fill(ready, s, kLogic0);
            st = "RESET";
            wave::push_text_change(m.traces[state], s, st);
            continue;
        }
        c = static_cast<uint8_t>(c + 1);
        codes.resize(8);
        put_bits(codes, 0, c, 8);
        push(count, s, codes);
        // One draw decides valid, the data word and the bus value of this cycle.
        const uint64_t r = rng.draw();
        fill(valid, s, r % 3 != 0 ? kLogic1 : kLogic0);
        fill(ready, s, i % 4 != 0 ? kLogic1 : kLogic0);
        // Without valid no change is pushed, so data holds its last word.
        if (r % 3 != 0) {
            // A word of 0xA5 whenever count is A5 too, for a search to find.
            codes.resize(32);
            put_bits(codes, 0, c == 0xA5 ? 0xA5u : (r >> 16) & 0xFFFFFFFFu, 32);
            push(data, s, codes);
        }
        // Bit 4 of the cycle number switches the bus every 16 cycles: released in 4 to 15, driven
        // in 16 to 31, released again from 32.
        if ((i & 16) == 0) {
            fill(tri_bus, s, kLogicZ);
        } else {
            codes.resize(16);
            if (r % 97 == 0) {
                put_bits(codes, 0, r & 0xFFFF, 16);
                // Index 3 counts from the top, so this makes bit 12 of the 16 unknown.
                codes[3] = kLogicX;
            } else {
                put_bits(codes, 0, (r >> 8) & 0xFFFF, 16);
            }
            push(tri_bus, s, codes);
        }
        if (i % 8 == 0) {
            // Two draws, since put_bits takes 64 bits at a time; `a` becomes the upper half. They
            // also advance the generator for the cycles that follow.
            const uint64_t a = rng.draw(), b = rng.draw();
            codes.resize(128);
            put_bits(codes, 0, a, 64);
            put_bits(codes, 64, b, 64);
            push(wide, s, codes);
        }
        // From reset, count 1 gives LOAD, 4 RUN, 64 FLUSH, 65 LOAD and 68 RUN again. The wrap to 0
        // is tested first, so it gives IDLE where RUN would otherwise go to FLUSH.
        if (c == 0) st = "IDLE";
        else if (st == "RESET" || st == "IDLE") st = "LOAD";
        else if (st == "LOAD" && c % 4 == 0) st = "RUN";
        else if (st == "RUN" && c % 64 == 0) st = "FLUSH";
        else if (st == "FLUSH") st = "LOAD";
        wave::push_text_change(m.traces[state], s, st);
        // A sine with a period of 400 cycles, rounded to three decimals: cycle 50 gives 0.707,
        // cycle 100 gives 1.
        const double lv = std::round(std::sin(2 * std::numbers::pi * static_cast<double>(i) / 400) * 1000) / 1000;
        uint8_t bytes[8];
        std::memcpy(bytes, &lv, 8);
        wave::push_change(m.traces[level], s, bytes);
    }
    // The start of the cycle after the last, so it lies beyond every change pushed.
    m.end_time = 10000 * cycles;
    return m;
}

// `reports` may be null; otherwise lines are appended as the run goes, and those already added
// stay there when the run fails or is cancelled.
std::expected<wave::WaveModel, std::string> run_vhdl_demo(const std::atomic<bool>* cancel,
                                                          std::vector<TerminalLine>* reports) {
    auto design = std::make_unique<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    if (!sema::add_source_file(*design, "work", "demo.vhd", std::string(kVhdlDemoSource), false,
                               sema::VhdlVersion::Vhdl2008)) {
        // The diagnostics are gathered here because the design is still ours; build_simulation
        // takes it over below.
        std::string text;
        for (const api::DiagnosticRow& row : api::collect_diagnostics(*design)) text += row.rendered;
        return std::unexpected(text);
    }
    auto built = api::build_simulation(std::move(design), "tb", {});
    if (!built) return std::unexpected(built.error().display());
    api::Simulation& sim = *built;
    // Switched on before the first slice, so that the recording taken at the end covers the run
    // from its start.
    api::record_in_memory(sim);
    // An upper bound: the clock never stops by itself, but the stimulus reaches std.env.stop at
    // 983 ns (23 + 100 + 150 + 60 + 150 + 500).
    const auto stop = api::parse_time("10 us");
    VEXA_CHECK(stop.has_value(), "a valid time");
    // Slices, so that a superseded or cancelled load ends soon.
    constexpr uint64_t kSlice = 2000;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return std::unexpected(std::string("loading was cancelled"));
        auto outcome = api::finish_run(sim, kernel::run_until(sim.kernel(), *stop, kSlice));
        // Drained before the outcome is tested, so that the reports of a failing slice still reach
        // the caller.
        if (reports)
            api::drain_reports(sim, [&](const kernel::ReportEntry& e) {
                reports->push_back(report_line(e));
            });
        if (!outcome) return std::unexpected(outcome.error().display());
        // Budget means that the slice was used up with the run unfinished; any other outcome ends
        // the loop.
        if (*outcome != kernel::RunOutcome::Budget) break;
    }
    auto model = kernel::take_memory_recording(sim.kernel());
    if (!model) return std::unexpected(std::string("nothing was recorded"));
    return std::move(*model);
}

}  // namespace vexa::gui
