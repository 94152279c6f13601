#pragma once
// The JIT's intermediate form: a function of blocks over 64-bit word variables (`JitFunc`,
// `JitBlock`, `JitInst`, `JitTerm`), its equality, hash, copy and text dump.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexa::jit {

// A runtime operation number (the simulator's own numbering, from 1); opaque here: the dump names
// it through the namer the caller hands in.
enum class RtOp : uint8_t {};

// The operator of `Bin`, codes 0 to 18.
enum class JitBinOp : uint8_t {
    Add = 0, Sub, Mul, Div, Rem, Mod, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Xor, Neg, Abs, WrapAdd,
    WrapSub,
};
inline constexpr int kJitBinOpCount = 19;
const char* bin_op_name(JitBinOp op);

// A variable's current word, or a constant.
struct JitOperand {
    enum class Kind : uint8_t { Var = 0, Imm = 1 };
    Kind kind = Kind::Imm;
    int64_t v = 0;
    static JitOperand var(uint32_t x) { return {Kind::Var, static_cast<int64_t>(x)}; }
    static JitOperand imm(int64_t x) { return {Kind::Imm, x}; }
    bool operator==(const JitOperand&) const = default;
};

namespace inst {
struct Pos { uint32_t v = 0; bool operator==(const Pos&) const = default; };
struct Const { uint32_t dst = 0; int64_t v = 0; bool operator==(const Const&) const = default; };
struct Copy { uint32_t dst = 0, src = 0; bool operator==(const Copy&) const = default; };
struct Bin {
    JitBinOp op = JitBinOp::Add;
    uint32_t dst = 0, a = 0, b = 0;
    bool operator==(const Bin&) const = default;
};
struct Select { uint32_t dst = 0, cond = 0, a = 0, b = 0; bool operator==(const Select&) const = default; };
struct Check {
    uint32_t v = 0;
    int64_t lo = 0, hi = 0;
    uint32_t ty = 0;
    bool located = false;
    bool operator==(const Check&) const = default;
};
struct File { uint32_t v = 0; bool operator==(const File&) const = default; };
struct Alloc { uint32_t dst = 0, len = 0; bool operator==(const Alloc&) const = default; };
struct Mark { uint32_t dst = 0; bool operator==(const Mark&) const = default; };
struct Release { uint32_t mark = 0; bool operator==(const Release&) const = default; };
struct MemMove { uint32_t dst = 0, src = 0, len = 0; bool operator==(const MemMove&) const = default; };
struct MemFill { uint32_t dst = 0, len = 0, src = 0; bool operator==(const MemFill&) const = default; };
struct Keep { uint32_t ptr = 0, len = 0, mark = 0; bool operator==(const Keep&) const = default; };
struct FailIf {
    uint32_t cond = 0;
    RtOp op{};
    std::array<JitOperand, 5> args{};
    bool operator==(const FailIf&) const = default;
};
struct Deopt {
    uint32_t op = 0;
    int64_t statics = 0;
    bool stop = false;
    std::optional<uint32_t> env;
    bool operator==(const Deopt&) const = default;
};
struct Stopping { uint32_t dst = 0; bool operator==(const Stopping&) const = default; };
struct DNative {
    uint32_t site = 0, dst = 0;
    uint8_t words = 0, ret = 0;
    uint32_t ok = 0;
    bool operator==(const DNative&) const = default;
};
struct DArg { uint8_t k = 0; uint32_t v = 0; bool operator==(const DArg&) const = default; };
struct DOut { uint8_t k = 0; uint32_t dst = 0; bool operator==(const DOut&) const = default; };
struct DCall {
    uint32_t site = 0;
    int64_t slot = 0;  // address of the cell holding the callee's entry (0: none yet)
    uint32_t dst = 0;
    uint8_t words = 0, ret = 0;
    uint32_t file = 0, pos = 0;
    std::optional<uint32_t> suspend;
    bool operator==(const DCall&) const = default;
};
struct DResume {
    uint32_t site = 0;
    int64_t slot = 0;
    uint32_t dst = 0, words = 0;
    uint8_t args = 0, ret = 0;
    uint32_t file = 0, pos = 0, suspend = 0;
    bool operator==(const DResume&) const = default;
};
struct View {
    uint32_t var = 0, ptr = 0, left = 0, asc = 0, len = 0;
    bool mutable_ = false;
    bool words = false;  // the address of element 0's integer word, elements 8 bytes apart
    bool operator==(const View&) const = default;
};
struct Load8 { uint32_t dst = 0, ptr = 0, off = 0; bool operator==(const Load8&) const = default; };
struct Load64 { uint32_t dst = 0, ptr = 0; bool operator==(const Load64&) const = default; };
struct Area { uint32_t dst = 0, off = 0; bool operator==(const Area&) const = default; };
struct Store8 { uint32_t ptr = 0, off = 0, src = 0; bool operator==(const Store8&) const = default; };
struct SigAddr { uint32_t dst = 0, k = 0, len = 0; bool operator==(const SigAddr&) const = default; };
struct SigLoad8 { uint32_t dst = 0, k = 0, off = 0; bool operator==(const SigLoad8&) const = default; };
struct SigLoad64 { uint32_t dst = 0, k = 0, off = 0; bool operator==(const SigLoad64&) const = default; };
struct SigEdge {
    uint32_t dst = 0, k = 0;
    bool rising = false;
    bool operator==(const SigEdge&) const = default;
};
struct Now { uint32_t dst = 0; bool operator==(const Now&) const = default; };
struct Stopped { uint32_t dst = 0; bool operator==(const Stopped&) const = default; };
struct Fill8 { uint32_t ptr = 0, len = 0, src = 0; bool operator==(const Fill8&) const = default; };
struct Store64 { uint32_t ptr = 0, src = 0; bool operator==(const Store64&) const = default; };
struct Pack {
    uint32_t dst = 0, ptr = 0, off = 0;
    uint8_t len = 0;
    bool operator==(const Pack&) const = default;
};
struct Arg {
    uint8_t k = 0, tag = 0;
    JitOperand v;
    bool operator==(const Arg&) const = default;
};
struct IndexCheck { uint32_t off = 0, len = 0, var = 0, i = 0; bool operator==(const IndexCheck&) const = default; };
struct ConstIndexCheck { uint32_t off = 0, len = 0, k = 0, i = 0; bool operator==(const ConstIndexCheck&) const = default; };
// Hands one statement-level operation to the runtime; `next` is the block that follows.
struct Sync {
    RtOp op{};
    JitOperand a, b, c;
    uint32_t next = 0;
    bool operator==(const Sync&) const = default;
};
struct Rt {
    RtOp op{};
    std::optional<uint32_t> dst;
    std::array<JitOperand, 6> args{};
    bool operator==(const Rt&) const = default;
};
}  // namespace inst

// Variant order is the dump's and the hash's tag order.
using JitInst =
    std::variant<inst::Pos, inst::Const, inst::Copy, inst::Bin, inst::Select, inst::Check,
                 inst::File, inst::Alloc, inst::Mark, inst::Release, inst::MemMove, inst::MemFill,
                 inst::Keep, inst::FailIf, inst::Deopt, inst::Stopping, inst::DNative, inst::DArg,
                 inst::DOut, inst::DCall, inst::DResume, inst::View, inst::Load8, inst::Load64,
                 inst::Area, inst::Store8, inst::SigAddr, inst::SigLoad8, inst::SigLoad64,
                 inst::SigEdge, inst::Now, inst::Stopped, inst::Fill8, inst::Store64, inst::Pack,
                 inst::Arg, inst::IndexCheck, inst::ConstIndexCheck, inst::Sync, inst::Rt>;

namespace term {
struct Jump { uint32_t to = 0; bool operator==(const Jump&) const = default; };
struct Branch { uint32_t cond = 0, then = 0, other = 0; bool operator==(const Branch&) const = default; };
struct Return { uint32_t first = 0; bool operator==(const Return&) const = default; };
struct GiveUp { bool operator==(const GiveUp&) const = default; };
struct Deopted { bool operator==(const Deopted&) const = default; };
struct Stopped { bool operator==(const Stopped&) const = default; };
struct Suspend {
    std::optional<std::array<uint32_t, 3>> wait;
    uint32_t resume = 0;
    int64_t statics = 0;
    bool operator==(const Suspend&) const = default;
};
struct BodySuspend { uint32_t resume = 0; bool operator==(const BodySuspend&) const = default; };
}  // namespace term

using JitTerm = std::variant<term::Jump, term::Branch, term::Return, term::GiveUp, term::Deopted,
                             term::Stopped, term::Suspend, term::BodySuspend>;

struct JitBlock {
    std::vector<JitInst> insts;
    JitTerm term = term::GiveUp{};
    // Where a give-up inside this block goes instead of the function's give-up, the bail flag
    // cleared first (an operation handed to the interpreter rather than the whole call).
    std::optional<uint32_t> giveup_to;
    bool operator==(const JitBlock&) const = default;
};

// One function to compile. Statuses of its code: 0 finished, 1 gave up, 2 suspended,
// 3 deoptimised, 4 stopped, 5 suspended in a call chain.
struct JitFunc {
    std::string name;
    std::vector<JitBlock> blocks;
    std::vector<uint32_t> saved_vars;
    std::vector<uint32_t> written_back;
    // The blocks a resume enters (ascending; the resume value is the block's number), beside the
    // blocks that suspended chains resume at. Empty: every block when `resume_anywhere` and no
    // `resume_limit`, else the first `resume_limit`.
    std::vector<uint32_t> entries;
    uint32_t param_words = 0;
    uint32_t var_count = 0;
    uint32_t resume_limit = 0;
    uint32_t area_size = 0;
    uint32_t entry = 0;
    uint32_t result_words = 0;
    bool replay_entry = false;
    bool frame_backed = false;
    bool resume_anywhere = false;
    bool result_real = false;
    bool needs_frame_form = false;
    // When not 0, the runtime operation the give-up path calls first, its first word the
    // variable `giveup_var` (a method putting back what it wrote through access values).
    uint8_t giveup_op = 0;
    uint32_t giveup_var = 0;
    // A procedure body inside a call chain: giving up keeps every word and the last position on
    // the chain stack (`vexa_rt_chain_leave`), where the interpreter's frame is made from them.
    bool chain_leave = false;
    // The block a resume most often enters (a straight process body's top), or UINT32_MAX: the
    // code gets a copy of the blocks it reaches, entered from that resume alone.
    uint32_t native_entry = UINT32_MAX;
};

enum class JitStatus : int32_t {
    Finished = 0, GaveUp = 1, Suspended = 2, Deoptimised = 3, Stopped = 4, InChain = 5,
};

// Block-by-block equality, instruction and terminator alike.
bool blocks_equal(const std::vector<JitBlock>& a, const std::vector<JitBlock>& b);
std::vector<JitBlock> clone_blocks(const std::vector<JitBlock>& blocks);
// A hash over every field of every block (variant tags included).
uint64_t hash_blocks(uint64_t h, const std::vector<JitBlock>& blocks);

// The name of a runtime operation number, "" when unknown (the number is printed then).
using OpNamer = const char* (*)(uint8_t op);

// One instruction or terminator as the dump prints it ("Bin { op: Add, dst: 2, a: 0, b: 1 }").
std::string format_inst(const JitInst& i, OpNamer namer = nullptr);
std::string format_term(const JitTerm& t);
// The dump of `f` under the unit name `unit`: "[jit] {unit} block {k}:" lines, the
// instructions indented by four spaces, then "    -> " and the terminator.
std::string dump_func(const JitFunc& f, std::string_view unit, OpNamer namer = nullptr);

}  // namespace vexa::jit
