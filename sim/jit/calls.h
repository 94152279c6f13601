#pragma once
// Call translation: a call of a pure function of scalars and byte arrays in a translated process
// becomes a direct call through the callee unit's slot, compiling the callee when it has no unit
// yet. A byte-array argument is its address word, with its left bound, right bound, ascending
// flag and length after the depth word. A call the callee's code cannot make (no code in the
// slot yet, or it gave up) the runtime makes through the interpreter, and so every call from a
// process of a function that does not compile, when nothing it reaches reports (a call given up
// after its callee ran is made again); calls of anything else are not translated.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jit/ir.h"
#include "sim/code.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct ExecCtx;
struct FlatField;
struct FlatLayout;
struct FlatLayouts;
class BytesHost;
struct FunctionUnitState;
struct InlineState;
struct Frame;
struct Lx;
namespace lx {
struct Call;
}

// The depth of nested calls a direct call from a process allows before the interpreter makes
// the call (whose own entry into compiled code measures the stack it has left): at most
// `kCompiledFrameBytes` each, well inside the stack any call of the interpreter needs free.
inline constexpr int64_t kProcessCallDepth = 256;
// The site number of a direct call the runtime never makes itself (the slow path gives up).
inline constexpr uint32_t kNoCallSite = UINT32_MAX;
// The site of a function's call of itself (integer and byte-array parameters, slot `slot`), whose slow path
// the interpreter makes with the call's own plan inside a process's activation; kNoCallSite
// when there is no such plan.
uint32_t recursive_call_site(ExecCtx& ctx, const lx::Call& c, Frame& frame, const uint64_t* slot);

// The words of an integer-array argument: the address of its element 0's word (elements eight
// bytes apart), its left bound, ascending flag and length, and its length now.
struct WordArrayArg {
    uint32_t ptr = 0, left = 0, asc = 0, len = 0;
    uint64_t n = 0;
};
// The address of a record argument's flat image and the layout it is written by.
struct RecordArg {
    uint32_t ptr = 0;
    std::shared_ptr<const FlatLayout> layout;
};

// What call translation needs from the translator it serves.
class CallHost {
public:
    virtual ExecCtx& call_ctx() = 0;
    // The frame the calls are made from (the translated process's).
    virtual Frame& call_frame() = 0;
    virtual uint32_t call_new_var() = 0;
    virtual void call_emit(jit::JitInst i) = 0;
    // An integer word expression in a new variable; none when it is not translated.
    virtual std::optional<uint32_t> call_arg(const Lx& e) = 0;
    // The position the running operation leaves with (its `Pos`).
    virtual uint32_t call_position() const = 0;
    // Whether the calls are made from a process's code, whose slow path the runtime makes
    // itself (from a function's code a call without code gives the whole call up).
    virtual bool call_from_process() const { return true; }
    // Whether the calls are made from the code of a procedure the interpreter or a process's
    // code enters directly, whose slow path the runtime makes for a pure callee that never
    // reports (the call shows nothing, so a give-up after it leaves the procedure as it was).
    virtual bool call_from_procedure() const { return false; }
    // Whether the calls are made from a function's direct form, whose give-up at a length it was
    // not made for (`LengthGiveUp`) has its caller make the call through the interpreter.
    virtual bool call_length_give_up() const { return false; }
    // Whether impure callees may be called directly: from the code of an impure function or a
    // method, whose give-up hands the whole call back (a compiled impure function changes nothing).
    virtual bool call_impure() const { return false; }
    // A new variable with the depth of nested calls the callee may still make: from a process
    // `kProcessCallDepth`, from a function's code its own less one.
    virtual uint32_t call_depth() {
        const uint32_t v = call_new_var();
        call_emit(jit::inst::Const{v, kProcessCallDepth});
        return v;
    }
    // Inlining (inline): the function being built, the block `call_emit` emits into, the
    // inlinings under way and the places they entered, and the region of the code translated.
    virtual jit::JitFunc& call_func() = 0;
    virtual uint32_t call_block() const = 0;
    virtual InlineState& call_inlines() = 0;
    virtual std::optional<sema::RegionId> call_region() const = 0;
    // Byte-array arguments: the host's byte translation, set to emit into the block `call_emit`
    // emits into; none when the host has none.
    virtual BytesHost* call_bytes() { return nullptr; }
    // Whether the byte translation since `call_bytes` made something the host cannot keep.
    virtual bool call_bytes_failed() const { return false; }
    // The element count local `slot` holds now, when it is a byte array, without making the
    // translation rely on it; none otherwise.
    virtual std::optional<uint32_t> call_bytes_length(uint32_t slot);
    // Integer-array and record arguments of constant formals: the words of integer-array
    // expression `e`, which the callee only reads; the flat image of record expression `e` by the
    // layout of formal subtype `t`. None when the host does not pass `e` so.
    virtual std::optional<WordArrayArg> call_word_array(const Lx&) { return std::nullopt; }
    virtual std::optional<RecordArg> call_record(const Lx&, TypeId) { return std::nullopt; }
    // REAL and grid arguments (`translate_real_call`): the bits of REAL expression `e` in a new
    // variable, checked against formal subtype `t`; the words of grid `e` (`kGridEntry` kind
    // `kind`, which the callee only reads) and a value of its shape to compile the callee with.
    virtual std::optional<uint32_t> call_real(const Lx&, TypeId) { return std::nullopt; }
    struct GridArg {
        uint32_t ptr = 0;
        std::vector<uint32_t> dims;  // left, right, ascending flag and length, per dimension
        Value sample;
    };
    virtual std::optional<GridArg> call_grid(const Lx&, uint8_t) { return std::nullopt; }
    // A call of method unit `callee` of the object the host's code runs on (a method calling
    // another of its object): the words that give the callee the object, after its argument
    // words, or none (with a reason noted) when the host cannot make the call. `last`: nothing
    // follows the call but the caller's return.
    virtual std::optional<std::vector<uint32_t>> call_own_object(const FunctionUnitState&, bool) {
        return std::nullopt;
    }
    // Why the call of `callee` was not translated, for the host's reason lines.
    virtual void call_refused(sema::DeclId /*callee*/, std::string /*why*/) {}
    // A direct call of unit `callee`, a method of `other` (another object than the host's) or
    // null: false when the host's code holds the fields of an object the callee reaches as
    // another's; otherwise the host notes those objects as its own code's.
    virtual bool call_other_objects(const FunctionUnitState&, const void* /*other*/) { return true; }

protected:
    ~CallHost() = default;
};

struct CallPlan;

// The words of a byte-array argument: the variables of its address (1 for a null array), left
// and right bounds, ascending flag and length, and its length at translation.
struct ByteArgWords {
    uint32_t ptr = 0, left = 0, right = 0, asc = 0, len = 0;
    uint32_t n = 0;
};
// Whether formal `i` of `plan` is passed as the words of a byte array.
bool byte_formal(const sema::Db& db, const CallPlan& plan, size_t i);
// The words of argument `e` of formal `i` of `plan`; none when they are not translated.
std::optional<ByteArgWords> byte_argument_words(CallHost& h, const CallPlan& plan, size_t i, const Lx& e);
// The same for a formal whose subtype `check` tells (Pass or Array).
std::optional<ByteArgWords> byte_argument_words(CallHost& h, const ParamCheck& check, const Lx& e);
// The words of integer-array argument `e` (through the host's `call_word_array`) for a formal
// checked by `check` (Pass or Array), in the layout of a byte array's; none when they are not
// translated.
std::optional<ByteArgWords> word_argument_words(CallHost& h, const ParamCheck& check, const Lx& e);
// The words of byte-array argument `e` for an unconstrained formal (`check` Pass) when it is a
// call whose result has its length and bounds only at run time: the bytes stay in the byte
// arena where the call placed them, the bounds are those its callee gave; a callee that gave
// none gives the operation up. `n` is the length callers of one length take. numeric_std's
// to_unsigned and to_signed of a length known only at run time are made here (`fixed_size`: the
// length when the caller knows it). None for another argument.
std::optional<ByteArgWords> open_byte_argument_words(CallHost& h, const ParamCheck& check, const Lx& e,
                                                     std::optional<int64_t> fixed_size = std::nullopt);
struct EntryParams;
// Whether a callee entered with `callee` takes every integer array and record of `passed` as it
// is passed (records by the same layout).
bool same_entry(const EntryParams* callee, const EntryParams& passed);
// The actual expression of formal `i` of call `c`; null when it is omitted or fixed.
const Lx* call_argument(const lx::Call& c, size_t i);
// For an omitted actual of formal `i` of `plan`, a constant holding its static default, an
// integer word; none for any other argument or default.
std::optional<uint32_t> default_argument(CallHost& h, const lx::Call& c, const CallPlan& plan, size_t i);
// A byte array of `n` elements, for a callee's frame bound to translate it (its values unused).
Value sample_byte_array(uint64_t n);

// The result variable of call `c` (of type `ty`), or none when it is not translated.
std::optional<uint32_t> translate_call(CallHost& h, const lx::Call& c, TypeId ty);
// Call `c` of a function returning a byte array (of type `ty`): its result's bytes, written by
// the callee's code into the caller's scratch area; none when it is not translated.
struct ByteValue;
std::optional<ByteValue> translate_array_call(CallHost& h, const lx::Call& c, TypeId ty);

// The result of a call whose callee's returns have several lengths (`JitUnits::open_results`):
// the variables of its address in the byte arena and of its length, and of the arena's cursor
// before the call (its user releases the arena there when done with the bytes).
struct OpenBytes {
    uint32_t ptr = 0, len = 0, mark = 0;
    uint32_t n = 0;  // the length callers of one length take (0 when none)
    bool bounded = false;  // every return of the callee's code gives its bounds
};
// Such a call made by compiled code; none when the callee's results are not open or the call is
// not made so.
std::optional<OpenBytes> translate_open_array_call(CallHost& h, const lx::Call& c, TypeId ty);
// Such a call, or a concatenation with one among its parts (placed one after another in the
// arena); none for anything else.
std::optional<OpenBytes> translate_open_bytes(CallHost& h, const Lx& e);

// The byte-array result word of a call site whose callee places its result in the arena.
inline constexpr uint32_t kOpenSiteResult = UINT32_MAX - 1;
// The length callers of one length take from a function whose open results have none of their
// own (every return passes another call's on): none, such callers refuse the call.
inline constexpr uint32_t kOpenOnlyLength = UINT32_MAX;
// A field selected from a call's record result (`f(x).a.b`): the call, its record's layout, the
// field and its offset in the image; none unless the selections end in an integer or
// integer-array field of a record with a layout.
struct CallResultField {
    const lx::Call* call = nullptr;
    TypeId ty{};  // the call's
    std::shared_ptr<const FlatLayout> layout;
    const FlatField* field = nullptr;
    uint64_t offset = 0;
};
std::optional<CallResultField> call_result_field(ExecCtx& ctx, Frame& frame, FlatLayouts& layouts, const Lx& e);
// Call `c` of a function returning a record of flat layout `layout`, its image written at `at`
// (an area of the caller's) by the callee's direct form; a callee without code the runtime makes
// from a process's code, writing the interpreter's value there. False when it is not translated.
bool translate_record_call(CallHost& h, const lx::Call& c, TypeId ty, std::shared_ptr<const FlatLayout> layout,
                           uint32_t at);
// Call `c` of a function returning a one-dimensional integer array (of type `ty`): the area its
// result is written into (left bound, ascending flag, then the elements, eight bytes each) and
// its element count. `length`: the count the caller needs (UINT32_MAX: any the callee's code
// writes); `at`: the caller's area, or UINT32_MAX for one taken here from the host's bytes. A
// callee without code the runtime makes from a process's code when the count is given. None
// when it is not translated.
struct WordArrayResult {
    uint32_t at = 0;
    uint32_t length = 0;
};
std::optional<WordArrayResult> translate_word_array_call(CallHost& h, const lx::Call& c, TypeId ty, uint32_t length,
                                                         uint32_t at = UINT32_MAX);

// The grid kind (`kGridEntry`, never written) of formal `i` of `plan`: a REAL array of one or
// two dimensions or an integer array of two; none for any other formal.
std::optional<uint8_t> grid_formal(const sema::Db& db, const CallPlan& plan, size_t i);
// The value of a grid of kind `kind` from its elements at `at` and its dimensions' words.
Value grid_of_words(uint8_t kind, const uint64_t* at, const uint64_t* dims);
// Whether call `c` of a function takes a REAL or a grid argument or gives a REAL result: the
// calls `translate_real_call` makes.
bool real_call_shape(ExecCtx& ctx, const lx::Call& c, Frame& frame);
// Call `c` (of type `ty`, a REAL or a word) of a pure function whose formals are integers, REALs,
// integer arrays and grids, by the callee unit's slot as `translate_call` makes its calls; REAL
// words are their values' bits. None when it is not translated.
std::optional<uint32_t> translate_real_call(CallHost& h, const lx::Call& c, TypeId ty);
// Call `c` (of type `ty`, a REAL or a word) of a method of the object the caller's code runs on
// whose formals are integers and REALs, by the callee unit's slot with the object's words
// (`CallHost::call_own_object`). None when it is not translated.
std::optional<uint32_t> translate_own_real_call(CallHost& h, const lx::Call& c, TypeId ty);

}  // namespace vexa::sim
