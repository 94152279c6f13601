#pragma once
// Tests that run processes under chosen JIT settings; each test puts the default settings back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/jit/runtime.h"

namespace vexa::sim::testing {

class JitFixture : public InterpFixture {
protected:
    void TearDown() override { use(jit::JitSettings{}); }
    static void use(const jit::JitSettings& s) {
        jit::set_jit_settings(s);
        reset_thread_jit();
    }
    // The output of process `p` of `body` with the JIT off; then the design is built again under
    // `s`, with the compile counts reset, for the compiled run.
    std::vector<std::string> interpreted_then(const std::string& body, const jit::JitSettings& s) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_top(body, {"p"});
        std::vector<std::string> out = run();
        use(s);
        jit::reset_compile_stats();
        build_top(body, {"p"});
        return out;
    }
    // What process p of `design` wrote to standard error under `s` (its IR dump, reasons), its
    // lines in `lines`; they must equal the interpreter's, and something must have compiled.
    std::string compiled_stderr(const std::string& design, const jit::JitSettings& s,
                                std::vector<std::string>* lines = nullptr) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(design, {"p"});
        const std::vector<std::string> interpreted = run();
        use(s);
        jit::reset_compile_stats();
        build(design, {"p"});
        ::testing::internal::CaptureStderr();
        const std::vector<std::string> compiled = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(compiled, interpreted);
        EXPECT_GE(jit::compile_stats().functions, 1u) << err;
        if (lines) *lines = compiled;
        return err;
    }
    // Process p's lines of `design` compiled at once under `s` (why lines on) must be the
    // interpreter's; gives what the JIT wrote to standard error.
    std::string compiled_err(const std::string& design, jit::JitSettings s) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(design, {"p"});
        const std::vector<std::string> interpreted = run();
        s.hot = 0;
        s.background = false;
        s.why = true;
        use(s);
        build(design, {"p"});
        ::testing::internal::CaptureStderr();
        const std::vector<std::string> compiled = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(compiled, interpreted) << err;
        return err;
    }
    // `compiled_stderr` again with each of the first four runtime calls of an entry bailing out
    // in turn, and without views.
    void compare_faults_and_noviews(const std::string& design, jit::JitSettings s) {
        s.ir.reset();
        for (uint32_t fault = 1; fault <= 4; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings f = s;
            f.fault = fault;
            compiled_stderr(design, f);
        }
        s.noviews = true;
        compiled_stderr(design, s);
    }
};

}  // namespace vexa::sim::testing
