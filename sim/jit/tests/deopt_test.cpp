// Functions whose direct form reaches an operation it does not take, inside a loop or on one
// branch: compiled code runs up to it and hands its values to the interpreter, which finishes
// the call. Each case runs interpreted, then compiled at the first call, and must report the
// same lines; the deoptimisations are counted under VEXA_JIT_STATS (kind -20).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    const char* decls;
    const char* stmts;
    const char* unit;       // the function that deoptimises from the entry, "" for none
    bool from_process = false;  // the calls come from the compiled process
};

const Case kCases[] = {
    {"a report inside the loop", R"(
  function sum_to(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      s := s + i;
      assert i /= 5 report "five at " & integer'image(s) severity note;
    end loop;
    return s;
  end function;)",
     R"(report integer'image(sum_to(10)); report integer'image(sum_to(3));)", "sum_to"},
    {"a rare branch, the loop's state handed over", R"(
  function walk(n : integer) return integer is
    variable s : integer := 0;
    variable t : integer := 100;
  begin
    for i in n downto 1 loop
      if i = 7 then
        report "seven: " & integer'image(s) & " " & integer'image(t);
      end if;
      s := s + i;
      t := t - 1;
    end loop;
    return s * 1000 + t;
  end function;)",
     R"(report integer'image(walk(12)); report integer'image(walk(5)); report integer'image(walk(9));)", "walk"},
    {"a while loop, then errors in the interpreted rest", R"(
  subtype small is integer range 0 to 50;
  function odd(n : integer) return small is
    variable i : integer := 0;
    variable r : integer := 0;
  begin
    while i < n loop
      i := i + 1;
      if i mod 4 = 0 then report "four"; end if;
      r := r + 2;
    end loop;
    return r;
  end function;)",
     R"(report integer'image(odd(3)); report integer'image(odd(9)); report integer'image(odd(30));)", "odd"},
    {"a deeper activation gives the call up", R"(
  function fact(n : natural) return natural is
  begin
    if n = 0 then
      report "bottom";
      return 1;
    end if;
    return n * fact(n - 1);
  end function;)",
     R"(report integer'image(fact(6)); report integer'image(fact(0));)", "fact"},
    {"calls from compiled process code", R"(
  function tally(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      if i = 3 then report "three of " & integer'image(n); end if;
      s := s + i * i;
    end loop;
    return s;
  end function;)",
     R"(for k in 1 to 6 loop report integer'image(tally(k)); end loop;)", "tally", true},
};

class Deopt : public testing::JitFixture {
protected:
    void build_case(const Case& c) {
        build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                          c.decls, c.stmts),
              {"p"});
    }
};

TEST_F(Deopt, DeoptimisedCallsReportWhatTheInterpreterReports) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(c);
        const Lines want = run();
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.stats = true;
        if (!c.from_process) s.skip = {"p"};
        use(s);
        (void)jit::take_jit_stats();
        build_case(c);
        EXPECT_EQ(run(), want);
        uint64_t deopts = 0;
        for (const jit::JitStatRow& r : jit::take_jit_stats())
            if (r.kind == -20) {
                EXPECT_EQ(r.name, c.unit);
                deopts += r.count;
            }
        EXPECT_GT(deopts, 0u);
    }
}

}  // namespace
}  // namespace vexa::sim
