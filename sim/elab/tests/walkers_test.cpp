// The walks over process bodies: targets (aggregates, local procedures, signal actuals, mode
// views), waits, implicit-signal attributes and the expressions a body reads. Expressions are
// checked by their source text.

#include "sim/elab/walkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sim {
namespace {

struct Analysed {
    sema::Design design;
    std::string text;

    const sema::Db& db() const { return design.db; }

    // The process labelled `label` in any statement part.
    const sema::ConcProcess& process(std::string_view label) const {
        for (uint32_t i = 0; i < db().statement_parts.size(); ++i)
            for (const sema::ConcStmt& s : db().statement_parts[sema::PartId(i)].statements)
                if (const auto* p = s.get_if<sema::ConcProcess>(); p && p->label && db().text(*p->label) == label) return *p;
        ADD_FAILURE() << "no process " << label;
        static const sema::ConcProcess none{};
        return none;
    }
    std::string source(sema::ExprId e) const {
        const sema::Span s = db().exprs[e].span;
        return text.substr(s.start, s.end - s.start);
    }
    std::vector<std::string> sources(const std::vector<sema::ExprId>& ids) const {
        std::vector<std::string> out;
        for (sema::ExprId e : ids) out.push_back(source(e));
        return out;
    }
};

Analysed analyse(std::string text, sema::VhdlVersion version = sema::VhdlVersion::Vhdl2008) {
    Analysed a{sema::new_design(version), std::move(text)};
    EXPECT_TRUE(sema::add_source_file(a.design, "work", "t.vhd", a.text, false, version));
    for (const auto& d : a.design.diagnostics)
        ADD_FAILURE() << sema::format_diagnostic(a.design, d);
    return a;
}

std::vector<AssignTarget> targets_of(const Analysed& a, std::string_view label) {
    const sema::ConcProcess& p = a.process(label);
    std::vector<AssignTarget> out;
    std::vector<sema::DeclId> walked;
    collect_assignment_targets(a.db(), p.body->region, p.body->statements, out, walked);
    return out;
}

std::vector<std::string> target_texts(const Analysed& a, const std::vector<AssignTarget>& ts) {
    std::vector<std::string> out;
    for (const AssignTarget& t : ts) {
        std::string s = a.source(t.expr);
        for (uint32_t f : t.fields) s += "." + std::to_string(f);
        out.push_back(s);
    }
    return out;
}

using Texts = std::vector<std::string>;

const char* kTargets = R"(
package pk is
  procedure q(signal o : out bit);
  procedure r(signal i : in bit);
end package;
package body pk is
  procedure q(signal o : out bit) is begin o <= '1'; end procedure;
  procedure r(signal i : in bit) is begin end procedure;
end package body;
use work.pk.all;
entity t is end entity;
architecture a of t is
  signal a, b, x, y, s, u : bit;
  signal v : bit_vector(0 to 3);
  procedure outer(signal o : out bit) is begin o <= '0'; end procedure;
begin
  agg: process
    variable i : integer := 0;
  begin
    (a, b) <= bit_vector'("01");
    v(i) <= '1';
    wait;
  end process;
  local: process
    procedure p is begin x <= '1'; end procedure;
    procedure rec(n : integer) is begin y <= '1'; if n > 0 then rec(n - 1); end if; end procedure;
  begin
    p; p; p;
    rec(3);
    outer(u);
    wait;
  end process;
  calls: process begin
    q(s);
    r(u);
    if a = '1' then q(b); elsif b = '1' then null; else case a is when '0' => y <= '0'; when others => null; end case; end if;
    for k in 0 to 1 loop v(k) <= '0'; end loop;
    wait;
  end process;
end architecture;
)";

TEST(ProcessWalkers, TargetsSplitAggregatesAndWalkLocalProceduresOnce) {
    Analysed a = analyse(kTargets);
    EXPECT_EQ(target_texts(a, targets_of(a, "agg")), (Texts{"a", "b", "v(i)"}));
    // p three times gives x once; rec calls itself and ends; outer is the architecture's
    // procedure: its actual counts, its body is not walked.
    EXPECT_EQ(target_texts(a, targets_of(a, "local")), (Texts{"x", "y", "u"}));
    // Signal actuals of out formals; nested statement lists in order; an in formal gives nothing.
    EXPECT_EQ(target_texts(a, targets_of(a, "calls")), (Texts{"s", "b", "y", "v(k)"}));
}

const char* kViews = R"(
package pk is
  type bus_t is record
    a : bit;
    b : bit;
    c : bit;
  end record;
  view drive of bus_t is
    a : out;
    b : in;
    c : inout;
  end view;
  alias listen is drive'converse;
  procedure master(signal p : view drive);
  procedure slave(signal p : view listen);
end package;
package body pk is
  procedure master(signal p : view drive) is begin p.a <= '1'; end procedure;
  procedure slave(signal p : view listen) is begin p.b <= '1'; end procedure;
end package body;
use work.pk.all;
entity t is end entity;
architecture a of t is
  signal m, n : bus_t;
begin
  m1: process begin master(m); wait; end process;
  s1: process begin slave(n); wait; end process;
end architecture;
)";

TEST(ProcessWalkers, ModeViewsGiveTheDrivenElements) {
    Analysed a = analyse(kViews, sema::VhdlVersion::Vhdl2019);
    // drive: a out, b in, c inout; its converse drives b and c.
    EXPECT_EQ(target_texts(a, targets_of(a, "m1")), (Texts{"m.0", "m.2"}));
    EXPECT_EQ(target_texts(a, targets_of(a, "s1")), (Texts{"n.1", "n.2"}));
    const std::vector<AssignTarget> ts = targets_of(a, "m1");
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_EQ(a.source(ts[0].expr), "m");  // the selection keeps the actual's span
    EXPECT_EQ(ts[0].span, a.db().exprs[ts[0].expr].span);
}

const char* kWaits = R"(
entity t is end entity;
architecture a of t is
  signal a, b, c : bit;
  procedure sleep is begin wait for 1 ns; end procedure;
begin
  full: process begin
    wait on a, b until c = '1' for 10 ns;
  end process;
  plain: process begin
    if a = '1' then wait on a; end if;
  end process;
  forever: process begin wait; end process;
  called: process begin sleep; wait on b; end process;
end architecture;
)";

TEST(ProcessWalkers, WaitsAndTheirCount) {
    Analysed a = analyse(kWaits);
    struct Row {
        const char* label;
        Texts names;
        const char* condition;
        uint32_t count;
        uint8_t unsure;
    };
    const Row rows[] = {
        {"full", {"a", "b"}, "c = '1'", 1, 1},
        {"plain", {"a"}, nullptr, 1, 0},
        {"forever", {}, nullptr, 1, 1},
        // The wait inside the procedure is neither collected nor counted; the call makes it unsure.
        {"called", {"b"}, nullptr, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const sema::ConcProcess& p = a.process(row.label);
        std::vector<WaitSpec> waits;
        collect_waits(p.body->statements, waits);
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(a.sources(waits[0].sensitivity), row.names);
        if (row.condition) {
            ASSERT_TRUE(waits[0].condition.has_value());
            EXPECT_EQ(a.source(*waits[0].condition), row.condition);
        } else {
            EXPECT_FALSE(waits[0].condition.has_value());
        }
        uint32_t count = 0;
        uint8_t unsure = 0;
        count_waits(p.body->statements, count, unsure);
        EXPECT_EQ(count, row.count);
        EXPECT_EQ(unsure, row.unsure);
    }
}

const char* kReads = R"(
entity t is end entity;
architecture a of t is
  signal x, z, y : boolean;
  signal d : bit;
  signal q : bit_vector(0 to 3);
  signal i : integer;
  function f(v : boolean) return boolean is begin return v; end function;
begin
  attrs: process
    variable v : boolean;
  begin
    y <= x'delayed(2 ns) and z'stable;
    v := z'event;
    wait until x'quiet(1 ns) for 1 ns;
    wait;
  end process;
  reads: process
    variable o : boolean;
  begin
    q(i) <= d;
    o := f(x);
    for k in q'range loop null; end loop;
    for k in 1 to i loop null; end loop;
    q(1 to i) <= "00";
    wait on y;
  end process;
end architecture;
)";

TEST(ProcessWalkers, ImplicitSignalAttributes) {
    Analysed a = analyse(kReads);
    const sema::ConcProcess& p = a.process("attrs");
    std::vector<sema::ExprId> attrs;
    collect_implicit_signal_attrs(a.db(), p.body->statements, attrs);
    // 'EVENT is no implicit signal; the wait's condition is walked.
    EXPECT_EQ(a.sources(attrs), (Texts{"x'delayed(2 ns)", "z'stable", "x'quiet(1 ns)"}));
}

TEST(ProcessWalkers, StatementReadsLeaveTargetsOut) {
    Analysed a = analyse(kReads);
    const sema::ConcProcess& p = a.process("reads");
    std::vector<sema::ExprId> refs;
    collect_statement_refs(a.db(), p.body->statements, refs);
    // q(i) <= d reads i and d, not q; o := f(x) reads f(x), not o; an attribute range has no
    // expressions; a slice target reads its bounds; a wait reads its names.
    EXPECT_EQ(a.sources(refs), (Texts{"i", "d", "f(x)", "1", "i", "1", "i", "\"00\"", "y"}));
}

}  // namespace
}  // namespace vexa::sim
