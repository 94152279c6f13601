// The runtime functions methods use on their access variables: reads and writes at steps from an
// access key, allocation and deallocation, and what a give-up puts back.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "jit/rt_context.h"
#include "sim/interp/heap.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"
#include "sim/jit/tests/jit_fixture.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

using Step = PathStep::Kind;

// Runs a small VHDL process up to its wait, then builds by hand the context that compiled methods
// get, so that tests can call the `vexa_rt_` functions directly. The heap they start from is a
// list of two nodes: `head` is (1, link to the second, 10, "ab") and the second is (2, null, 20,
// null). The numbers expected in the tests come from these two aggregates.
class HeapPaths : public testing::JitFixture {
protected:
    void SetUp() override {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_top(R"(  p: process
    type node;
    type node_ptr is access node;
    type node is record
      v : integer range 0 to 100;
      next_p : node_ptr;
      w : integer;
      name : std.textio.line;
    end record;
    variable head : node_ptr;
  begin
    head := new node'(1, new node'(2, null, 20, null), 10, new string'("ab"));
    wait;
  end process;
)",
                  {"p"});
        ASSERT_EQ(states_.size(), 1u);
        run();
        // The context refers to the kernel state, the interpreter and the process's info, which
        // are there only once the design is built and run. That is why `ctx_` is an optional
        // filled here and not a plain member.
        ctx_.emplace(ExecCtx{kernel_->state, *interp_, states_[0]->info});
        st_.exec = &*ctx_;
        st_.frame = &states_[0]->frames.front();
        st_.unit = &unit_;
        rc_.state = &st_;
        rc_.scope = st_.frame;
        reset_undo_log();
        const Code& code = *st_.frame->code;
        const sema::Db& db = *interp_->db;
        // The code's slot order names the declaration behind slot k, and the frame's scope holds
        // the value at the same k, so a match by name gives the variable's slot. The key is
        // dereferenced unchecked: `head` must be non-null, so the process must have run first.
        for (uint32_t k = 0; k < code.slots->order.size(); ++k)
            if (db.text(db.decls[code.slots->order[k]].name) == "head") head_ = *st_.frame->scope->slots[k]->access_key();
    }
    // A path of `steps`, kept for the test's length.
    uint64_t path(std::vector<PathStep> steps) {
        // A deque keeps its elements in place when it grows at the end. The returned word is an
        // element's address and tests hold several paths at once, so a vector that moved its
        // elements would break the earlier ones.
        paths_.push_back(PathEntry{});
        paths_.back().steps = std::move(steps);
        return reinterpret_cast<uint64_t>(&paths_.back());
    }
    // Clears what earlier calls left in the context, so that a check of `bail_out` or `effect`
    // speaks of the calls made since. Call it before each step whose outcome is tested.
    void fresh() {
        rc_.bail_out = 0;
        st_.effect = false;
        st_.calls = 0;
    }
    // Resets the context before reading, so the flags afterwards describe this read alone. It also
    // wipes the outcome of the call before it: check that one first.
    uint64_t read(uint64_t p, uint64_t key) {
        fresh();
        return vexa_rt_key_path_int(&rc_, p, key, 0, 0, 0, 0);
    }
    std::optional<ExecCtx> ctx_;
    ProcessUnit unit_;
    RtState st_;
    jit::RtContext rc_;
    std::deque<PathEntry> paths_;
    uint64_t head_ = 0;
};

TEST_F(HeapPaths, ReadsFollowTheKeyOrBailOut) {
    // The word read from an access field is itself a key, so it can start another path. Here it
    // gives the second node's key without going through `head` again.
    const uint64_t second = read(path({{Step::Deref, 0}, {Step::Field, 1}}), head_);
    ASSERT_EQ(rc_.bail_out, 0);
    struct Case {
        const char* name;
        std::vector<PathStep> steps;
        uint64_t key;
        bool bails;
        int64_t word;
    };
    // Fields count from 0 in declaration order: v, next_p, w, name, so field 4 is the first one
    // past the record. A null link is a valid word to read, -1; only a Deref of it bails out. The
    // word of a bailing case is not compared.
    const Case cases[] = {
        {"a field of the first node", {{Step::Deref, 0}, {Step::Field, 0}}, head_, false, 1},
        {"the field after the access field", {{Step::Deref, 0}, {Step::Field, 2}}, head_, false, 10},
        {"a field of the second node", {{Step::Deref, 0}, {Step::Field, 1}, {Step::Deref, 0}, {Step::Field, 2}},
         head_, false, 20},
        {"the second node's own key", {{Step::Deref, 0}, {Step::Field, 0}}, second, false, 2},
        {"the last node's null link", {{Step::Deref, 0}, {Step::Field, 1}}, second, false, -1},
        {"a null access on the way",
         {{Step::Deref, 0}, {Step::Field, 1}, {Step::Deref, 0}, {Step::Field, 1}, {Step::Deref, 0}, {Step::Field, 0}},
         head_, true, 0},
        {"a null key", {{Step::Deref, 0}, {Step::Field, 0}}, static_cast<uint64_t>(-1), true, 0},
        {"a field past the record", {{Step::Deref, 0}, {Step::Field, 4}}, head_, true, 0},
        {"a whole record", {{Step::Deref, 0}}, head_, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t w = read(path(c.steps), c.key);
        EXPECT_EQ(rc_.bail_out, c.bails ? 1 : 0);
        if (!c.bails) {
            EXPECT_EQ(static_cast<int64_t>(w), c.word);
        }
        EXPECT_FALSE(st_.effect);
    }
}

TEST_F(HeapPaths, FetchesTakeByteArraysOnly) {
    const uint64_t second = read(path({{Step::Deref, 0}, {Step::Field, 1}}), head_);
    // The last Deref goes from the LINE in field 3 to the string it designates. From `head` that
    // is "ab"; from the second node the same path meets a null LINE.
    const uint64_t name = path({{Step::Deref, 0}, {Step::Field, 3}, {Step::Deref, 0}});
    fresh();
    // The call returns the byte count, 2, and leaves the bytes themselves in `st_.fetched`.
    EXPECT_EQ(vexa_rt_key_path_fetch(&rc_, name, head_, 0, 0, 0, 0), 2u);
    EXPECT_EQ(rc_.bail_out, 0);
    EXPECT_EQ(std::string(st_.fetched.begin(), st_.fetched.end()), "ab");
    struct Case {
        const char* name;
        uint64_t path, key;
    };
    const Case bails[] = {
        {"a null LINE on the way", name, second},
        {"an integer", path({{Step::Deref, 0}, {Step::Field, 0}}), head_},
        {"a null key", name, static_cast<uint64_t>(-1)},
    };
    for (const Case& c : bails) {
        SCOPED_TRACE(c.name);
        fresh();
        vexa_rt_key_path_fetch(&rc_, c.path, c.key, 0, 0, 0, 0);
        EXPECT_EQ(rc_.bail_out, 1);
        EXPECT_FALSE(st_.effect);
    }
}

TEST_F(HeapPaths, WritesAreLoggedUnderAMarkAndPutBackAtAGiveUp) {
    const uint64_t v = path({{Step::Deref, 0}, {Step::Field, 0}});
    const uint64_t link = path({{Step::Deref, 0}, {Step::Field, 1}});
    const uint64_t second = read(link, head_);
    struct Case {
        const char* name;
        uint64_t path, key, value;
        bool bails;
        uint64_t read_path, read_key;
        int64_t after;
    };
    const Case cases[] = {
        {"an integer field", v, head_, 7, false, v, head_, 7},
        {"a link made null", link, head_, static_cast<uint64_t>(-1), false, link, head_, -1},
        {"a link to the first node", link, second, head_, false, link, second, static_cast<int64_t>(head_)},
        {"through a null key", v, static_cast<uint64_t>(-1), 3, true, v, head_, 1},
        {"a whole record", path({{Step::Deref, 0}}), head_, 3, true, v, head_, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = read(c.read_path, c.read_key);
        fresh();
        // The mark is taken after the old value is read and before the write. While it is open a
        // write can be put back, so it must not yet count as an effect.
        const uint64_t mark = vexa_rt_undo_mark(&rc_, 0, 0, 0, 0, 0, 0);
        vexa_rt_key_path_set(&rc_, c.path, c.key, c.value, 0, 0, 0);
        EXPECT_EQ(rc_.bail_out, c.bails ? 1 : 0);
        EXPECT_FALSE(st_.effect);
        if (!c.bails) {
            EXPECT_EQ(static_cast<int64_t>(read(c.read_path, c.read_key)), c.after);
        }
        // Going back is done for the bailing cases too: nothing was written there, and the value
        // must still equal `before`. It also closes the mark, so cases start from the same list;
        // the cycle made by linking the second node to the first is gone again.
        vexa_rt_undo_back(&rc_, mark, 0, 0, 0, 0, 0);
        EXPECT_EQ(read(c.read_path, c.read_key), before);
    }
    // Without a mark the write stays and counts as an effect.
    fresh();
    vexa_rt_key_path_set(&rc_, v, second, 9, 0, 0, 0);
    EXPECT_TRUE(st_.effect);
    EXPECT_EQ(read(v, second), 9u);
}

TEST_F(HeapPaths, AllocationsAndDeallocationsFollowTheMark) {
    Interp& interp = *interp_;
    const Value made = Value::of_int(5);
    // Asks the interpreter's heap directly, not the runtime functions. An object whose
    // deallocation is still pending therefore counts as live, although the runtime already refuses
    // its key.
    auto live = [&](uint64_t key) { return access_object_slot(interp, key) != nullptr; };
    const uint64_t v = path({{Step::Deref, 0}, {Step::Field, 0}});
    const uint64_t second = read(path({{Step::Deref, 0}, {Step::Field, 1}}), head_);

    // A give-up frees what the method allocated and keeps what it deallocated.
    fresh();
    uint64_t mark = vexa_rt_undo_mark(&rc_, 0, 0, 0, 0, 0, 0);
    const uint64_t key = vexa_rt_heap_new(&rc_, reinterpret_cast<uint64_t>(&made), 0, 0, 0, 0, 0);
    EXPECT_TRUE(live(key));
    // Under a mark the deallocation is only noted: the object stays in the heap so that a give-up
    // can keep it.
    vexa_rt_heap_free(&rc_, second, 0, 0, 0, 0, 0);
    EXPECT_EQ(rc_.bail_out, 0);
    EXPECT_TRUE(live(second));
    // Freed from here on: reads, writes and a second DEALLOCATE through it bail out.
    read(v, second);
    EXPECT_EQ(rc_.bail_out, 1);
    fresh();
    vexa_rt_key_path_set(&rc_, v, second, 3, 0, 0, 0);
    EXPECT_EQ(rc_.bail_out, 1);
    fresh();
    vexa_rt_heap_free(&rc_, second, 0, 0, 0, 0, 0);
    EXPECT_EQ(rc_.bail_out, 1);
    vexa_rt_undo_back(&rc_, mark, 0, 0, 0, 0, 0);
    EXPECT_FALSE(live(key));
    EXPECT_TRUE(live(second));
    // The value is still 2, so the refused write of 3 left no trace, and the key can be read again
    // once the pending deallocation is dropped.
    EXPECT_EQ(read(v, second), 2u);
    EXPECT_EQ(rc_.bail_out, 0);

    // Kept: the allocation stays, the deallocation is done, the inner mark waits for the outer.
    fresh();
    mark = vexa_rt_undo_mark(&rc_, 0, 0, 0, 0, 0, 0);
    const uint64_t inner = vexa_rt_undo_mark(&rc_, 0, 0, 0, 0, 0, 0);
    const uint64_t kept = vexa_rt_heap_new(&rc_, reinterpret_cast<uint64_t>(&made), 0, 0, 0, 0, 0);
    vexa_rt_heap_free(&rc_, second, 0, 0, 0, 0, 0);
    // Keeping the inner mark frees nothing yet, since the outer one could still go back. Only the
    // keep of `mark` carries out the deallocation.
    vexa_rt_undo_keep(&rc_, inner, 0, 0, 0, 0, 0);
    EXPECT_TRUE(live(second));
    vexa_rt_undo_keep(&rc_, mark, 0, 0, 0, 0, 0);
    EXPECT_FALSE(live(second));
    ASSERT_TRUE(live(kept));
    EXPECT_EQ(access_object_slot(interp, kept)->int_value(), 5);
    EXPECT_FALSE(st_.effect);
    // A null key is nothing to free.
    fresh();
    vexa_rt_heap_free(&rc_, static_cast<uint64_t>(-1), 0, 0, 0, 0, 0);
    EXPECT_EQ(rc_.bail_out, 0);
}

}  // namespace
}  // namespace vexa::sim
