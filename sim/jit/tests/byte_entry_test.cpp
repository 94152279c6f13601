// Functions whose direct form returns a byte array, called by interpreted code: the code gives
// the result's bounds, the interpreter builds the value from them; every row runs interpreted,
// then with each function compiled at its first call (and each runtime call of an entry bailing
// out in turn), and must report the same lines.

#include <gtest/gtest.h>

#include <algorithm>

#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/interp/interp.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/units.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

struct EntryCase {
    const char* name;
    const char* stmts;
    Lines ran;  // the units whose direct code the interpreter entered, sorted
};

constexpr const char* kEntryDecls = R"(
  subtype word4 is string(11 to 14);
  type names is protected
    procedure SetName(s : string);
    impure function Get(DefaultName : string := "") return string;
    impure function GetName return string;
    impure function Tagged return string;
  end protected;
  type names is protected body
    variable NameVar : line;
    procedure SetName(s : string) is
    begin
      NameVar := new string'(s);
    end procedure;
    impure function Get(DefaultName : string := "") return string is
    begin
      if NameVar = null then return DefaultName; end if;
      return NameVar.all;
    end function;
    impure function GetName return string is
    begin
      return NameVar.all;
    end function;
    impure function Tagged return string is
    begin
      return Get("anon");
    end function;
  end protected body;
  shared variable sv : names;
  function pick(k : integer; s : string) return string is
  begin
    if k mod 3 = 0 then return "zero"; end if;
    if k mod 3 = 1 then return s; end if;
    return "two!";
  end function;
  function fixed(k : integer) return word4 is
  begin
    if k = 99 then return "abc"; end if;
    if k mod 2 = 0 then return "even"; end if;
    return "odd.";
  end function;
  function cat(s : string) return string is
  begin
    return "<" & s & ">";
  end function;
  function digits(k : natural; down : boolean) return string is
    variable r : string(1 to 1 + k mod 7);
    variable q : string(2 + k mod 5 downto 1);
  begin
    for j in r'range loop r(j) := character'val(48 + (k + j) mod 10); end loop;
    if down then
      for j in q'range loop q(j) := character'val(97 + (k + j) mod 26); end loop;
      return q;
    end if;
    return r;
  end function;
  function head2(s : string) return string is
  begin
    return s(s'left to s'left + 1);
  end function;
  procedure show(s : string) is
  begin
    report s & " " & integer'image(s'left) & " " & integer'image(s'right) & " " & boolean'image(s'ascending);
  end procedure;)";

const EntryCase kEntryCases[] = {
    // A LINE's designated bounds (descending, sliced, null), a default parameter's.
    {"names", R"(
    show(sv.Get("default"));
    show(sv.Tagged);
    sv.SetName(d);
    show(sv.Get("default"));
    show(sv.GetName);
    show(sv.Tagged);
    sv.SetName(buf(4 to 8));
    show(sv.GetName);
    sv.SetName("");
    show(sv.Get);
    show(sv.Tagged);)",
     {"get", "getname", "tagged"}},
    // A parameter's bounds, literals', a constrained subtype's.
    {"results", R"(
    for i in 1 to 6 loop
      show(pick(i, buf(3 to 3 + i)));
      show(pick(i, d));
      show(fixed(i));
    end loop;)",
     {"fixed", "pick"}},
    // Locals of run-time length, concatenations (a null one has its last part's bounds).
    {"locals and concatenations", R"(
    for i in 1 to 6 loop
      show(digits(i, i mod 2 = 0));
      show(cat(buf(2 to 1 + i mod 3)));
    end loop;)",
     {"cat", "digits"}},
    // Bounds the code cannot give (a slice): the interpreter makes the call.
    {"no bounds", R"(
    show(head2(d));
    show(head2(buf(2 to 4)));)",
     {}},
    // A null LINE, a result of another length than the subtype's: the interpreter reports.
    {"null line", R"(
    show(sv.GetName);)",
     {}},
    {"length", R"(
    show(fixed(99));)",
     {}},
};

class ByteResultEntry : public testing::JitFixture {
protected:
    void build_case(const EntryCase& c) {
        build(fmt::format("use std.textio.all;\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process\n    variable d : string(5 downto 1) := \"hello\";\n"
                          "    variable buf : string(1 to 9) := \"abcdefghi\";\n  begin\n{}\n    wait;\n"
                          "  end process;\nend architecture;\n",
                          kEntryDecls, c.stmts),
              {"p"});
    }
    Lines ran_compiled() const {
        Lines names;
        if (!interp_->jit_units) return names;
        const JitUnits& u = *interp_->jit_units;
        for (const auto& [key, f] : u.functions)
            if (f.runs > 0 && u.bounded_results.contains(f.unit) && u.cells.contains(f.unit) && u.cells.at(f.unit))
                names.push_back(u.cells.at(f.unit)->info->name);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }
};

TEST_F(ByteResultEntry, InterpretedCallersTakeTheResultsBounds) {
    for (const EntryCase& c : kEntryCases) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(c);
        const Lines want = run();
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{} (fault {})", c.name, fault));
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p", "show"};
            use(s);
            build_case(c);
            EXPECT_EQ(run(), want);
            if (fault == 0) EXPECT_EQ(ran_compiled(), c.ran);
        }
    }
}

// A function of one result length whose interpreted calls mostly bring other lengths: past the
// drop count the interpreter makes them itself, and the unit keeps its code for compiled callers.
TEST_F(ByteResultEntry, CallsOfOtherLengthsStopEnteringTheCode) {
    const EntryCase c{"other lengths", R"(
    for i in 1 to 200 loop
      if i mod 50 = 0 then show(cat(buf(1 to 1 + i mod 7))); end if;
      n := n + cat(buf(1 to 1 + i mod 7))'length;
    end loop;
    report integer'image(n);)",
                      {}};
    const std::string text = fmt::format(
        "use std.textio.all;\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
        "  p: process\n    variable buf : string(1 to 9) := \"abcdefghi\";\n    variable n : integer := 0;\n"
        "  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
        kEntryDecls, c.stmts);
    jit::JitSettings off;
    off.enabled = false;
    use(off);
    build(text, {"p"});
    const Lines want = run();
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.skip = {"p", "show"};
    use(s);
    build(text, {"p"});
    EXPECT_EQ(run(), want);
    const JitUnits& u = *interp_->jit_units;
    bool found = false;
    for (const auto& [key, f] : u.functions) {
        if (!u.cells.contains(f.unit) || !u.cells.at(f.unit) || u.cells.at(f.unit)->info->name != "cat") continue;
        found = true;
        EXPECT_FALSE(u.bounded_results.contains(f.unit));
        EXPECT_EQ(f.state, FunctionUnitState::State::Compiled);
        auto e = u.byte_entries.find(f.unit);
        ASSERT_NE(e, u.byte_entries.end());
        EXPECT_GT(e->second.first, 0u);
        EXPECT_EQ(e->second.first + e->second.second, kFunctionDropCalls);
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vexa::sim
