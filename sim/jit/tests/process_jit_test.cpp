// Processes run through the compiled tier: the same reports as the interpreter, compiled code
// only where a loop got hot, and no generator mapped by a run that compiles nothing.

#include <gtest/gtest.h>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/jit/runtime.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

class ProcessJitRun : public testing::InterpFixture {
protected:
    void TearDown() override { use(jit::JitSettings{}); }
    static void use(const jit::JitSettings& s) {
        jit::set_jit_settings(s);
        reset_thread_jit();
    }
};

jit::JitSettings off() {
    jit::JitSettings s;
    s.enabled = false;
    return s;
}

jit::JitSettings eager() {
    jit::JitSettings s;
    s.hot = 0;
    return s;
}

TEST_F(ProcessJitRun, CompiledLoopsReportWhatTheInterpreterReports) {
    struct Case {
        const char* name;
        const char* body;
        uint64_t compiles;  // with every loop compiled at its first check
    };
    const Case cases[] = {
        {"nested loops", R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 30 loop
      for i in 0 to 99 loop s := (s + i * k) mod 1009; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
)", 1},
        {"while, next, exit and case", R"(  p: process
    variable n, a, b : integer := 0;
  begin
    while n < 500 loop
      n := n + 1;
      next when n mod 5 = 0;
      case n mod 3 is
        when 0 => a := a + n;
        when 1 to 2 => b := b - 1;
        when others => null;
      end case;
      exit when a > 20000;
    end loop;
    report integer'image(n) & " " & integer'image(a) & " " & integer'image(b);
    wait;
  end process;
)", 1},
        {"a range error in a hot loop", R"(  p: process
    variable x : natural := 40;
  begin
    for k in 1 to 30 loop
      for i in 1 to 3 loop x := x - 1; end loop;
    end loop;
    wait;
  end process;
)", 1},
        {"waits inside the loop", R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 5 loop
      for i in 1 to 50 loop s := s + i; end loop;
      wait for 1 ns;
    end loop;
    report integer'image(s);
    wait;
  end process;
)", 1},
        {"no loop", R"(  p: process
    variable s : integer := 1;
  begin
    s := s * 7;
    report integer'image(s);
    wait;
  end process;
)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(off());
        build_top(c.body, {"p"});
        const Lines interpreted = run();
        use(eager());
        jit::reset_compile_stats();
        build_top(c.body, {"p"});
        EXPECT_EQ(run(), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, c.compiles);
    }
}

TEST_F(ProcessJitRun, ARunThatCompilesNothingMapsNoGenerator) {
    // ctest runs each test in a process of its own; after other tests here it cannot tell.
    if (jit::llvm_module_mapped()) GTEST_SKIP() << "an earlier test in this process compiled";
    use(jit::JitSettings{});
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    for i in 1 to 3 loop n := n + i; end loop;
    wait for 5 ns;
    report integer'image(n);
    wait;
  end process;
)",
              {"p"});
    EXPECT_EQ(run(), (Lines{"5 ns (delta 0) t.vhd:8:12: note: 6"}));
    EXPECT_EQ(jit::compile_stats().functions, 0u);
    EXPECT_FALSE(jit::llvm_module_mapped());
    // The first compile maps it.
    use(eager());
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    for k in 1 to 3 loop
      for i in 1 to 3 loop n := n + i; end loop;
    end loop;
    wait;
  end process;
)",
              {"p"});
    run();
    EXPECT_EQ(jit::compile_stats().functions, 1u);
    EXPECT_TRUE(jit::llvm_module_mapped());
}

TEST_F(ProcessJitRun, ProcessesWithEqualCodeShareOneCompile) {
    use(eager());
    jit::reset_compile_stats();
    build_top(R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 4 loop
      for i in 1 to 5 loop s := s + i * k; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
  q: process
    variable s : integer := 0;
  begin
    for k in 1 to 4 loop
      for i in 1 to 5 loop s := s + i * k; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
)",
              {"p", "q"});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:9:12: note: 150", "0 (delta 0) t.vhd:18:12: note: 150"}));
    EXPECT_EQ(jit::compile_stats().functions, 1u);
}

TEST_F(ProcessJitRun, SkippedUnitsStayInterpreted) {
    jit::JitSettings s = eager();
    s.skip = jit::parse_skip_list("Q, P");
    use(s);
    jit::reset_compile_stats();
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    for k in 1 to 3 loop
      for i in 1 to 3 loop n := n + i; end loop;
    end loop;
    report integer'image(n);
    wait;
  end process;
)",
              {"p"});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:9:12: note: 18"}));
    EXPECT_EQ(jit::compile_stats().functions, 0u);
}

}  // namespace
}  // namespace vexa::sim
