// The evaluator's access to the interpreter's state and to neighbouring services.

#include "sim/interp/eval_support.h"

#include <algorithm>

#include "kernel/kernel.h"
#include "sim/interp/signals.h"
#include "sim/interp/std_dispatch.h"
#include "sim/interp/statements.h"
#include "sim/interp/types.h"

namespace vexa::sim {

std::optional<Value> descend_dimensions(Value v, uint64_t levels) {
    for (uint64_t i = 0; i < levels; ++i) {
        if (!v.is_array()) return std::nullopt;
        const Array& a = v.array();
        if (a.length() > 0) {
            Value next = array_get(a, 0);
            v = std::move(next);
        } else if (a.row) {
            Value next = *a.row;
            v = std::move(next);
        } else {
            return std::nullopt;
        }
    }
    return v;
}

std::optional<Value> frame_lookup_decl(const Frame& frame, DeclId decl) {
    if (frame.scope)
        if (std::optional<Value> v = scope_lookup_decl(*frame.scope, decl)) return v;
    for (const FrameLink* l = frame.link.get(); l; l = l->outer.get())
        if (std::optional<Value> v = scope_lookup_decl(*l->scope, decl)) return v;
    if (frame.decl_scope) return decl_scope_lookup(*frame.decl_scope, decl);
    return std::nullopt;
}

std::string frame_scope_path(const Frame& frame) {
    return frame.decl_scope ? frame.decl_scope->path() : std::string();
}

std::string frame_scope_name(const Frame& frame) {
    return frame.decl_scope ? frame.decl_scope->name() : std::string();
}

std::optional<RangeValue> elaborated_range(ExecCtx& ctx, sema::RangeId r, const Frame& frame) {
    if (!ctx.interp.has_elaborated_ranges) return std::nullopt;
    for (const DeclScope* s = frame.decl_scope.get(); s; s = s->parent.get())
        if (const RangeValue* v = s->elaborated_ranges.find(r)) return *v;
    return std::nullopt;
}

DetachedFrame::DetachedFrame(ExecCtx& ctx)
    : frame_(scratch_frame(ctx.interp, new_instance_scope({}, std::string()))) {}

bool in_builtin_env_unit(const sema::Db& db, DeclId d) {
    const sema::FileId file = sema::decl_file(db, d);
    return std::find(db.native_package_files.begin(), db.native_package_files.end(), file) !=
           db.native_package_files.end();
}

EvalResult read_signal_value(ExecCtx& ctx, const SignalRef& s) {
    return read_signal(ctx, s);
}

int64_t current_time(ExecCtx& ctx) {
    return static_cast<int64_t>(ctx.kernel.now);
}

std::expected<std::optional<RangeValue>, std::string> FrameHost::type_range(sema::TypeId t) {
    return sim::type_range(ctx_, t, frame_);
}

std::expected<std::optional<RealRangeValue>, std::string> FrameHost::real_type_range(
    sema::TypeId t) {
    return sim::real_type_range(ctx_, t, frame_);
}

EvalResult FrameHost::call_standard(DeclId callee, std::span<const Value> args,
                                    std::span<const sema::TypeId> types) {
    std::vector<Value> copy(args.begin(), args.end());
    return call_standard_subprogram(ctx_, callee, copy, types, frame_);
}

void FrameHost::report_error(std::string_view message) {
    emit_report(ctx_, kernel::Severity::Error, std::string(message), std::string());
}

}  // namespace vexa::sim
