// Recording layouts of elaborated signals and the design structure a recording keeps.

#include "sim/layouts.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/structure_export.h"
#include "sim/value.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

using kernel::LayoutKind;
using kernel::RecordingLayout;

// Analyses the text as one file of library work and elaborates the given top unit. Each diagnostic
// fails the calling test with its text.
SimulationCore elab(const std::string& text, std::string_view top) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(sema::add_source_file(design, "work", "t.vhd", text, false, sema::VhdlVersion::Vhdl2008));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    ElabResult r = elaborate(design, top, {});
    EXPECT_TRUE(r) << ::testing::PrintToString(r ? std::vector<std::string>{} : r.error());
    return std::move(*r);
}

// The result refers into core, which must outlive it. For an unknown name the test fails and the
// first row is returned, only so that there is something to refer to; this needs a core with at
// least one signal.
const SignalRow& row_named(const SimulationCore& core, std::string_view name) {
    for (const SignalRow& row : core.signal_rows)
        if (kernel::signal_name(core.kernel->state, row.signal) == name) return row;
    ADD_FAILURE() << "no signal " << name;
    return core.signal_rows.front();
}

// One line per node: kind, name, offset, count and step where the kind has them; children
// indented under their names.
void describe(const RecordingLayout& n, std::string& out, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    switch (n.kind) {
        case LayoutKind::LogicLeaf:
            // After x come the number of elements and the bytes from one to the next: x4/8 is four
            // elements, 8 bytes apart. 2v marks a type with two values, such as bit or boolean.
            out += fmt::format("{}logic {} @{} x{}/{}{}\n", pad, n.name, n.offset, n.count, n.step,
                               n.two_valued ? " 2v" : "");
            break;
        case LayoutKind::LogicVector:
            out += fmt::format("{}vector {} [{} {}] @{} x{}/{}{}\n", pad, n.name, n.left, n.right,
                               n.offset, n.count, n.step, n.two_valued ? " 2v" : "");
            break;
        case LayoutKind::IntegerLeaf: out += fmt::format("{}integer {} @{}\n", pad, n.name, n.offset); break;
        case LayoutKind::RealLeaf: out += fmt::format("{}real {} @{}\n", pad, n.name, n.offset); break;
        case LayoutKind::EnumLeaf:
            // The literals are reached through a pointer, so an enumeration leaf has to carry its
            // list.
            out += fmt::format("{}enum {} @{} {}\n", pad, n.name, n.offset, fmt::join(*n.literals, ","));
            break;
        case LayoutKind::PhysicalLeaf:
            out += fmt::format("{}physical {} @{} {}{}\n", pad, n.name, n.offset, n.unit,
                               n.is_time ? " time" : "");
            break;
        case LayoutKind::TextLeaf:
            out += fmt::format("{}text {} @{} x{}/{}\n", pad, n.name, n.offset, n.count, n.step);
            break;
        case LayoutKind::Composite:
            out += fmt::format("{}{} {}\n", pad, n.is_record ? "record" : "array", n.name);
            for (const kernel::LayoutChild& c : n.children) {
                out += fmt::format("{}  {}:\n", pad, c.name);
                // The child's name already stands one level in, so its node goes two levels
                // deeper.
                describe(c.node, out, depth + 2);
            }
            break;
    }
}

// One signal for each kind of layout, and three at the limits: none has no elements, most has 4096
// and over has 4097.
const char* kShapes = R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  type rec is record a : integer; b : std_logic_vector(7 downto 0); end record;
  type state is (idle, run);
  type ints is array (natural range <>) of integer;
  type grid is array (0 to 1, 0 to 1) of integer;
  type pair is array (1 downto 0) of rec;
  signal l : std_logic;
  signal bv : bit_vector(3 downto 0);
  signal up : std_logic_vector(0 to 2);
  signal s : string(1 to 5);
  signal r : rec;
  signal st : state;
  signal tm : time;
  signal x : real;
  signal flag : boolean;
  signal ch : character;
  signal p : pair;
  signal g : grid;
  signal none : ints(0 to -1);
  signal most : ints(0 to 4095);
  signal over : ints(1 to 4097);
begin
end architecture;
)";

TEST(RecordingLayout, EachKindOfSignal) {
    SimulationCore core = elab(kShapes, "t");
    // The map is keyed by signal. One that cannot be laid out has no entry, and its text then
    // stays empty in the loop below.
    const auto layouts = signal_trace_layouts(core);
    // In p each record takes 72 bytes: 8 for the integer and 8 * 8 for the vector, whose elements
    // are 8 bytes apart inside a record but 1 byte apart in a signal of their own. The second
    // record is therefore at 72 and its vector at 80. Children follow the array's direction, so
    // (1) comes before (0) while the offsets rise.
    struct Case {
        const char* signal;
        const char* layout;  // empty: none
    } cases[] = {
        {"/t/l", "logic std_logic @0 x1/1\n"},
        {"/t/bv", "vector bit_vector(3 downto 0) [3 0] @0 x4/8 2v\n"},
        {"/t/up", "vector std_logic_vector(0 to 2) [0 2] @0 x3/1\n"},
        {"/t/s", "text string @0 x5/8\n"},
        {"/t/r", "record rec\n  a:\n    integer integer @0\n  b:\n"
                 "    vector std_logic_vector(7 downto 0) [7 0] @8 x8/8\n"},
        {"/t/st", "enum state @0 idle,run\n"},
        {"/t/tm", "physical time @0 fs time\n"},
        {"/t/x", "real real @0\n"},
        {"/t/flag", "logic boolean @0 x1/8 2v\n"},
        {"/t/ch", "enum character @0 "},  // followed by the 256 literals
        {"/t/p", "array pair\n  (1):\n    record rec\n      a:\n        integer integer @0\n      b:\n"
                 "        vector std_logic_vector(7 downto 0) [7 0] @8 x8/8\n  (0):\n    record rec\n"
                 "      a:\n        integer integer @72\n      b:\n"
                 "        vector std_logic_vector(7 downto 0) [7 0] @80 x8/8\n"},
        // Two dimensions: a row per index of the first, the elements of each row below it.
        {"/t/g", "array grid\n  (0):\n    array grid\n      (0):\n        integer integer @0\n      (1):\n"
                 "        integer integer @8\n  (1):\n    array grid\n      (0):\n        integer integer @16\n"
                 "      (1):\n        integer integer @24\n"},
        {"/t/none", ""},
        {"/t/over", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const SignalRow& row = row_named(core, c.signal);
        auto it = layouts.find(row.signal);
        std::string text;
        if (it != layouts.end()) describe(it->second, text, 0);
        // The line for a character signal lists all its literals, so only its start is compared,
        // together with the names of the first control characters.
        if (std::string_view(c.signal) == "/t/ch") {
            EXPECT_EQ(text.rfind(c.layout, 0), 0u) << text;
            EXPECT_NE(text.find("nul,soh,"), std::string::npos) << text.substr(0, 80);
        } else {
            EXPECT_EQ(text, c.layout);
        }
    }

    // 4096 integers: one leaf each, named by index; the 4097th leaf gives none.
    const SignalRow& most = row_named(core, "/t/most");
    auto it = layouts.find(most.signal);
    ASSERT_NE(it, layouts.end());
    ASSERT_EQ(it->second.children.size(), 4096u);
    EXPECT_EQ(it->second.children.front().name, "(0)");
    EXPECT_EQ(it->second.children.back().name, "(4095)");
    // Each integer takes 8 bytes, so the last leaf is at 4095 * 8 = 32760.
    EXPECT_EQ(it->second.children.back().node.offset, 4095u * 8);
}

TEST(RecordingLayout, OffsetAdvancesAndCoverageIsChecked) {
    SimulationCore core = elab(kShapes, "t");
    const SignalRow& r = row_named(core, "/t/r");
    LayoutContext cx{*core.db};
    // Sets the distance between elements to 8 bytes, as for the vector inside a record signal.
    cx.step = 8;
    uint32_t offset = 16;  // a value that starts inside a larger one
    auto layout = recording_layout(cx, r.ty, r.initial, offset);
    ASSERT_TRUE(layout);
    // The call moves offset past the value it laid out: 16 + 8 for the integer + 64 for the vector
    // = 88. A caller can go straight on to the next value.
    EXPECT_EQ(offset, 16u + 72u);
    EXPECT_EQ(cx.nodes, 2u);  // two leaves; the record node does not count
    // Offsets count from the start of the larger value: 16 plus the 8 bytes of the integer.
    EXPECT_EQ(layout->children[1].node.offset, 24u);

    // The last two arguments are the step and the size in bytes, and a layout comes back only if
    // it fills that size exactly. With step 8 the record takes 72 bytes, so 80 is refused, and
    // with step 1 it does not come to 72.
    EXPECT_TRUE(layout_covering(*core.db, r.ty, r.initial, 8, 72));
    EXPECT_FALSE(layout_covering(*core.db, r.ty, r.initial, 8, 80));
    EXPECT_FALSE(layout_covering(*core.db, r.ty, r.initial, 1, 72));
    // A value of the wrong kind gives none.
    EXPECT_FALSE(layout_covering(*core.db, r.ty, Value::of_int(0), 8, 8));
}

const char* kStructure = R"(
entity t is end entity;
architecture a of t is
  signal a, b, c, d, e : bit;
begin
  p: process (a) begin
    b <= a; b <= not a;
    c <= a;
    c <= b;
    if b = '1' then d <= '1'; end if;
  end process;
  e <= a;
  process begin
    wait on c;
  end process;
end architecture;
)";

TEST(DesignStructure, DrivesReadsAndPositions) {
    SimulationCore core = elab(kStructure, "t");
    const wave::DesignStructure s = export_design_structure(core);
    ASSERT_EQ(s.signals.size(), core.kernel->state.signals.size());
    ASSERT_EQ(s.processes.size(), core.kernel->state.processes.size());
    EXPECT_EQ(s.files, (std::vector<std::string>{"t.vhd"}));
    // The kernel's signal number is also the index into signals, drivers and readers of the
    // structure. The name check on /t/c confirms this.
    auto sig = [&](std::string_view name) { return kernel::idx(row_named(core, name).signal); };
    EXPECT_EQ(s.signals[sig("/t/c")].name, "/t/c");

    const wave::StructureProcess* p = nullptr;
    const wave::StructureProcess* conc = nullptr;
    const wave::StructureProcess* waiter = nullptr;
    // Each process is found by what identifies it: p by its label, the assignment to e by its
    // kind, and the process without a label by the name it was given, /t/_p2.
    for (const wave::StructureProcess& e : s.processes) {
        if (e.name == "/t/p") p = &e;
        if (e.kind == wave::ProcessKind::ConcurrentAssignment) conc = &e;
        if (e.name == "/t/_p2") waiter = &e;
    }
    // All three pointers are followed below, so a process that was not found has to end the test
    // here.
    ASSERT_TRUE(p && conc && waiter);
    EXPECT_EQ(p->second_text, "p");
    EXPECT_EQ(p->position, (wave::SourcePos{0, 6}));
    // Two assignments on one line give one position; two lines give two, in order.
    std::vector<wave::DriveEntry> drives = {
        {{{0, 7}}, sig("/t/b")}, {{{0, 8}, {0, 9}}, sig("/t/c")}, {{{0, 10}}, sig("/t/d")}};
    EXPECT_EQ(p->drives, drives);
    // The sensitivity signal wakes the process; the others are only read.
    EXPECT_EQ(p->reads, (std::vector<wave::ReadEntry>{{sig("/t/a"), true}, {sig("/t/b"), false}}));
    EXPECT_EQ(conc->drives.size(), 1u);
    EXPECT_EQ(conc->position, (wave::SourcePos{0, 12}));
    // A signal in a wait statement wakes the process just as one in a sensitivity list does, so
    // its flag is true.
    EXPECT_EQ(waiter->reads, (std::vector<wave::ReadEntry>{{sig("/t/c"), true}}));
    // The structure indexes drivers and readers per signal.
    EXPECT_EQ(s.drivers[sig("/t/e")].size(), 1u);
    // a is read by p and by the concurrent assignment to e, which makes two readers.
    EXPECT_EQ(s.readers[sig("/t/a")].size(), 2u);
}

}  // namespace
}  // namespace vexa::sim
