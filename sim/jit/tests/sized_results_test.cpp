// Byte-array results of run-time length passed on by compiled code: numeric_std's to_unsigned,
// to_signed and resize made at a length known only at run time, and the bounds a callee's return
// left.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jit/rt_context.h"
#include "sim/jit/bytes_rt.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"

namespace vexa::sim {
namespace {

struct Entry {
    RtState st;
    jit::RtContext rc;
    Entry() { rc.state = &st; }
    bool bailed() {
        const bool b = rc.bail_out != 0;
        rc.bail_out = 0;
        return b;
    }
};

std::string text(const std::vector<uint8_t>& v, size_t n) {
    static const std::string kLetters = "UX01ZWLH-";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += v[i] < 9 ? kLetters[v[i]] : '?';
    return s;
}

// Each row: value, size, signed, and the bits written; empty when the interpreter must make the
// call (its error or the package's truncation warning).
TEST(SizedResults, IntBitsWritesWhatFitsAndGivesUpOtherwise) {
    struct Row {
        int64_t value;
        int64_t size;
        bool is_signed;
        const char* bits;
    };
    const Row rows[] = {
        {9, 4, false, "1001"},
        {9, 3, false, ""},  // truncated
        {0, 1, false, "0"},
        {1, 1, false, "1"},
        {2, 1, false, ""},
        {-1, 4, false, ""},  // not a natural
        {-3, 6, true, "111101"},
        {-8, 4, true, "1000"},
        {7, 4, true, "0111"},
        {8, 4, true, ""},
        {-9, 4, true, ""},
        {5, 0, false, ""},   // a null result is the package's
        {5, -2, false, ""},
        {5, 5000, false, ""},
        {INT32_MAX, 31, false, "1111111111111111111111111111111"},
        {INT32_MAX, 30, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " " << r.size << " " << r.is_signed);
        Entry e;
        std::vector<uint8_t> out(140, 0xEE);
        vexa_rt_int_bits(&e.rc, reinterpret_cast<uint64_t>(out.data()), static_cast<uint64_t>(r.value),
                         static_cast<uint64_t>(r.size), r.is_signed ? 1 : 0, 0, 0);
        const std::string want = r.bits;
        if (want.empty()) {
            EXPECT_TRUE(e.bailed());
            EXPECT_EQ(out[0], 0xEE);
            continue;
        }
        EXPECT_FALSE(e.bailed());
        EXPECT_EQ(text(out, want.size()), want);
        EXPECT_EQ(out[want.size()], 0xEE);
    }
    // Past the packed widths: sign-extended to every element.
    Entry e;
    std::vector<uint8_t> out(200, 0xEE);
    vexa_rt_int_bits(&e.rc, reinterpret_cast<uint64_t>(out.data()), static_cast<uint64_t>(int64_t{-2}), 130, 1, 0, 0);
    EXPECT_FALSE(e.bailed());
    EXPECT_EQ(text(out, 130), std::string(129, '1') + "0");
}

// Each row: argument, size, signed, and the elements written; empty when the interpreter must
// make the call (a null argument or result, a size past the arena's).
TEST(SizedResults, ResizeBitsKeepsTheLowElementsAndTheSign) {
    struct Row {
        const char* arg;
        int64_t size;
        bool is_signed;
        const char* bits;
    };
    const Row rows[] = {
        {"1X1101", 2, false, "01"},       {"1X1101", 6, false, "1X1101"}, {"1X1101", 8, false, "001X1101"},
        {"110110", 2, true, "10"},        {"110110", 8, true, "11110110"}, {"0110", 3, true, "010"},
        {"0110", 1, true, "0"},           {"U", 3, true, "UUU"},          {"H1", 1, false, "1"},
        {"", 4, false, ""},               {"01", 0, false, ""},           {"01", -1, true, ""},
        {"01", 5000, false, ""},
    };
    static const std::string kLetters = "UX01ZWLH-";
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.arg << " " << r.size << " " << r.is_signed);
        std::vector<uint8_t> arg;
        for (const char* c = r.arg; *c; ++c) arg.push_back(static_cast<uint8_t>(kLetters.find(*c)));
        arg.push_back(0xDD);
        Entry e;
        std::vector<uint8_t> out(140, 0xEE);
        vexa_rt_resize_bits(&e.rc, reinterpret_cast<uint64_t>(out.data()), reinterpret_cast<uint64_t>(arg.data()),
                            arg.size() - 1, static_cast<uint64_t>(r.size), r.is_signed ? 1 : 0, 0);
        const std::string want = r.bits;
        if (want.empty()) {
            EXPECT_TRUE(e.bailed());
            EXPECT_EQ(out[0], 0xEE);
            continue;
        }
        EXPECT_FALSE(e.bailed());
        EXPECT_EQ(text(out, want.size()), want);
        EXPECT_EQ(out[want.size()], 0xEE);
    }
}

// A caller forgets the bounds before its call: a callee that gave none gives the caller up
// rather than hand it an earlier call's.
TEST(SizedResults, TakenBoundsAreTheLastCallsOnly) {
    Entry e;
    vexa_rt_result_bounds(&e.rc, static_cast<uint64_t>(int64_t{-3}), 0, 0, 0, 0, 0);
    EXPECT_EQ(static_cast<int64_t>(vexa_rt_result_bounds_take(&e.rc, 1, 0, 0, 0, 0, 0)), -3);
    EXPECT_EQ(vexa_rt_result_bounds_take(&e.rc, 2, 0, 0, 0, 0, 0), 0u);
    EXPECT_FALSE(e.bailed());
    vexa_rt_result_bounds(&e.rc, 7, 1, 0, 0, 0, 0);
    vexa_rt_result_bounds_take(&e.rc, 0, 0, 0, 0, 0, 0);
    vexa_rt_result_bounds_take(&e.rc, 1, 0, 0, 0, 0, 0);
    EXPECT_TRUE(e.bailed());
    // A return that gives none.
    vexa_rt_result_bounds(&e.rc, 7, 1, 0, 0, 0, 0);
    vexa_rt_result_bounds(&e.rc, 0, 0, 2, 0, 0, 0);
    vexa_rt_result_bounds_take(&e.rc, 1, 0, 0, 0, 0, 0);
    EXPECT_TRUE(e.bailed());
    vexa_rt_result_bounds(&e.rc, 4, 1, 0, 0, 0, 0);
    EXPECT_EQ(vexa_rt_result_bounds_take(&e.rc, 1, 0, 0, 0, 0, 0), 4u);
    EXPECT_EQ(vexa_rt_result_bounds_take(&e.rc, 2, 0, 0, 0, 0, 0), 1u);
}

}  // namespace
}  // namespace vexa::sim
