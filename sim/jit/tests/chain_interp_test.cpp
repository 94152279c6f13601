// Which waits of a chain form a suspended interpreted frame may go on from in the form: the words
// live into the wait's resume block must all come from the frame.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jit/ir.h"
#include "sim/code.h"
#include "sim/jit/chain_interp.h"
#include "sim/jit/deopt.h"
#include "sim/jit/units.h"

namespace vexa::sim {
namespace {

using namespace vexa::jit;

// One parameter (word 0), the depth (word 1), a word 2 set before the first wait, word 3 free.
// Operations: 0 and 1 plain waits (or 0 a wait with a condition), 2 the end. Block 0 sets word 2
// and suspends to block 1, which reads `read` (after setting it when `set_first`) and suspends to
// block 2 (or jumps to block 3, which reads word 2 and goes to block 2).
struct Row {
    std::string name;
    uint32_t read = 0;
    bool set_first = false;
    bool through_loop = false;
    bool conditional_first = false;
    std::vector<ChainLeaveWord> leave;
    bool entry_value = false;
    uint8_t expect = 0;  // operation 1
};

TEST(ChainFrameResumes, AFrameGoesOnOnlyWhereItsWordsAreEveryLiveWord) {
    const std::vector<Row> rows = {
        {"a parameter", 0, false, false, false, {}, false, 1},
        {"the depth", 1, false, false, false, {}, false, 1},
        {"a word set at the entry", 2, false, false, false, {}, false, 0},
        {"a local the frame holds", 2, false, false, false, {{kDeoptSlot, 5, 2, 0, 0}}, false, 1},
        {"a local not declared yet", 2, false, false, false, {{kDeoptSlot, 5, 2, 0, 2}}, false, 0},
        {"a loop state", 3, false, false, false, {{kDeoptLoop, 0, 2, 3, 0}}, false, 1},
        {"a value the entry computes", 2, false, false, false, {}, true, 1},
        {"set before it is read", 2, true, false, false, {}, false, 1},
        {"read further on", 0, false, true, false, {}, false, 0},
        {"after a wait with a condition", 0, false, false, true, {}, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Code code;
        op::Wait first;
        if (r.conditional_first) first.until.emplace();
        code.ops.push_back(CodeOp{std::move(first)});
        code.ops.push_back(CodeOp{op::Wait{}});
        code.ops.push_back(CodeOp{op::End{}});
        JitFunc f;
        f.var_count = 4;
        f.param_words = 2;
        f.blocks.resize(r.through_loop ? 4 : 3);
        f.blocks[0].insts.push_back(inst::Const{2, 7});
        f.blocks[0].term = term::Suspend{std::array<uint32_t, 3>{0, 0, 0}, 1, 0};
        if (r.set_first) f.blocks[1].insts.push_back(inst::Const{r.read, 1});
        f.blocks[1].insts.push_back(inst::Copy{3, r.read});
        if (r.through_loop) {
            f.blocks[1].term = term::Jump{3};
            f.blocks[3].insts.push_back(inst::Copy{3, 2});
            f.blocks[3].term = term::Suspend{std::array<uint32_t, 3>{0, 0, 0}, 2, 0};
        } else {
            f.blocks[1].term = term::Suspend{std::array<uint32_t, 3>{0, 0, 0}, 2, 0};
        }
        f.blocks[2].term = term::Return{0};
        std::vector<std::pair<const Lx*, uint32_t>> values;
        if (r.entry_value) values.push_back({nullptr, 2});
        const std::vector<uint8_t> at = chain_frame_resumes(f, code, r.leave, values, 1);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_EQ(at[0], 0);  // no wait before it
        EXPECT_EQ(at[1], r.expect);
        // After the second wait nothing is read.
        EXPECT_EQ(at[2], 1);
    }
}

}  // namespace
}  // namespace vexa::sim
