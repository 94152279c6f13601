// Implicit assignment processes: their bodies, sensitivity and drivers through the process pass,
// and what they compute when the kernel runs them.

#include "sim/elab/port_maps.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/drive.h"
#include "kernel/kernel.h"
#include "kernel/kernel_design.h"
#include "sim/code.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/top.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/scope.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sim {
namespace {

// A design elaborated up to its process pass, whose concurrent assignments lend their target
// and value expressions to implicit processes made by the test in their place.
struct Bench {
    std::shared_ptr<sema::Design> design;
    std::unique_ptr<Elaborator> el;
    std::optional<ElaboratedProcesses> out;
    std::unique_ptr<kernel::Kernel> kernel;

    explicit Bench(const std::string& text) {
        sema::Design analysed = sema::new_design(sema::VhdlVersion::Vhdl2008);
        EXPECT_TRUE(sema::add_source_file(analysed, "work", "t.vhd", text, false,
                                          sema::VhdlVersion::Vhdl2008));
        for (const auto& d : analysed.diagnostics)
            ADD_FAILURE() << sema::format_diagnostic(analysed, d);
        design = std::make_shared<sema::Design>();
        design->db = std::exchange(analysed.db, sema::new_db());
        design->files = analysed.files;
        auto unit = find_top_unit(design->db, "t");
        EXPECT_TRUE(unit.has_value());
        el = std::make_unique<Elaborator>(make_interp(design), syntax::RuleOverrides{});
        elaborate_top(*el, unit->entity, unit->architecture, {}, unit->block_config);
    }

    const sema::Db& db() const { return design->db; }
    Rc<DeclScope> scope() const { return el->pending_processes.front().scope; }

    // The assignment of the concurrent statement `label`, taken out of the queue.
    sema::SignalAssignStmt take(std::string_view label) {
        auto& q = el->pending_processes;
        for (auto it = q.begin(); it != q.end(); ++it) {
            if (!it->label || *it->label != label) continue;
            const auto* a = it->process->body->statements.at(0).get_if<sema::SignalAssignStmt>();
            EXPECT_NE(a, nullptr);
            sema::SignalAssignStmt out = *a;
            q.erase(it);
            return out;
        }
        ADD_FAILURE() << "no statement " << label;
        return {};
    }

    // The signal `name` of the top as an operand, narrowed by `places`.
    ImplicitOperand signal(std::string_view name, std::vector<Place> places, sema::TypeId ty) {
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::DeclId decl(i);
            if (db().text(db().decls[decl].name) != name) continue;
            const std::optional<Value> found = decl_scope_lookup(*scope(), decl);
            if (!found || !found->is_signal()) continue;
            const Value& v = *found;
            Rc<SignalRef> whole = Rc<SignalRef>::adopt(const_cast<SignalRef*>(&v.signal()));
            ++whole->refs;
            auto part = places.empty() ? std::expected<Rc<SignalRef>, std::string>(whole)
                                       : select_signal(whole, places);
            EXPECT_TRUE(part.has_value());
            return ImplicitOperand::of_signal(Value::of_signal(*part), decl, ty, {});
        }
        ADD_FAILURE() << "no signal " << name;
        return {};
    }

    void pass() {
        auto r = elaborate_processes(*el);
        ASSERT_TRUE(r.has_value()) << ::testing::PrintToString(r.error());
        out = std::move(*r);
    }
    void run() {
        auto built = kernel::build_kernel(std::move(out->design));
        ASSERT_TRUE(built.has_value());
        kernel = std::make_unique<kernel::Kernel>(std::move(*built));
        EXPECT_TRUE(kernel::run_until(*kernel, UINT64_MAX, UINT64_MAX).has_value());
    }
    std::vector<std::string> reports() const {
        std::vector<std::string> lines;
        for (const kernel::ReportEntry& e : kernel->state.reports) lines.push_back(e.message);
        return lines;
    }
    const ProcessModel& model(std::string_view name) const {
        for (const ProcessModel& m : out->process_models)
            if (kernel::design_process_name(out->design, m.process) == name) return m;
        ADD_FAILURE() << "no process " << name;
        return out->process_models.front();
    }
    std::string signal_name(kernel::SignalId s) const {
        return std::string(kernel::design_signal_name(out->design, s));
    }
    std::vector<std::string> names(const std::vector<kernel::SignalId>& ids) const {
        std::vector<std::string> r;
        for (kernel::SignalId s : ids) r.push_back(signal_name(s));
        return r;
    }
    // The drivers of a process: (signal name, byte ranges).
    std::vector<std::pair<std::string, std::vector<kernel::ByteRange>>> drivers(
        std::string_view name) const {
        std::vector<std::pair<std::string, std::vector<kernel::ByteRange>>> r;
        const kernel::ProcessId p = model(name).process;
        for (const kernel::DesignDriver& d : out->design.drivers)
            if (d.process == p)
                r.emplace_back(signal_name(d.signal),
                               std::vector<kernel::ByteRange>(d.parts.begin(), d.parts.end()));
        return r;
    }
    const kernel::DesignProcessRecord& process(std::string_view name) const {
        return out->design.processes[kernel::idx(model(name).process)];
    }
    kernel::KernelProcess* body(std::string_view name) const {
        return out->design.process_bodies[kernel::idx(model(name).process)].get();
    }
};

const char* kSignals = R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal a, b, y, z, w : std_logic := '0';
  signal v : std_logic_vector(3 downto 0) := "0000";
begin
  e1: y <= a and b;
  e2: z <= a;
  e3: w <= b;
  stim: process begin
    a <= '1'; b <= '1';
    wait for 1 ns;
    report "y=" & std_logic'image(y) & " z=" & std_logic'image(z) & " w=" & std_logic'image(w) &
           " v=" & to_string(v);
    b <= '0';
    wait for 1 ns;
    report "y=" & std_logic'image(y) & " z=" & std_logic'image(z) & " w=" & std_logic'image(w) &
           " v=" & to_string(v);
    wait;
  end process;
end architecture;
)";

TEST(ImplicitProcess, FormsDriversAndSensitivity) {
    Bench b(kSignals);
    const sema::SignalAssignStmt e1 = b.take("e1");
    const sema::SignalAssignStmt e2 = b.take("e2");
    const sema::SignalAssignStmt e3 = b.take("e3");
    const sema::TypeId bit = b.db().exprs[e2.target].ty;
    const Rc<DeclScope> scope = b.scope();
    // y <= a and b, sensitive to a and b.
    make_assignment_process(*b.el, "/t/_map_y", ImplicitOperand::of_expr(e1.target),
                            ImplicitOperand::of_expr(*e1.waveform[0].value), scope, {},
                            std::nullopt, false, false);
    // v(1) <= a and b: a part of a signal no expression names.
    make_assignment_process(*b.el, "/t/_map_v_1", b.signal("v", {Place::index(1)}, bit),
                            ImplicitOperand::of_expr(*e1.waveform[0].value), scope, {},
                            std::nullopt, false, true);
    // z <= v(1), waiting first: the initial value stands for the first assignment.
    make_assignment_process(*b.el, "/t/_map_z", ImplicitOperand::of_expr(e2.target),
                            b.signal("v", {Place::index(1)}, bit), scope, {}, Value::of_int(3),
                            true, true);  // '1'
    // w <= b, waiting first without an initial value: the sensitivity form.
    make_assignment_process(*b.el, "/t/_map_w", ImplicitOperand::of_expr(e3.target),
                            ImplicitOperand::of_expr(*e3.waveform[0].value), scope, {},
                            std::nullopt, true, false);
    b.pass();

    EXPECT_EQ(b.names(b.model("/t/_map_y").sensitivity),
              (std::vector<std::string>{"/t/a", "/t/b"}));
    EXPECT_EQ(b.model("/t/_map_y").kind, ProcessKind::PortConnection);
    EXPECT_FALSE(b.process("/t/_map_y").immediate);
    EXPECT_TRUE(b.process("/t/_map_v_1").immediate);
    using Drivers = std::vector<std::pair<std::string, std::vector<kernel::ByteRange>>>;
    EXPECT_EQ(b.drivers("/t/_map_v_1"), (Drivers{{"/t/v", {{2, 3}}}}));
    EXPECT_EQ(b.drivers("/t/_map_z"), (Drivers{{"/t/z", {{0, 1}}}}));
    EXPECT_EQ(b.names(b.model("/t/_map_z").sensitivity), std::vector<std::string>{"/t/v"});
    EXPECT_EQ(b.names(b.model("/t/_map_w").sensitivity), std::vector<std::string>{"/t/b"});
    const auto* z = dynamic_cast<const ProcessState*>(b.body("/t/_map_z"));
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->body->ops.size(), 3u);
    EXPECT_NE(z->body->ops[0].get_if<op::Wait>(), nullptr);
    // A whole signal copied into another is the kernel's copy process.
    EXPECT_NE(dynamic_cast<const kernel::CopyProcess*>(b.body("/t/_map_w")), nullptr);

    b.run();
    EXPECT_EQ(b.reports(),
              (std::vector<std::string>{"y='1' z='1' w='1' v=0010", "y='0' z='0' w='0' v=0000"}));
}

// A block with a port clause connects its ports as an instance does.
const char* kConnections = R"(
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity t is end entity;
architecture a of t is
  signal n : integer := -1;
  signal s : unsigned(3 downto 0);
  signal a, b, x0, x1 : std_logic := '0';
begin
  u: block
    port (o : out unsigned(3 downto 0) := "0101";
          io : inout std_logic_vector(3 downto 0);
          i : in std_logic_vector(3 downto 0);
          g : in std_logic_vector(1 downto 0);
          lk : linkage std_logic_vector(1 downto 0));
    port map (
      to_integer(o) => n,
      unsigned(io) => std_logic_vector(s),
      i(0) => a and b, i(1) => a, i(3 downto 2) => "10",
      g => (1 => a, 0 => b),
      lk => (1 => x1, 0 => x0));
  begin
    process begin
      io <= "ZZZZ";
      wait for 1 ns;
      o <= "1001"; io <= "1010";
      wait for 1 ns;
      io <= "ZZZZ";
      wait for 2 ns;
      report "u: io=" & to_string(io) & " i=" & to_string(i) & " g=" & to_string(g);
      wait;
    end process;
  end block;
  process begin
    s <= "ZZZZ";
    report "t: n=" & integer'image(n);
    wait for 1500 ps;
    report "t: n=" & integer'image(n) & " s=" & to_string(s) & " x=" & to_string(x1) &
           to_string(x0);
    a <= '1';
    wait for 1 ns;
    s <= "0110"; b <= '1';
    wait;
  end process;
end architecture;
)";

TEST(PortMaps, ConversionsPartsAndAggregates) {
    Bench b(kConnections);
    b.pass();
    std::vector<std::string> names;
    for (const ProcessModel& m : b.out->process_models) {
        std::string name = kernel::design_process_name(b.out->design, m.process);
        if (name.starts_with("/t/u/_map")) names.push_back(std::move(name));
    }
    // The piece `i(1) => a` is the signal `a` itself: no process of its own.
    EXPECT_EQ(names, (std::vector<std::string>{"/t/u/_map_o", "/t/u/_map_io_out", "/t/u/_map_io_in",
                                               "/t/u/_map_i_0", "/t/u/_map_i_2"}));
    using Drivers = std::vector<std::pair<std::string, std::vector<kernel::ByteRange>>>;
    // The port's converted value goes to the actual; inside, the port is a signal of its own.
    EXPECT_EQ(b.drivers("/t/u/_map_o"), (Drivers{{"/t/n", {{0, 8}}}}));
    // The inout port reads what the actual gives back, and its processes drive a signal of
    // their own, which the out direction converts.
    EXPECT_EQ(b.drivers("/t/u/_map_io_in"), (Drivers{{"/t/u/io", {{0, 4}}}}));
    EXPECT_EQ(b.names(b.model("/t/u/_map_io_out").sensitivity),
              std::vector<std::string>{"/t/u/_driving/io"});
    EXPECT_EQ(b.drivers("/t/u/_p0").front().first, "/t/u/_driving/io");
    EXPECT_TRUE(b.process("/t/u/_map_io_in").immediate);
    // Each piece drives its part of the port.
    EXPECT_EQ(b.drivers("/t/u/_map_i_2"), (Drivers{{"/t/u/i", {{0, 2}}}}));
    EXPECT_FALSE(b.process("/t/u/_map_i_0").immediate);
    // Aggregates of signals: no signal of the port's own.
    for (uint32_t i = 0; i < b.out->design.signals.size(); ++i) {
        EXPECT_NE(b.signal_name(kernel::SignalId(i)), "/t/u/g");
        EXPECT_NE(b.signal_name(kernel::SignalId(i)), "/t/u/lk");
    }

    b.run();
    EXPECT_EQ(b.reports(),
              (std::vector<std::string>{"t: n=5", "t: n=9 s=1010 x=UU", "u: io=0110 i=1011 g=11"}));
}

// A port converted on its way to a port of the enclosing block that has a driving signal
// drives that driving signal, not the port's signal that the actual's value flows into.
TEST(PortMaps, ConversionIntoAPortWithADrivingSignal) {
    Bench b(R"(
entity t is end entity;
architecture a of t is
  function f(x : integer) return integer is begin return x + 100; end function;
  function g(x : integer) return integer is begin return x + 1000; end function;
  function h(x : integer) return integer is begin return x * 2; end function;
  signal s : integer := 0;
begin
  u1: block
    port (p : inout integer := 1);
    port map (f(p) => g(s));
  begin
    u2: block
      port (q : out integer := 3);
      port map (h(q) => p);
    begin
      process begin
        wait for 1 ns;
        q <= 5;
        wait for 1 ns;
        report "u2: q=" & integer'image(q) & " p=" & integer'image(p);
        wait;
      end process;
    end block;
  end block;
  process begin
    wait for 1500 ps;
    report "t: s=" & integer'image(s);
    wait;
  end process;
end architecture;
)");
    b.pass();
    using Drivers = std::vector<std::pair<std::string, std::vector<kernel::ByteRange>>>;
    EXPECT_EQ(b.drivers("/t/u1/u2/_map_q"), (Drivers{{"/t/u1/_driving/p", {{0, 8}}}}));
    b.run();
    EXPECT_EQ(b.reports(), (std::vector<std::string>{"t: s=110", "u2: q=5 p=1110"}));
}

// The converted initial value reaches a slice of a logic signal at time zero.
TEST(PortMaps, ConversionIntoASliceStartsWithItsValue) {
    Bench b(R"(
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity t is end entity;
architecture a of t is
  signal v : std_logic_vector(7 downto 0) := (others => '0');
begin
  u: block
    port (o : out unsigned(3 downto 0) := "0101");
    port map (std_logic_vector(o) => v(5 downto 2));
  begin
    o <= "1100" after 1 ns;
  end block;
  process begin
    report "v=" & to_string(v);
    wait for 2 ns;
    report "v=" & to_string(v);
    wait;
  end process;
end architecture;
)");
    b.pass();
    b.run();
    EXPECT_EQ(b.reports(), (std::vector<std::string>{"v=00010100", "v=00110000"}));
}

TEST(PortMaps, ErrorLines) {
    struct Case {
        const char* map;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"i(0 to 1) => a & b, i(3 downto 2) => \"00\"",
         {"/t/u/i: the slice 0 to 1 of the port is in the other direction than the port's index "
          "range (downto) (LRM 8.5)"}},
        {"i(2 to 1) => \"\", i(3 downto 0) => a & b & a & b", {}},
        {"lk => a & b",
         {"/t/u/lk: an output port can be associated only with a signal name or parts of one "
          "(LRM 6.5.6.3)"}},
        {"lk => (others => a)",
         {"/t/u/lk: this association of an output port is not supported yet"}},
    };
    for (const Case& c : cases) {
        Bench b(fmt::format(R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal a, b : std_logic;
begin
  u: block
    port (i : in std_logic_vector(3 downto 0) := "0000";
          lk : linkage std_logic_vector(1 downto 0));
    port map ({});
  begin
  end block;
  process begin wait; end process;
end architecture;
)",
                            c.map));
        EXPECT_EQ(b.el->errors, c.errors) << c.map;
    }
}

}  // namespace
}  // namespace vexa::sim
