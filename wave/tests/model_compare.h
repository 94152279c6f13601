// Comparison of two waveform models, change by change, for the round-trip tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "wave/structure.h"
#include "wave/wave_model.h"

namespace vexa::wave::testing {

// Every trace change, scope, variable, header field and the design structure are the same.
inline void expect_same_model(const WaveModel& a, const WaveModel& b) {
    ASSERT_EQ(a.traces.size(), b.traces.size());
    for (uint32_t t = 0; t < a.traces.size(); ++t) {
        const Trace& x = a.traces[t];
        const Trace& y = b.traces[t];
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.width, y.width);
        ASSERT_EQ(trace_len(x), trace_len(y)) << "trace " << t;
        for (uint64_t i = 0; i < trace_len(x); ++i) {
            ASSERT_EQ(trace_time_at(x, i), trace_time_at(y, i)) << t << "/" << i;
            ASSERT_TRUE(trace_value_at(x, i) == trace_value_at(y, i)) << t << "/" << i;
        }
    }
    ASSERT_EQ(a.scopes.size(), b.scopes.size());
    for (size_t i = 0; i < a.scopes.size(); ++i) {
        EXPECT_EQ(a.scopes[i].name, b.scopes[i].name);
        EXPECT_EQ(a.scopes[i].kind, b.scopes[i].kind);
        EXPECT_EQ(a.scopes[i].parent, b.scopes[i].parent);
        EXPECT_EQ(a.scopes[i].children, b.scopes[i].children);
        EXPECT_EQ(a.scopes[i].vars, b.scopes[i].vars);
    }
    ASSERT_EQ(a.vars.size(), b.vars.size());
    for (size_t i = 0; i < a.vars.size(); ++i) {
        EXPECT_EQ(a.vars[i].name, b.vars[i].name);
        EXPECT_EQ(a.vars[i].type, b.vars[i].type);
        EXPECT_EQ(a.vars[i].scope, b.vars[i].scope);
        EXPECT_EQ(a.vars[i].trace, b.vars[i].trace);
    }
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.time_unit, b.time_unit);
    EXPECT_EQ(a.end_time, b.end_time);
    EXPECT_EQ(a.delta_index.recorded, b.delta_index.recorded);
    ASSERT_EQ(a.structure != nullptr, b.structure != nullptr);
    if (a.structure) {
        EXPECT_EQ(a.structure->files, b.structure->files);
        EXPECT_EQ(a.structure->signals, b.structure->signals);
        EXPECT_EQ(a.structure->processes, b.structure->processes);
        EXPECT_EQ(a.structure->drivers, b.structure->drivers);
    }
}

}  // namespace vexa::wave::testing
