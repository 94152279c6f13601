#pragma once
// Tests that run processes under chosen JIT settings; each test puts the default settings back.

#include <string>
#include <vector>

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
};

}  // namespace vexa::sim::testing
