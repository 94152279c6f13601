#pragma once
// Lowered expressions (`Lx` and its ranges, choices, elements and call arguments) and the
// lowering of analysed expressions into them.
//
// Lowering reads the analysed design only: `Db` records and analysed expressions. Two facts
// analysis leaves implicit are made explicit here, and only here:
// - An omitted actual is `ExprId::none()`: `lower_call` takes the actuals of function calls and
//   procedure calls alike in that form (a procedure call's empty optional becomes `none()`).
// - A call argument of a universal type whose formal has another type is converted to the
//   formal's type (`convert_universal`): a literal is retyped, any other operand is wrapped in a
//   `Convert` node of the formal's type. Statement code applies the same to the value of a
//   variable or signal assignment and to the initial value of a local, against the target's
//   type. A call node's `ty` is the type its context gives it; when the callee's result type is
//   universal, the node's value is that result converted to `ty`.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/adt.h"
#include "sim/prog.h"
#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/analyzed_expr.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

using sema::AttrKind;
using sema::DeclId;
using sema::ExprId;
using sema::ObjectClass;
using sema::PredefOp;
using sema::RangeId;
using sema::Span;

struct CallPlan;   // code.h
struct DeclScope;  // scope.h
struct Lx;

// A cell filled at most once: empty until `fill`, then holding its value for good. A fill that
// finds the cell filled when it has finished (it ran again from inside itself) is a broken
// invariant.
template <class T>
struct OnceCell {
    std::optional<T> value;

    bool filled() const { return value.has_value(); }
    template <class F>
    const T& get_or_fill(F&& make) {
        if (!value) {
            T made = make();
            VEXA_CHECK(!value, "reentrant init");
            value.emplace(std::move(made));
        }
        return *value;
    }
};

// The once-filled plan cell of a call, shared by the copies of its node.
struct PlanCell : RcCounted {
    OnceCell<std::optional<Rc<CallPlan>>> cell;
    // A call of a predefined operation (not a method): the operation, and its formals with their
    // subtypes in order, settled at lowering.
    std::optional<PredefOp> predefined;
    std::vector<DeclId> formals;
    std::vector<TypeId> formal_types;
    PlanCell();
    ~PlanCell();
};

// The bytes of a string literal (one per character: its position) and the array value the
// evaluator may build from them once.
struct LxBytes : RcCounted {
    std::vector<uint8_t> bytes;
    OnceCell<Value> cache;
};

// What an attribute applies to.
namespace lx {
struct TypePrefix {
    TypeId ty;
};
struct NamedPrefix {
    DeclId decl;
};
}  // namespace lx
using LAttrPrefix = std::variant<lx::TypePrefix, platform::Box<Lx>, lx::NamedPrefix>;

// A lowered range.
namespace lx {
struct Explicit;
struct OfArray;
struct OfType;
struct RecordRange;
}  // namespace lx
struct LRange;

// A choice of an aggregate element or a case alternative.
namespace lx {
struct FieldChoice {
    uint32_t field = 0;
};
struct OthersChoice {};
}  // namespace lx
struct LChoice;

struct LElement;

// How one call argument is passed: by value, as a signal resolved at lowering, or by name
// (`Actual`; none for an omitted actual, the callee then uses the formal's default).
namespace lx {
struct ValueArg;
// `row`, when set, names the process's signal row that holds the value instead.
struct FixedArg {
    Value value;
    uint32_t row = UINT32_MAX;
};
struct ActualArg {
    std::shared_ptr<const Lx> actual;
};
}  // namespace lx
struct LArg;

// The kinds of `Lx`, in their numbering.
namespace lx {
struct Const {
    Value value;
};
struct Str {
    Rc<LxBytes> bytes;
};
struct StrWide {
    std::vector<Value> chars;
};
struct Local {
    uint32_t slot = 0;
    DeclId decl;
};
struct Global {
    DeclId decl;
};
// A signal of the elaboration scope: `r` a Signal value sharing its SignalRef, or, in code that
// instances share, `row` (set) names the process's signal row that holds it.
struct Signal {
    Value r;
    DeclId decl;
    uint32_t row = UINT32_MAX;
};
inline constexpr uint32_t kNoRow = UINT32_MAX;
struct Alias {
    DeclId decl;
    platform::Box<Lx> target;
    // The declared subtype of the object a target name denotes; the target's type otherwise.
    TypeId object_type{};
};
struct Name {
    DeclId decl;
    uint32_t row = UINT32_MAX;  // a generate parameter's row in shared process code
};
struct Binary {
    PredefOp op = PredefOp::Eq;
    DeclId func;
    platform::Box<Lx> a;
    platform::Box<Lx> b;
    bool real = false;
    std::pair<TypeId, TypeId> types;
};
struct Concat {
    std::vector<std::pair<Lx, bool>> parts;  // true: an array part, false: one element
};
struct ShortCircuit {
    PredefOp op = PredefOp::And;
    platform::Box<Lx> a;
    platform::Box<Lx> b;
};
struct Call {
    DeclId func;
    std::vector<LArg> args;
    platform::Box<Lx> object;
    Rc<PlanCell> plan;
};
struct Index {
    platform::Box<Lx> prefix;
    std::vector<Lx> indexes;
};
struct Slice {
    platform::Box<Lx> prefix;
    platform::Box<LRange> range;
};
struct Field {
    platform::Box<Lx> prefix;
    uint32_t field = 0;
};
struct Deref {
    platform::Box<Lx> operand;
};
struct Aggregate {
    std::vector<LElement> elements;
};
struct Qualified {
    platform::Box<Lx> operand;
};
struct Convert {
    platform::Box<Lx> operand;
};
struct Attr {
    AttrKind attr = AttrKind::Left;
    LAttrPrefix prefix;
    platform::Box<Lx> arg;
};
struct Allocator {
    platform::Box<Lx> init;
    std::optional<TypeId> subtype;
};
struct Conditional {
    std::vector<std::pair<Lx, Lx>> arms;  // (condition, value)
    platform::Box<Lx> otherwise;
};
struct Here {
    std::string name;
};
struct External {
    ObjectClass cls = ObjectClass::Constant;
    std::string path;
    std::vector<Lx> indexes;
};
struct ProgNode {
    sim::Prog prog;
    platform::Box<Lx> replaced;
};
struct ParamConversion {
    platform::Box<Lx> value;
    platform::Box<Lx> target;
    platform::Box<Lx> back;
};
struct FormalValue {};
}  // namespace lx

enum class LxTag : uint8_t {
    Const = 0, Str, StrWide, Local, Global, Signal, Alias, Name, Binary, Concat,
    ShortCircuit = 10, Call, Index, Slice, Field, Deref, Aggregate, Qualified, Convert, Attr,
    Allocator = 20, Conditional, Here, External, Prog, ParamConversion, FormalValue,
};

using LxKind =
    std::variant<lx::Const, lx::Str, lx::StrWide, lx::Local, lx::Global, lx::Signal, lx::Alias,
                 lx::Name, lx::Binary, lx::Concat, lx::ShortCircuit, lx::Call, lx::Index,
                 lx::Slice, lx::Field, lx::Deref, lx::Aggregate, lx::Qualified, lx::Convert,
                 lx::Attr, lx::Allocator, lx::Conditional, lx::Here, lx::External, lx::ProgNode,
                 lx::ParamConversion, lx::FormalValue>;

// A lowered expression: the type and span of the analysed expression it came from, and what
// it is. Children are owned; the string bytes, call plans, actuals and signal references are
// shared by copies.
struct Lx {
    TypeId ty;
    Span span;
    LxKind kind;

    LxTag tag() const { return static_cast<LxTag>(kind.index()); }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&kind);
    }
    template <class T>
    T* get_if() {
        return std::get_if<T>(&kind);
    }
};

namespace lx {
struct Explicit {
    Lx left;
    Dir dir = Dir::To;
    Lx right;
};
struct OfArray {
    Lx prefix;
    uint32_t dim = 0;
    bool reverse = false;
};
struct OfType {
    TypeId ty;
    uint32_t dim = 0;
    bool reverse = false;
};
struct RecordRange {
    Lx value;
};
struct ValueArg {
    Lx value;
};
}  // namespace lx

struct LRange {
    std::variant<lx::Explicit, lx::OfArray, lx::OfType, lx::RecordRange> kind;
};

struct LChoice {
    std::variant<Lx, LRange, lx::FieldChoice, lx::OthersChoice> kind;
};

struct LElement {
    std::vector<LChoice> choices;
    Lx value;
    // The value may differ at each evaluation (it calls an impure function or allocates): a
    // choice that covers several elements evaluates it once for each of them.
    bool each = false;
};

struct LArg {
    std::variant<lx::ValueArg, lx::FixedArg, lx::ActualArg> kind;
};

// ---------------------------------------------------------------------------------------------
// Lowering

// The slots of a body's locals, in slot order: numbers are dense from 0.
struct SlotMap : RcCounted {
    platform::IdMap<DeclId, uint32_t> index;
    std::vector<DeclId> order;  // by slot

    uint32_t size() const { return static_cast<uint32_t>(order.size()); }
    std::optional<uint32_t> find(DeclId d) const {
        const uint32_t* s = index.find(d);
        return s ? std::optional<uint32_t>(*s) : std::nullopt;
    }
    // Gives `d` the next number unless it has one.
    void number(DeclId d) {
        if (index.contains(d)) return;
        index[d] = size();
        order.push_back(d);
    }
};

// What the code of a process statement takes from its instance, so that other instances can
// share it: the signals and generate parameters it names, by row (each process fills its rows
// from its own scope), and the constants whose values lowering folded in (an instance whose
// constants hold other values gets its own code).
struct InstanceRows {
    std::vector<DeclId> signals;  // by row: signals, and generate parameters
    platform::IdMap<DeclId, uint32_t> row_of;
    std::vector<std::pair<DeclId, Value>> folded;
    platform::IdMap<DeclId, bool> folded_seen;

    uint32_t row(DeclId d);
    void fold(DeclId d, const Value& v);
};

// What every lowering reads: the design, the body's slots (empty outside a body) and the
// elaboration scope whose values may be folded in (none in the interpreter). With `rows`, the
// scope's signals become rows and the folded constants are recorded there.
struct LowerCtx {
    const sema::Db& db;
    const SlotMap* locals = nullptr;
    const DeclScope* scope = nullptr;
    InstanceRows* rows = nullptr;
};

// Whether `a` and `b` are the same value, bounds, storage-independent elements and real bits
// included (what lets two instances share code that folds one of them in).
bool same_folded_value(const Value& a, const Value& b);

Lx lower_expr(const LowerCtx& ctx, ExprId e);
LRange lower_range(const LowerCtx& ctx, RangeId r);
std::vector<LChoice> lower_choices(const LowerCtx& ctx, std::span<const sema::Choice> choices);
// The arguments of a call, one per formal up to the smaller count; `actuals` in formal order,
// `ExprId::none()` for an omitted one.
std::vector<LArg> lower_call(const LowerCtx& ctx, DeclId callee, std::span<const ExprId> actuals,
                             bool procedure);

// The value lowering may fold in for a declaration: a signal's, or an elaborated constant's
// Int, Real, Array or Record value.
std::optional<Value> scope_static_value(const sema::Db& db, const DeclScope* scope, DeclId decl);
// Whether a scalar value of `decl` goes into a row of shared process code rather than being folded
// in: a generate parameter, a generic, or a constant declared in a block, generate iteration,
// entity or architecture (what differs between the iterations of one generate statement and
// between the instances of one entity).
bool held_in_row(const sema::Db& db, sema::DeclId decl);
// What a row of shared process code holds in `scope` for `decl`: a signal, or the value of a
// generate parameter or of a scalar constant `held_in_row`.
std::optional<Value> scope_row_value(const sema::Db& db, const DeclScope* scope, DeclId decl);

// The expression lowered against a target of type `to`: an operand of a universal type
// converted to `to` when `to` is not universal (a literal retyped, anything else wrapped in
// `Convert`); any other operand as it is.
Lx convert_universal(const sema::Db& db, Lx value, TypeId to);

// An array or record typed name, through index, slice and selected-element prefixes, of a
// variable, a shared variable, a constant parameter or an object alias.
bool is_composite_object_name(const sema::Db& db, ExprId e);

// ---------------------------------------------------------------------------------------------
// Debug forms

void format_debug(DebugWriter& w, const Lx& e);
void format_debug(DebugWriter& w, const LxKind& k);
void format_debug(DebugWriter& w, const LRange& r);
void format_debug(DebugWriter& w, const LChoice& c);
void format_debug(DebugWriter& w, const LElement& e);
void format_debug(DebugWriter& w, const LArg& a);
void format_debug(DebugWriter& w, const LAttrPrefix& p);
void format_debug(DebugWriter& w, PredefOp op);
void format_debug(DebugWriter& w, AttrKind a);
void format_debug(DebugWriter& w, ObjectClass c);

}  // namespace vexa::sim
