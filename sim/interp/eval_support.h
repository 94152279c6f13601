#pragma once
// What the evaluator reads of the interpreter's state: the design, its caches, frame slots and
// scopes, and the services of other modules it hands work to (signal reads, references,
// reports). Private to the interpreter's evaluation modules.

#include <optional>
#include <string>
#include <string_view>

#include "sim/interp/eval_caches.h"
#include "sim/interp/interp.h"
#include "sim/predefined.h"

namespace vexa::sim {

inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

// right - left + 1 (To) or left - right + 1 (Downto) as an unsigned difference; 0 for a null
// range and for lengths that do not fit.
inline uint64_t range_length(const RangeValue& r) {
    const uint64_t d = r.dir == Dir::To ? uint64_t(r.right) - uint64_t(r.left)
                                        : uint64_t(r.left) - uint64_t(r.right);
    return d >= uint64_t(INT64_MAX) ? 0 : d + 1;
}
inline int64_t range_low(const RangeValue& r) {
    return r.dir == Dir::To ? r.left : r.right;
}
inline int64_t range_high(const RangeValue& r) {
    return r.dir == Dir::To ? r.right : r.left;
}
inline RangeValue reversed(const RangeValue& r) {
    return {r.right, r.dir == Dir::To ? Dir::Downto : Dir::To, r.left};
}
// The index range of an array value: its left bound, direction and the right bound its length
// gives.
inline RangeValue array_bounds(const Array& a) {
    return {a.left, a.dir, a.right()};
}
// `levels` dimensions down a (multi-dimensional) array value: element 0 of each level, or the
// row prototype of an empty one; none when a level is not an array or has neither.
std::optional<Value> descend_dimensions(Value v, uint64_t levels);

inline const sema::Db& db_of(const Interp& interp) {
    return *interp.db;
}
inline const sema::Db& db_of(const ExecCtx& ctx) {
    return *ctx.interp.db;
}
inline const TypeRow& type_row(const Interp& interp, TypeId t) {
    return interp.run_types[t];
}
inline const TypeRow& type_row(const ExecCtx& ctx, TypeId t) {
    return ctx.interp.run_types[t];
}
// The predefined operations' context in the running design.
inline PredefContext predef_context(const ExecCtx& ctx, PredefHost& host) {
    return {*ctx.interp.db, ctx.interp.run_types, host};
}
inline Interp& interp_of(ExecCtx& ctx) {
    return ctx.interp;
}

inline EvalCaches& caches_of(Interp& interp) {
    return interp.eval_caches;
}
inline EvalCaches& caches_of(ExecCtx& ctx) {
    return ctx.interp.eval_caches;
}

// A slot of the frame's scope; none when empty.
inline std::optional<Value> frame_slot(const Frame& frame, uint32_t slot) {
    return scope_get_slot(*frame.scope, slot);
}
// The frame's scope, the scopes of its static link, then its declaration scope chain.
std::optional<Value> frame_lookup_decl(const Frame& frame, DeclId decl);
// The slot map of the frame's body.
inline const SlotMap* frame_layout(const Frame& frame) {
    return frame.scope->layout.get();
}
// The path of the frame's declaration scope, with '/' separators, and its path-name form.
std::string frame_scope_path(const Frame& frame);
std::string frame_scope_name(const Frame& frame);

// The range elaboration recorded for a range constraint in the frame's declaration scopes.
std::optional<RangeValue> elaborated_range(ExecCtx& ctx, sema::RangeId r, const Frame& frame);

// A frame over the interpreter's empty code and a new root declaration scope: nothing of any
// process, instance or subprogram is visible from it.
class DetachedFrame {
public:
    explicit DetachedFrame(ExecCtx& ctx);
    Frame& frame() { return frame_; }

private:
    Frame frame_;
};

// Whether the declaration belongs to one of the built-in packages std.textio, std.env and
// std.reflection.
bool in_builtin_env_unit(const sema::Db& db, DeclId d);

// The current value of a signal (or signal part).
EvalResult read_signal_value(ExecCtx& ctx, const SignalRef& s);
// The value of the variable a reference designates (names.cpp).
EvalResult read_var_ref(ExecCtx& ctx, const VarRef& r);
// The simulation time, in femtoseconds.
int64_t current_time(ExecCtx& ctx);

// The predefined operators' view of the running frame: ranges evaluated in it, reports made by
// the running process.
class FrameHost final : public PredefHost {
public:
    FrameHost(ExecCtx& ctx, Frame& frame) : ctx_(ctx), frame_(frame) {}
    std::expected<std::optional<RangeValue>, std::string> type_range(sema::TypeId t) override;
    std::expected<std::optional<RealRangeValue>, std::string> real_type_range(
        sema::TypeId t) override;
    void report_error(std::string_view message) override;
    // The standard-subprogram dispatcher, on a copy of the arguments.
    EvalResult call_standard(DeclId callee, std::span<const Value> args,
                             std::span<const sema::TypeId> types) override;

private:
    ExecCtx& ctx_;
    Frame& frame_;
};

}  // namespace vexa::sim
