#pragma once
// Statement code: the flat operation lists that process and subprogram bodies become (`Code`,
// `CodeOp`), call plans, fast loops, the delay kind of signal assignments and the numbering of
// the runtime operations (`OpKind`).

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sim/lower.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::kernel {
enum class DelayKind : uint8_t;
}

namespace vexa::sim {

using sema::FileId;
using sema::RegionId;

// The delay mechanism of a signal assignment. Not the kernel's numbering: `to_kernel_delay`.
enum class DelayKind : uint8_t { Transport = 0, Inertial = 1, Reject = 2 };
kernel::DelayKind to_kernel_delay(DelayKind k);

// The verb of a PSL directive.
enum class PslVerb : uint8_t { Assert = 0, Assume, Restrict, Cover };

struct LPsl;  // the PSL run time's lowered directive
struct Code;

// The check precomputed for one formal parameter.
namespace check {
struct General {};
struct Pass {};
struct Array {
    int64_t left = 0;
    Dir dir = Dir::To;
    uint64_t len = 0;
};
struct Int {
    int64_t lo = 0;
    int64_t hi = 0;
};
}  // namespace check
using ParamCheck = std::variant<check::General, check::Pass, check::Array, check::Int>;

// The compiled machine code of a body, once the JIT has made it (opaque here).
struct NativeCode;
struct NativeCell : RcCounted {
    OnceCell<std::shared_ptr<NativeCode>> cell;
};

struct Frame;  // interp/interp.h

// How a call enters a subprogram body; built by the call machinery on first execution.
struct CallPlan : RcCounted {
    DeclId func;
    Rc<Code> code;
    RegionId region;
    std::vector<std::pair<DeclId, TypeId>> params;
    std::vector<ParamCheck> checks;
    std::optional<TypeId> ret;
    Rc<NativeCell> native;
    bool impure = false;
    // A callee with a native implementation: its `NativeKind` word, tried before the body (no
    // code, parameters or checks are kept then); none for any other.
    std::optional<uint32_t> native_word;
    // A body that is one `return` of an integer program over its parameters, all of them with
    // integer checks: the program (owned by `code`) and the frame it runs in, reused by every
    // call (the program cannot call back). None for any other body.
    const Prog* short_body = nullptr;
    std::shared_ptr<Frame> short_frame;
};

// One statement of a fast loop body; `at` is where its ordinary code starts.
struct FastStmt;
namespace fast {
struct Assign {
    uint64_t target = 0;
    Prog value;
    uint64_t at = 0;
};
struct Element {
    uint32_t slot = 0;
    uint64_t target = 0;
    Prog index;
    Prog value;
    uint64_t at = 0;
};
struct If {
    std::vector<std::pair<Prog, std::vector<FastStmt>>> arms;
    std::vector<FastStmt> otherwise;
    uint64_t at = 0;
};
struct Exit {
    std::optional<Prog> cond;
    uint64_t at = 0;
};
struct Next {
    std::optional<Prog> cond;
    uint64_t at = 0;
};
struct Slow {
    uint64_t at = 0;
};
struct Return {
    Prog value;
    uint64_t at = 0;
};
}  // namespace fast
struct FastStmt {
    std::variant<fast::Assign, fast::Element, fast::If, fast::Exit, fast::Next, fast::Slow,
                 fast::Return>
        kind;
};

// A for-loop whose body runs as fast statements.
struct FastLoop {
    uint32_t slot = 0;
    uint32_t state = 0;
    LRange range;
    std::vector<FastStmt> body;
    std::vector<std::pair<uint32_t, TypeId>> targets;
    std::vector<bool> elements;
    std::vector<uint32_t> arrays;
    uint64_t end = 0;
};

// The operations, in their numbering. Op indexes are positions in `Code::ops`.
namespace op {
struct Elab {
    DeclId decl;
    std::optional<Lx> init;
    std::optional<Lx> shape;
    std::optional<std::pair<uint32_t, TypeId>> plain;
    uint32_t pos = 0;
    bool shape_element = false;  // the object takes the shape of an element of `shape`
};
struct VarAssign {
    Lx target;
    Lx value;
};
struct SigAssign {
    Lx target;
    DelayKind delay = DelayKind::Inertial;
    std::optional<Lx> reject;
    std::vector<std::pair<std::optional<Lx>, std::optional<Lx>>> waveform;  // (value, after)
};
struct Force {
    Lx target;
    std::optional<Lx> value;  // none: release
};
struct Jump {
    uint64_t to = 0;
};
struct JumpIfNot {
    Lx cond;
    uint64_t to = 0;
};
struct Wait {
    uint32_t index = 0;
    std::vector<Lx> on;
    std::optional<Lx> until;
    std::optional<Lx> timeout;
    bool forever = false;
};
struct Assert {
    Lx cond;
    std::optional<Lx> report;
    std::optional<Lx> severity;
};
struct Report {
    Lx report;
    std::optional<Lx> severity;
};
struct Case {
    Lx expr;
    std::vector<std::pair<std::vector<LChoice>, uint64_t>> alts;
    uint64_t end = 0;
    std::optional<bool> matching;
};
struct ForInit {
    uint32_t slot = 0;
    uint32_t state = 0;
    LRange range;
    uint64_t exit = 0;
};
struct ForNext {
    uint32_t slot = 0;
    uint32_t state = 0;
    uint64_t body = 0;
    std::optional<uint64_t> fast;
};
struct Call {
    DeclId proc;
    std::vector<LArg> args;
    std::optional<Lx> object;
    std::optional<uint32_t> pos;
    Rc<PlanCell> plan;
};
struct Return {
    std::optional<Lx> value;
};
struct FastFor {
    std::optional<FastLoop> loop;
};
struct Psl {
    std::shared_ptr<const LPsl> directive;
};
struct End {};
}  // namespace op

enum class CodeOpTag : uint8_t {
    Elab = 0, VarAssign, SigAssign, Force, Jump, JumpIfNot, Wait, Assert, Report, Case,
    ForInit = 10, ForNext, Call, Return, FastFor, Psl, End,
};

// The operation types in their tag order.
template <class... Ts>
struct CodeOpTypeList {};
using CodeOpTypes =
    CodeOpTypeList<op::Elab, op::VarAssign, op::SigAssign, op::Force, op::Jump, op::JumpIfNot,
                   op::Wait, op::Assert, op::Report, op::Case, op::ForInit, op::ForNext, op::Call,
                   op::Return, op::FastFor, op::Psl, op::End>;

namespace detail {
template <class T, class... Ts>
consteval int code_op_index(CodeOpTypeList<Ts...>) {
    int i = 0;
    const bool found = ((std::is_same_v<T, Ts> ? true : (++i, false)) || ...);
    return found ? i : -1;
}
}  // namespace detail

// The tag of operation type `T`.
template <class T>
inline constexpr CodeOpTag code_op_tag =
    static_cast<CodeOpTag>(detail::code_op_index<T>(CodeOpTypes{}));

// One operation, 16 bytes: its tag, and a jump target or End in place, any other operation in a
// block of its own that the operation owns. Process loops walk vectors of these, so the tags of
// neighbouring operations share cache lines and a step touches only its own operation's block.
class CodeOp {
public:
    template <class T>
        requires(detail::code_op_index<std::remove_cvref_t<T>>(CodeOpTypes{}) >= 0)
    CodeOp(T&& v) : tag_(code_op_tag<std::remove_cvref_t<T>>) {  // NOLINT: converting
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, op::Jump>)
            store_.jump = v;
        else if constexpr (std::is_same_v<U, op::End>)
            store_.end = v;
        else
            store_.boxed = new U(std::forward<T>(v));
    }
    CodeOp(const CodeOp& o);
    CodeOp(CodeOp&& o) noexcept : tag_(o.tag_), store_(o.store_) { o.tag_ = CodeOpTag::End; }
    CodeOp& operator=(const CodeOp& o);
    CodeOp& operator=(CodeOp&& o) noexcept;
    ~CodeOp() { release(); }

    CodeOpTag tag() const { return tag_; }
    template <class T>
    const T* get_if() const {
        if (tag_ != code_op_tag<T>) return nullptr;
        if constexpr (std::is_same_v<T, op::Jump>)
            return &store_.jump;
        else if constexpr (std::is_same_v<T, op::End>)
            return &store_.end;
        else
            return static_cast<const T*>(store_.boxed);
    }
    template <class T>
    T* get_if() {
        return const_cast<T*>(std::as_const(*this).get_if<T>());
    }
    // The operation, which must be a `T`.
    template <class T>
    const T& get() const {
        const T* p = get_if<T>();
        VEXA_DCHECK(p != nullptr, "operation of another kind");
        return *p;
    }
    template <class T>
    T& get() {
        return const_cast<T&>(std::as_const(*this).get<T>());
    }
    // Calls `f` with the operation as its own type.
    template <class F>
    void visit(F&& f) const {
        visit_as(f, CodeOpTypes{});
    }

private:
    template <class F, class... Ts>
    void visit_as(F& f, CodeOpTypeList<Ts...>) const {
        (void)((tag_ == code_op_tag<Ts> ? (static_cast<void>(f(*get_if<Ts>())), true) : false) || ...);
    }
    void release() noexcept;

    // A jump or End in place (trivially copied), else the owned block.
    union Store {
        Store() : boxed(nullptr) {}
        op::Jump jump;
        op::End end;
        void* boxed;
    };
    static_assert(std::is_trivially_copyable_v<op::Jump> && sizeof(op::Jump) == sizeof(void*));

    CodeOpTag tag_;
    Store store_;
};
static_assert(sizeof(CodeOp) == 16);
static_assert(code_op_tag<op::ForInit> == CodeOpTag::ForInit &&
              code_op_tag<op::End> == CodeOpTag::End);

// The statement code of one body. Immutable once built, except the once-filled cells.
struct Code : RcCounted {
    std::vector<CodeOp> ops;  // the last is End
    uint32_t loop_states = 0;
    std::optional<FileId> file;
    bool process = false;
    Rc<SlotMap> slots;
    bool ieee = false;
    std::optional<DeclId> subprogram;
    // A subprogram of a library package without generics: what its body names is the same for
    // every caller, so one compiled unit serves them all, whatever the caller's scope.
    bool scope_free = false;
};

// The runtime operations that compiled code calls back into, numbered from 1.
// clang-format off
enum class OpKind : uint8_t {
    Len = 1, Left, Right, High, Low, Ascending, Get, Set, Slice, Const,
    Copy = 11, CatArray, CatElem, CatEnd, Fit, Eq, Cmp, ArgInt, ArgArray, ArgDefault,
    Call = 21, Fill, RangeError, ArithError, SetSlice, Convert, Report, IeeeOff, NoReturn, ProcCall,
    Image = 31, Deref, Alloc, EvalOp, TakeInt, FitAny, Field, SetFieldInt, SetFieldVal, ExecOp,
    IndexCheck = 41, HandOver, SigRead, SigConst, AliasFit, GetVal, SetVal, FillVal, CallProc,
    TakeOut = 50, ArgAccess, EnvGetInt, EnvGetVal, EnvSetInt, EnvSetVal, IndexFail,
    IndexFailConst = 57, SigEdge, Drive, Save, Pow, CatVal, Predef, Eval, Suspend, Ref, Drive8,
    Map8 = 68, Not8, Copy8, Arith8, Cmp8, Reduce8, DriveInt, GlobalGetInt, GlobalGetVal,
    GlobalSetInt = 77, GlobalSetVal, RangeErrorTy, IndexError, SliceError, LengthError,
    AllocSlow = 83, BytesCmp, ConvertError, LocateError, ImageInt, IndexCheckTy,
    AliasLengthError = 89, ReportBytes, GetAlias, ImageLen, ImageCopy, SliceSetError, SliceCopy,
    LineLen = 96, LineFetch, LineBounds, LineNew, GlobalIntD, GlobalFetch, PathInt, PathFetch,
    PathSetInt = 104, LineWrite, LineFree, ToStringLen, ToInt8, PathSetVal, SigParamDrive,
    SigParamDrive8 = 111, SigParamDriveRec, SigHandle, SigHRead, SigHDrive, SigHPath, SigHFetch,
    SigHRec = 118, SigHEvent, SigHDrivePath, SigHDrive8, SigHDriveRec, SensAdd, SensMake,
    PathSet8 = 125, PathSetRec, Fill64, PathRec, RealArith, RealCmp, RealOfInt, IntOfReal,
    RealCheck = 133, RealImage, PhysReal, WriteLine, TimeImage, DriveNull, ObjectPathInt,
    ObjectPathSetInt = 140, UndoMark, UndoBack, UndoKeep, SigImage, BoundCall, LineMark, LineBack,
    LineKeep = 148, LineAppend, LineDrop, LineByte, SigHTrigger, WaveAdd, SigHDriveWave,
    LengthGiveUp = 155, SigHSub, RealMath, ResultBounds, ParamWave, SigHElem, ObjectBase, ObjectElemSetInt,
    KeyPathInt = 163, KeyPathSet, ObjectPathSetWord, HeapNew, HeapFree, KeyPathFetch,
    ResultBoundsTake = 169, IntBits, WriteLineDecl, ResizeBits, WordsExtreme, SigHSlice,
};
// clang-format on
inline constexpr int kOpKindCount = 174;
// The operation's name; "" for 0 and numbers past the last.
std::string_view op_kind_name(OpKind k);
// The member name of an attribute kind ("LastValue"), as refusals quote it.
std::string_view attr_kind_member_name(sema::AttrKind k);

// ---------------------------------------------------------------------------------------------
// Statement code generation

// What `build_fast_body` works with: the lists it fills for the `FastLoop`, the design, where
// each statement's ordinary code starts, how to lower an expression and find a slot, and the
// loop whose next and exit statements it may convert.
struct FastLoopBuilder {
    std::vector<std::pair<uint32_t, TypeId>> targets;
    std::vector<bool> elements;
    std::vector<uint32_t> arrays;
    const sema::Db& db;
    std::span<const std::pair<const sema::SeqStmt*, uint64_t>> stmt_start;
    const LowerCtx& ctx;
    const SlotMap& slots;
    uint32_t loop_id = 0;
};

// The code of a body: its parameters' slots first, then its declarative part's objects and
// object aliases (one `Elab` each), then its loop parameters and block declarations, then the
// statements' operations and `End`. `scope` is the elaboration scope of a process (none for a
// subprogram body); with `rows`, its signals become rows there and its folded constants are
// recorded (see `InstanceRows`). The callers set `file`, `process`, `ieee` and `subprogram` as
// they know them.
Rc<Code> build_code(const sema::Db& db, std::span<const DeclId> params,
                    std::span<const DeclId> decls, std::span<const sema::SeqStmt> stmts,
                    const DeclScope* scope, InstanceRows* rows = nullptr);

// Rewrites the largest integer sub-trees of `e` into programs (sim/fast_loop.cpp).
void compile_int_subtrees(const sema::Db& db, Lx& e);
// The fast form of a for-loop body; none when a statement of it has no operation index.
std::optional<std::vector<FastStmt>> build_fast_body(FastLoopBuilder& b,
                                                     std::span<const sema::SeqStmt> body);
// A PSL directive lowered for checking (sim/psl_lower.cpp); `pos` is the statement's start.
std::shared_ptr<const LPsl> lower_psl_directive(const sema::PslDirective& d, uint32_t pos,
                                                const LowerCtx& ctx);

// ---------------------------------------------------------------------------------------------
// Debug forms

void format_debug(DebugWriter& w, const Code& c);
void format_debug(DebugWriter& w, const CodeOp& op);
void format_debug(DebugWriter& w, const CallPlan& p);
void format_debug(DebugWriter& w, const ParamCheck& c);
void format_debug(DebugWriter& w, const FastLoop& f);
void format_debug(DebugWriter& w, const FastStmt& s);
void format_debug(DebugWriter& w, DelayKind k);
void format_debug(DebugWriter& w, PslVerb v);
void format_debug(DebugWriter& w, OpKind k);
void format_debug(DebugWriter& w, const SlotMap& s);

}  // namespace vexa::sim
