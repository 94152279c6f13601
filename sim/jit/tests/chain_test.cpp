#include "sim/jit/chain.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "jit/backend.h"
#include "jit/ir.h"
#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "jit/switches.h"
#include "sim/jit/runtime.h"

namespace vexa::sim {
namespace {

using namespace vexa::jit;

// Each row: the three words of a chained wait, then what the process's wait made of it is.
TEST(CallChainWait, TheProcessWaitsAsTheChainAsked) {
    struct Row {
        int64_t timeout, condition;
        uint64_t flags;
        bool has_timeout, forever, has_set;
        uint32_t set;
        uint64_t fs;
    };
    const Row rows[] = {
        {0, -1, 2, false, true, false, 0, 0},               // wait;
        {5'000'000, 12, 1, true, false, true, 12, 5'000'000},  // wait on s for 5 ns;
        {0, 7, 0, false, false, true, 7, 0},                // wait on s;
        {-1, -1, 0, false, false, false, 0, 0},             // no timeout: its word is not looked at
        {0, 3, 1, true, false, true, 3, 0},                 // for 0 fs
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.timeout);
        RtState st;
        RtContext rc;
        rc.state = &st;
        EXPECT_EQ(vexa_rt_chain_wait(&rc, static_cast<uint64_t>(r.timeout), static_cast<uint64_t>(r.condition), r.flags),
                  0u);
        EXPECT_EQ(rc.bail_out, 0);
        EXPECT_TRUE(st.effect);
        EXPECT_FALSE(st.waiting);
        EXPECT_EQ(vexa_rt_body_suspend(&rc, 9), 2u);
        EXPECT_EQ(rc.bail_out, 1);
        EXPECT_EQ(rc.suspended, 1);
        EXPECT_TRUE(st.waiting);
        EXPECT_EQ(st.chain_resume, 9u);
        EXPECT_EQ(st.wait.has_timeout, r.has_timeout);
        EXPECT_EQ(st.wait.timeout, r.fs);
        EXPECT_EQ(st.wait.forever, r.forever);
        EXPECT_EQ(st.wait.has_sensitivity, r.has_set);
        if (r.has_set) {
            EXPECT_EQ(st.wait.sensitivity, r.set);
        }
        EXPECT_EQ(st.wait.condition_code, nullptr);
        // The kept wait was taken: a second suspension has none.
        rc.bail_out = 0;
        EXPECT_EQ(vexa_rt_body_suspend(&rc, 9), 0u);
        EXPECT_EQ(rc.bail_out, 1);
    }
}

TEST(CallChainWait, ANegativeTimeoutFailsWithoutAWait) {
    RtState st;
    RtContext rc;
    rc.state = &st;
    EXPECT_EQ(vexa_rt_chain_wait(&rc, static_cast<uint64_t>(int64_t{-5'000'000}), static_cast<uint64_t>(-1), 1), 0u);
    EXPECT_EQ(rc.bail_out, 1);
    EXPECT_TRUE(st.failed);
    EXPECT_EQ(st.error, "the timeout of a wait statement is negative: -5 ns");
    EXPECT_FALSE(st.effect);
    EXPECT_EQ(vexa_rt_body_suspend(&rc, 1), 0u);
    EXPECT_FALSE(st.waiting);
    EXPECT_EQ(rc.suspended, 0);
}

// A resumed callee that gave up: the process fails, on the callee's own error when it has one,
// unless the callee left its words for the interpreter's frame.
TEST(CallChainWait, AChainLostAfterItsResumeFailsTheProcess) {
    struct Row {
        bool failed, left;
        const char* error;
    };
    const Row rows[] = {
        {false, false, "internal error: compiled code gave up inside a chain of calls it had resumed (please report)"},
        {true, false, "index 5 is out of range"},
        {false, true, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.error);
        RtState st;
        st.failed = r.failed;
        if (r.failed) st.error = r.error;
        if (r.left) st.chain_stack.push_back({{1, 2}, 3, kChainLeftMark});
        RtContext rc;
        rc.state = &st;
        EXPECT_EQ(vexa_rt_chain_lost(&rc), 0u);
        EXPECT_EQ(rc.bail_out, 1);
        EXPECT_EQ(st.failed, !r.left);
        EXPECT_EQ(st.error, r.error);
    }
}

// A chain form's give-up: at a position it keeps every word with the operation (the failure it
// met is the interpreter's to meet again there); before the first operation, or after a fault
// the caller throws again, nothing.
TEST(CallChainLeave, AGiveUpKeepsItsWordsAtItsOperation) {
    auto made = new_jit_module(runtime_symbols(), JitSettings{});
    ASSERT_TRUE(made.has_value());
    struct Row {
        const char* what;
        uint32_t pos;
        bool failed, fault;
        bool kept;
    };
    const Row rows[] = {
        {"at operation 4", 5, false, false, true},
        {"a failure there", 5, true, false, true},
        {"before any operation", 0, false, false, false},
        {"after a fault", 5, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        JitFunc g;
        g.name = "leaves";
        g.param_words = 2;
        g.var_count = 4;
        g.saved_vars = {0, 1, 2, 3};
        g.resume_anywhere = true;
        g.chain_leave = true;
        g.blocks.push_back({{inst::Pos{r.pos}, inst::Const{2, 42}, inst::Bin{JitBinOp::WrapAdd, 3, 0, 2}}, term::GiveUp{}});
        std::shared_ptr<const CompiledCode> code = (*made)->compile_cached(g);
        ASSERT_TRUE(code);
        RtState st;
        st.failed = r.failed;
        if (r.failed) st.error = "value 6 is out of range";
        if (r.fault) st.fault = std::make_exception_ptr(std::runtime_error("thrown"));
        RtContext rc;
        rc.state = &st;
        std::vector<uint64_t> words{7, 9};
        const EntryResult e = call_compiled_entry(*code, &rc, words.data(), words.size(), -1);
        EXPECT_EQ(e.status, static_cast<int32_t>(JitStatus::GaveUp));
        EXPECT_EQ(chain_left(st), r.kept);
        EXPECT_EQ(st.failed, r.failed && !r.kept);
        if (!r.kept) continue;
        ASSERT_EQ(st.chain_stack.size(), 1u);
        EXPECT_EQ(st.chain_stack[0].tag, 4u);
        EXPECT_EQ(st.chain_stack[0].words, (std::vector<uint64_t>{7, 9, 42, 49}));
        EXPECT_TRUE(st.error.empty());
    }
}

TEST(CallChainWait, AnInjectedFaultComesBeforeTheWaitIsKept) {
    RtState st;
    st.fault_at = 1;
    RtContext rc;
    rc.state = &st;
    EXPECT_EQ(vexa_rt_chain_wait(&rc, 0, 4, 0), 0u);
    EXPECT_EQ(rc.bail_out, 1);
    EXPECT_FALSE(st.effect);
    EXPECT_FALSE(st.chain_wait.pending);
}

// A procedure body that keeps its argument's byte in the arena across a wait, and a process body
// that calls it, suspends behind it and resumes it: two such processes suspended in the callee at
// once, each entry starting the thread's arena empty as process entries do.
TEST(CallChainPark, TwoProcessesSuspendedInOneCalleeKeepTheirOwnWordsAndBytes) {
    auto made = new_jit_module(runtime_symbols(), JitSettings{});
    ASSERT_TRUE(made.has_value());
    JitFunc g;
    g.name = "keeps_byte";
    g.param_words = 1;
    g.var_count = 10;
    g.result_words = 1;
    g.saved_vars = {0, 1, 3, 4};
    g.resume_anywhere = true;
    // x, mark, 16, p, 3, then the wait's words (10 fs, no set, a timeout), the byte and the sum.
    g.blocks.push_back({{inst::Mark{1}, inst::Const{2, 16}, inst::Alloc{3, 2}, inst::Const{4, 3},
                         inst::Store8{3, 4, 0}, inst::Const{5, 10}, inst::Const{6, -1}, inst::Const{7, 1}},
                        term::Suspend{std::array<uint32_t, 3>{5, 6, 7}, 1, 0}});
    g.blocks.push_back({{inst::Load8{8, 3, 4}, inst::Bin{JitBinOp::WrapAdd, 9, 8, 0}, inst::Release{1}},
                        term::Return{9}});
    std::shared_ptr<const CompiledCode> callee = (*made)->compile_cached(g);
    ASSERT_TRUE(callee);
    static uint64_t cell = 0;
    cell = callee->address;
    const auto slot = static_cast<int64_t>(reinterpret_cast<uintptr_t>(&cell));
    JitFunc p;
    p.name = "body";
    p.param_words = 1;
    p.var_count = 2;
    p.result_words = 1;
    p.saved_vars = {0};
    p.resume_anywhere = true;
    p.blocks.push_back({{inst::DArg{0, 0}, inst::DCall{1, slot, 1, 1, 1, 0, 0, 1}}, term::Jump{3}});
    p.blocks.push_back({{}, term::BodySuspend{2}});
    p.blocks.push_back({{inst::DResume{1, slot, 1, 4, 0, 1, 0, 0, 1}}, term::Jump{3}});
    p.blocks.push_back({{}, term::Return{1}});
    std::shared_ptr<const CompiledCode> body = (*made)->compile_cached(p);
    ASSERT_TRUE(body);

    ByteArena* arena = thread_byte_arena();
    ASSERT_TRUE(arena && arena->cur);
    uint8_t* base = arena->cur;
    struct Process {
        RtState st;
        RtContext rc;
        std::vector<uint64_t> words;
        ParkedChain parked;
    };
    Process a, b;
    for (Process* q : {&a, &b}) {
        q->rc.state = &q->st;
        q->rc.arena = arena;
    }
    a.words = {7, 0};
    b.words = {70, 0};
    auto suspend = [&](Process& q) {
        arena->cur = base;
        const EntryResult r = call_compiled_entry(*body, &q.rc, q.words.data(), q.words.size(), -1);
        EXPECT_EQ(r.status, static_cast<int32_t>(JitStatus::Suspended));
        EXPECT_TRUE(q.st.waiting);
        EXPECT_TRUE(q.st.wait.has_timeout);
        EXPECT_EQ(q.st.wait.timeout, 10u);
        ASSERT_EQ(q.st.chain_stack.size(), 1u);
        park_chain(q.st, *arena, base, q.parked);
        EXPECT_TRUE(q.st.chain_stack.empty());
        EXPECT_EQ(q.parked.arena.size(), 16u);
        EXPECT_EQ(q.parked.resume, 2u);
    };
    auto resume = [&](Process& q) {
        arena->cur = base;
        q.rc.bail_out = 0;
        q.rc.suspended = 0;
        const std::optional<uint64_t> at = unpark_chain(q.parked, q.st, *arena, base);
        EXPECT_EQ(at, std::optional<uint64_t>(2));
        EXPECT_EQ(arena->cur, base + 16);
        return call_compiled_entry(*body, &q.rc, q.words.data(), q.words.size(), static_cast<int64_t>(at.value_or(0)));
    };
    suspend(a);
    suspend(b);
    // The arena now holds b's byte where a's stood.
    EXPECT_EQ(base[3], 70);
    const EntryResult ra = resume(a);
    EXPECT_EQ(ra.status, 0);
    EXPECT_EQ(ra.first, 14u);
    EXPECT_TRUE(a.st.chain_stack.empty());
    const EntryResult rb = resume(b);
    EXPECT_EQ(rb.status, 0);
    EXPECT_EQ(rb.first, 140u);
    // Nothing is parked any more: a second resume changes nothing.
    EXPECT_FALSE(unpark_chain(a.parked, a.st, *arena, base).has_value());
}

TEST(CallChainPark, AResumeLeavesWhatItCannotPutBack) {
    ByteArena arena;
    std::vector<uint8_t> room(32, 0);
    arena.cur = room.data() + 24;
    arena.end = room.data() + room.size();
    RtState st;
    st.chain_stack.push_back({{1, 2, 3}, 4, 0});
    st.chain_resume = 6;
    ParkedChain parked;
    park_chain(st, arena, room.data(), parked);
    ASSERT_EQ(parked.arena.size(), 24u);
    // A chain stack that is not empty takes nothing.
    st.chain_stack.push_back({{9}, 9, 0});
    EXPECT_FALSE(unpark_chain(parked, st, arena, room.data()).has_value());
    st.chain_stack.clear();
    // An arena too small for the bytes takes nothing either.
    arena.end = room.data() + 16;
    EXPECT_FALSE(unpark_chain(parked, st, arena, room.data()).has_value());
    EXPECT_TRUE(st.chain_stack.empty());
    arena.end = room.data() + room.size();
    EXPECT_EQ(unpark_chain(parked, st, arena, room.data()), std::optional<uint64_t>(6));
    ASSERT_EQ(st.chain_stack.size(), 1u);
    EXPECT_EQ(st.chain_stack[0].tag, 4u);
    EXPECT_EQ(st.chain_stack[0].words, (std::vector<uint64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace vexa::sim

namespace vexa::sim {
namespace {

// What a process's entry starts at, from what it parked after its last entry: each row parks (or
// not) a chain of `records` over `bytes` arena bytes, then enters with or without an arena.
TEST(CallChainPark, AnEntryStartsWhereItsParkedChainResumes) {
    struct Row {
        const char* what;
        size_t records, bytes;
        bool arena_at_entry, stack_left;
        std::optional<int64_t> at;
        uint64_t second = 0;
    };
    const Row rows[] = {
        {"nothing parked: the frame's pc", 0, 0, true, false, 11},
        {"a chain: its resume point", 2, 8, true, false, 5},
        {"a chain without bytes, no arena", 1, 0, false, false, 5},
        {"bytes but no arena to put them in", 1, 8, false, false, std::nullopt},
        {"records left on the state", 1, 0, true, true, std::nullopt},
        {"a chain that resumes where it may leave", 1, 0, true, false, 5, kChainLeaves},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> room(32, 0);
        jit::ByteArena arena{room.data(), room.data() + room.size()};
        RtState st;
        for (size_t i = 0; i < r.records; ++i) st.chain_stack.push_back({{i, i + 1}, 40 + i, r.second});
        st.chain_resume = 5;
        arena.cur = room.data() + r.bytes;
        for (size_t i = 0; i < r.bytes; ++i) room[i] = static_cast<uint8_t>(i + 1);
        ParkedChain parked;
        EXPECT_EQ(park_suspended_chain(st, &arena, room.data(), parked), r.records > 0);
        EXPECT_TRUE(st.chain_stack.empty());
        // Another entry of the thread used the arena in between.
        std::fill(room.begin(), room.end(), 0xee);
        arena.cur = room.data();
        if (r.stack_left) st.chain_stack.push_back({{9}, 9, 0});
        st.effect = false;
        const std::optional<int64_t> at =
            chain_entry(parked, st, r.arena_at_entry ? &arena : nullptr, room.data(), 11);
        EXPECT_EQ(at, r.at);
        // A chain put back that cannot be left to the interpreter: the entry counts as one with
        // effects.
        EXPECT_EQ(st.effect, at && r.records > 0 && r.second != kChainLeaves);
        if (!at || r.records == 0) continue;
        ASSERT_EQ(st.chain_stack.size(), r.records);
        for (size_t i = 0; i < r.records; ++i) {
            EXPECT_EQ(st.chain_stack[i].tag, 40 + i);
            EXPECT_EQ(st.chain_stack[i].words, (std::vector<uint64_t>{i, i + 1}));
        }
        if (r.arena_at_entry) {
            EXPECT_EQ(arena.cur, room.data() + r.bytes);
            for (size_t i = 0; i < r.bytes; ++i) EXPECT_EQ(room[i], i + 1);
        }
        // Taken: the next entry starts at the frame's pc again.
        EXPECT_EQ(chain_entry(parked, st, &arena, room.data(), 11), std::optional<int64_t>(11));
    }
}

}  // namespace
}  // namespace vexa::sim
