// The background compile thread: one per module, answers in submission order, its cache, code
// that outlives the module that made it, and the release that joins the thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "platform/thread.h"

namespace vexa::jit {
namespace {

uint64_t never_called(RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {
    ctx->bail_out = 1;
    return 0;
}

std::unique_ptr<JitModule> new_module(JitSettings s = {}) {
    RuntimeSymbols symbols;
    symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&never_called)});
    auto made = new_jit_module(symbols, s);
    EXPECT_TRUE(made.has_value());
    return made ? std::move(*made) : nullptr;
}

// Returns its first parameter plus `k`.
JitFunc add_const(int64_t k, const char* name = "f") {
    JitFunc f;
    f.name = name;
    f.param_words = 1;
    f.var_count = 3;
    f.result_words = 1;
    f.blocks.push_back({{inst::Const{1, k}, inst::Bin{JitBinOp::WrapAdd, 2, 0, 1}}, term::Return{2}});
    return f;
}

size_t compile_threads() {
    const std::vector<std::string> names = platform::process_thread_names();
    return static_cast<size_t>(std::count(names.begin(), names.end(), "vexa-jit"));
}

// The answer, polled without waiting until it comes (a compile takes milliseconds).
std::shared_ptr<const CompiledCode> await(PendingCode& p) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        if (auto got = p.poll()) return *got;
        if (std::chrono::steady_clock::now() > until) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int64_t run(const CompiledCode& code, int64_t arg) {
    RtContext ctx;
    ByteArena arena;
    ctx.arena = &arena;
    uint64_t frame[8] = {static_cast<uint64_t>(arg)};
    const EntryResult r = call_compiled_entry(code, &ctx, frame, 8, -1);
    EXPECT_EQ(r.status, 0);
    return static_cast<int64_t>(r.first);
}

TEST(BackgroundCompile, OneThreadPerModuleJoinedWithTheModule) {
    const size_t before = compile_threads();
    reset_compile_stats();
    std::unique_ptr<JitModule> m = new_module();
    EXPECT_FALSE(m->background_running());
    std::optional<PendingCode> a = m->compile_later(add_const(1, "a"));
    std::optional<PendingCode> b = m->compile_later(add_const(2, "b"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(compile_threads(), before + 1);
    // LLVM recurses deeply: the thread has more than the system's default 2 MiB.
    std::shared_ptr<const CompiledCode> ca = await(*a), cb = await(*b);
    EXPECT_GT(m->background_stack_space(), size_t{7} << 20);
    ASSERT_TRUE(ca && cb);
    // A ready handle answers again; nothing was compiled on this thread.
    EXPECT_EQ(*a->poll(), ca);
    EXPECT_EQ(compile_stats().functions, 0u);
    EXPECT_EQ(background_compile_stats().functions, 2u);
    m.reset();
    EXPECT_EQ(compile_threads(), before);
    // The counts of a thread that ended stay with the requesting thread.
    EXPECT_EQ(background_compile_stats().functions, 2u);
    EXPECT_EQ(background_compile_stats().blocks, 2u);
    // The code outlives the module and its thread.
    EXPECT_EQ(run(*ca, 40), 41);
    EXPECT_EQ(run(*cb, 40), 42);
}

TEST(BackgroundCompile, TheThreadsCacheAndReplayEntries) {
    std::unique_ptr<JitModule> m = new_module();
    // Equal but for the name: compiled once, the second answer from the thread's cache.
    std::optional<PendingCode> a = m->compile_later(add_const(5, "a"));
    std::optional<PendingCode> b = m->compile_later(add_const(5, "b"));
    ASSERT_TRUE(a && b);
    std::shared_ptr<const CompiledCode> ca = await(*a), cb = await(*b);
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca, cb);
    // The key holds what is written back and the result's shape: each of these compiles anew.
    JitFunc base = add_const(5, "base");
    base.var_count = 8;
    std::optional<PendingCode> pb = m->compile_later(base);
    ASSERT_TRUE(pb);
    std::shared_ptr<const CompiledCode> cbase = await(*pb);
    ASSERT_TRUE(cbase);
    JitFunc w = base, rw = base, rr = base;
    w.written_back = {2};
    rw.result_words = 4;
    rr.result_real = true;
    for (JitFunc* g : {&w, &rw, &rr}) {
        std::optional<PendingCode> p = m->compile_later(*g);
        ASSERT_TRUE(p);
        std::shared_ptr<const CompiledCode> cg = await(*p);
        ASSERT_TRUE(cg);
        EXPECT_NE(cg, cbase);
    }
    // A replay entry without a frame is compiled every time.
    JitFunc r = add_const(5, "r");
    r.replay_entry = true;
    std::optional<PendingCode> c = m->compile_later(r);
    std::optional<PendingCode> d = m->compile_later(r);
    std::shared_ptr<const CompiledCode> cc = await(*c), cd = await(*d);
    ASSERT_TRUE(cc && cd);
    EXPECT_NE(cc->address, cd->address);
    // The copying form gives a function callable over the same code.
    std::optional<PendingFunction> e = m->compile_later_copy(add_const(5, "e"));
    ASSERT_TRUE(e);
    std::optional<std::shared_ptr<const CompiledFunction>> fe;
    while (!(fe = e->poll())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(*fe);
    EXPECT_EQ((*fe)->address, ca->address);
    EXPECT_EQ((*fe)->result_words, 1u);
}

TEST(BackgroundCompile, LaterAtOnceCompilesOnTheCallingThread) {
    const size_t before = compile_threads();
    reset_compile_stats();
    JitSettings s;
    s.later_at_once = true;
    std::unique_ptr<JitModule> m = new_module(s);
    std::optional<PendingCode> a = m->compile_later(add_const(3));
    ASSERT_TRUE(a);
    std::optional<std::shared_ptr<const CompiledCode>> got = a->poll();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(run(**got, 1), 4);
    EXPECT_EQ(compile_stats().functions, 1u);
    EXPECT_EQ(compile_threads(), before);
    EXPECT_FALSE(m->background_running());
}

TEST(BackgroundCompile, ReleaseWaitsOnlyForTheCompileUnderWay) {
    std::unique_ptr<JitModule> m = new_module();
    std::vector<PendingCode> handles;
    for (int k = 0; k < 200; ++k) {
        JitFunc f = add_const(k);
        f.replay_entry = true;  // no cache: each one is a compile of its own
        std::optional<PendingCode> p = m->compile_later(std::move(f));
        ASSERT_TRUE(p);
        handles.push_back(std::move(*p));
    }
    // Behind 199 compiles the last one is not answered yet.
    EXPECT_FALSE(handles.back().poll().has_value());
    m.reset();
    // Every handle is answered now: with code, or without for what was dropped unanswered;
    // what arrived runs.
    size_t with_code = 0;
    for (size_t k = 0; k < handles.size(); ++k) {
        std::optional<std::shared_ptr<const CompiledCode>> got = handles[k].poll();
        ASSERT_TRUE(got.has_value()) << k;
        if (!*got) continue;
        ++with_code;
        EXPECT_EQ(run(**got, 1000), 1000 + static_cast<int64_t>(k));
    }
    EXPECT_LT(with_code, handles.size());
    // A dropped handle loses nothing but its answer.
    std::unique_ptr<JitModule> n = new_module();
    { std::optional<PendingCode> dropped = n->compile_later(add_const(9)); }
    std::optional<PendingCode> kept = n->compile_later(add_const(10));
    std::shared_ptr<const CompiledCode> code = await(*kept);
    ASSERT_TRUE(code);
    EXPECT_EQ(run(*code, 0), 10);
}

}  // namespace
}  // namespace vexa::jit

namespace vexa::jit {
namespace {

TEST(BackgroundCompile, AReasonLineIsWrittenByTheThreadThatTakesTheAnswer) {
    reset_compile_stats();
    JitSettings s;
    s.why = true;
    std::unique_ptr<JitModule> m = new_module(s);
    JitFunc f = add_const(1, "k");
    f.blocks[0].insts.insert(f.blocks[0].insts.begin(), inst::Keep{0, 0, 0});
    testing::internal::CaptureStderr();
    std::optional<PendingCode> p = m->compile_later(f);
    ASSERT_TRUE(p);
    // Compiled (and refused) on the background thread, not yet taken here.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (background_compile_stats().functions == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(await(*p), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[jit] k: the code generator refused it: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// Returns its first parameter plus `k` through a chain of `n` blocks.
JitFunc add_through_blocks(int64_t k, uint32_t n, const char* name) {
    JitFunc f = add_const(k, name);
    JitBlock last = f.blocks[0];
    f.blocks.clear();
    for (uint32_t b = 0; b + 1 < n; ++b) f.blocks.push_back({{}, term::Jump{b + 1}});
    f.blocks.push_back(std::move(last));
    return f;
}

// What is queued behind a compile goes into batches: each request still gets its own code, an
// equal one the same code, a refused one none, and the answers come in submission order.
TEST(BackgroundCompile, QueuedRequestsCompileTogetherAndAnswerInOrder) {
    reset_compile_stats();
    std::unique_ptr<JitModule> m = new_module();
    struct Asked {
        int64_t k = 0;
        enum class Kind { Own, SameAs3, Refused } kind = Kind::Own;
    };
    std::vector<Asked> asked;
    std::vector<PendingCode> handles;
    auto submit = [&](JitFunc f, Asked a) {
        std::optional<PendingCode> p = m->compile_later(std::move(f));
        ASSERT_TRUE(p);
        handles.push_back(std::move(*p));
        asked.push_back(a);
    };
    // A large one first: the small ones queue up behind it.
    submit(add_through_blocks(1000, 200, "large0"), {1000});
    for (int64_t k = 1; k < 150; ++k) {
        if (k == 40) {
            JitFunc bad = add_const(k, "bad");
            bad.blocks[0].insts.insert(bad.blocks[0].insts.begin(), inst::Keep{0, 0, 0});
            submit(std::move(bad), {k, Asked::Kind::Refused});
        } else if (k == 77) {
            submit(add_const(3, "again"), {3, Asked::Kind::SameAs3});
        } else if (k == 90) {
            submit(add_through_blocks(k, 60, "large"), {k});
        } else {
            submit(k % 7 == 0 ? add_through_blocks(k, 5, "five") : add_const(k, "small"), {k});
        }
    }
    // Polled from the last: once a later one is answered, every one before it is.
    bool seen_ready = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!seen_ready || !handles[0].poll()) {
        for (size_t i = handles.size(); i-- > 0;) {
            const bool ready = handles[i].poll().has_value();
            if (seen_ready) EXPECT_TRUE(ready) << i;
            seen_ready |= ready;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), until);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::shared_ptr<const CompiledCode> third;
    for (size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(i);
        std::shared_ptr<const CompiledCode> code = await(handles[i]);
        if (asked[i].kind == Asked::Kind::Refused) {
            EXPECT_EQ(code, nullptr);
            continue;
        }
        ASSERT_TRUE(code);
        EXPECT_EQ(run(*code, 100000), 100000 + asked[i].k);
        if (asked[i].k == 3 && asked[i].kind == Asked::Kind::Own) third = code;
        if (asked[i].kind == Asked::Kind::SameAs3) EXPECT_EQ(code, third);
    }
    // The equal request took the code of the first; the refused one counts as a compile.
    m.reset();
    EXPECT_EQ(background_compile_stats().functions, handles.size() - 1);
}

TEST(BackgroundCompile, PhasesLine) {
    const CompileStats s{1, 21, std::chrono::milliseconds(30)};
    EXPECT_EQ(format_background_compile_stats(s, false), "\n[compiled 1 functions (21 blocks) in the background in 30 ms]\n");
    EXPECT_EQ(format_background_compile_stats(s, true), "[compiled 1 functions (21 blocks) in the background in 30 ms]\n");
    EXPECT_EQ(format_background_compile_stats(CompileStats{}, false), "");
}

}  // namespace
}  // namespace vexa::jit
