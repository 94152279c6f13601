// Processes compiled on the background thread: they run interpreted until their code arrives,
// switch to it at a tier-up check, and report what the interpreter reports; one compile thread
// per run, none with the switches that compile at once, none once the back end is released.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "jit/backend.h"
#include "jit/switches.h"
#include "platform/thread.h"
#include "sim/interp/process.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/process_jit.h"
#include "sim/jit/runtime.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

size_t compile_threads() {
    const std::vector<std::string> names = platform::process_thread_names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), "vexa-jit"));
}

// Two processes with a hot loop in every activation, 40 activations each.
constexpr const char* kLoops = R"(  p: process
    variable s : integer := 0;
  begin
    for n in 1 to 40 loop
      for k in 1 to 200 loop s := s + k mod 7; end loop;
      if n mod 10 = 0 then report "p " & integer'image(s); end if;
      wait for 1 ns;
    end loop;
    wait;
  end process;
  q: process
    variable s : integer := 1;
  begin
    for n in 1 to 40 loop
      for k in 1 to 100 loop s := (s * 3 + k) mod 1000; end loop;
      if n mod 10 = 0 then report "q " & integer'image(s); end if;
      wait for 1 ns;
    end loop;
    wait;
  end process;
)";

class BackgroundRun : public testing::JitFixture {
protected:
    Lines interpreted() {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_top(kLoops, {"p", "q"});
        return run();
    }
};

jit::JitSettings at_first_check() {
    jit::JitSettings s;
    s.hot = 0;
    return s;
}

TEST_F(BackgroundRun, OneCompileThreadOnlyWhenCompilingInTheBackground) {
    struct Case {
        const char* name;
        bool background;
        bool later_at_once;
        size_t threads;  // while the back end lives
    };
    const Case cases[] = {
        {"background", true, false, 1},
        {"later at once", true, true, 0},
        {"background off", false, false, 0},
    };
    const Lines want = interpreted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = compile_threads();
        jit::JitSettings s = at_first_check();
        s.background = c.background;
        s.later_at_once = c.later_at_once;
        use(s);
        jit::reset_compile_stats();
        build_top(kLoops, {"p", "q"});
        EXPECT_EQ(run(), want);
        EXPECT_EQ(compile_threads(), before + c.threads);
        // Compiles at once count on this thread; the background thread's do not.
        EXPECT_EQ(jit::compile_stats().functions > 0, c.threads == 0);
        reset_thread_jit();
        EXPECT_EQ(compile_threads(), before);
    }
}

TEST_F(BackgroundRun, CodeThatArrivesIsTakenAtTheNextCheck) {
    const Lines want = interpreted();
    use(at_first_check());
    jit::reset_compile_stats();
    build_top(kLoops, {"p", "q"});
    // The first activations run interpreted; one nanosecond at a time until both processes
    // took their code (a compile takes milliseconds).
    uint64_t t = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto compiled = [&] {
        return std::all_of(states_.begin(), states_.end(),
                           [](const ProcessState* s) { return has_compiled_code(s->jit.get()); });
    };
    while (!compiled() && t < 38 && std::chrono::steady_clock::now() < until) {
        t += 1;
        run(t * 1'000'000);
        if (!compiled()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(compiled());
    EXPECT_LT(t, 38u);
    EXPECT_EQ(run(), want);
    EXPECT_EQ(jit::compile_stats().functions, 0u);
}

}  // namespace
}  // namespace vexa::sim
