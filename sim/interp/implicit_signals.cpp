// Implicit signals at run time and direct reads of signal references.

#include "sim/interp/implicit_signals.h"

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/signals.h"
#include "sim/signal_ref.h"
#include "sim/value_parts.h"
#include "vhdl-sema/analyzed_expr.h"

namespace vexa::sim {

namespace {

constexpr std::string_view kAttrKindNames[] = {
    "left",       "right",      "high",        "low",         "length",      "ascending",
    "image",      "value",      "pos",         "val",         "succ",        "pred",
    "leftof",     "rightof",    "event",       "active",      "last_value",  "last_event",
    "last_active", "stable",    "quiet",       "transaction", "delayed",     "driving",
    "driving_value", "instance_name", "path_name", "simple_name", "reflect", "psl_event",
    "psl_signal",
};
static_assert(std::size(kAttrKindNames) == sema::kAttrKindCount);

// Attribute kinds Stable, Quiet, Transaction and Delayed, in order, as the kernel's kinds.
constexpr unsigned kFirstImplicit = 19;
constexpr kernel::ImplicitKind kImplicitKinds[] = {
    kernel::ImplicitKind::Stable, kernel::ImplicitKind::Quiet, kernel::ImplicitKind::Transaction,
    kernel::ImplicitKind::Delayed};

}  // namespace

std::string_view attr_kind_name(sema::AttrKind kind) {
    const auto n = static_cast<unsigned>(kind);
    return n < std::size(kAttrKindNames) ? kAttrKindNames[n] : "?";
}

std::expected<Rc<SignalRef>, std::string> implicit_signal(ExecCtx& ctx, sema::AttrKind kind,
                                                          const Lx& prefix, const Lx* parameter,
                                                          TypeId ty, Frame& frame) {
    int64_t param = 0;
    if (parameter) {
        EvalResult v = eval_expr(ctx, *parameter, frame);
        if (!v) return fail(std::move(v.error()));
        param = as_int(*v);
    }
    if (param < 0)
        return fail(fmt::format("`'{}` of a negative time", attr_kind_name(kind)));
    const auto n = static_cast<unsigned>(kind);
    if (n < kFirstImplicit || n >= kFirstImplicit + std::size(kImplicitKinds))
        return fail("not an implicit signal");
    const kernel::ImplicitKind implicit = kImplicitKinds[n - kFirstImplicit];

    auto prefix_ref = eval_signal_attr_prefix(ctx, prefix, frame);
    if (!prefix_ref) return std::unexpected(std::move(prefix_ref.error()));

    kernel::KernelState& k = ctx.kernel;
    auto bytes_per_element = [&k](SignalId s) -> uint32_t {
        VEXA_CHECK_INDEX(idx(s), k.signals.size(), "signal");
        return k.signals[idx(s)].repr.kind == kernel::ReprKind::Logic ? 1 : 8;
    };
    // A signal past the value arena's end is not made: the first prefix signal stands in, and
    // the attribute fails.
    std::optional<SignalId> too_large;
    auto creator = [&k, &too_large](kernel::ImplicitKind ik, int64_t p,
                                    std::vector<kernel::SignalPart> parts) {
        if (!too_large && !kernel::kernel_implicit_fits(k, ik, static_cast<uint64_t>(p), parts))
            too_large = parts.front().signal;
        if (too_large) return parts.front().signal;
        return kernel::kernel_implicit_signal(k, ik, static_cast<uint64_t>(p), std::move(parts));
    };
    auto r = build_signal_ref_parts(implicit, param, **prefix_ref, ty, bytes_per_element, creator);
    if (too_large)
        return fail(fmt::format(
            "`{}'{}` cannot be made: the values of the design's signals take more than the "
            "4096 MiB a run can hold",
            kernel::signal_name(k, *too_large), attr_kind_name(kind)));
    if (!r) return fail(fmt::format("`'{}` of a null signal", attr_kind_name(kind)));
    return std::move(*r);
}

EvalResult read_signal_direct(ExecCtx& ctx, const SignalRef& r) {
    if (r.parts) {
        Value acc = r.shape ? *r.shape : Value();
        for (const SignalPart& part : r.parts->parts) {
            EvalResult v = read_signal_direct(ctx, *part.ref);
            if (!v) return v;
            EvalResult placed = insert_value_part(std::move(acc), std::span<const Place>(&part.key, 1),
                                                  std::move(*v));
            if (!placed) return placed;
            acc = std::move(*placed);
        }
        return acc;
    }
    const kernel::KernelState& k = ctx.kernel;
    VEXA_CHECK_INDEX(idx(r.id), k.signals.size(), "signal");
    const kernel::KernelSignal& s = k.signals[idx(r.id)];
    return decode_signal_value(ctx.interp, r, s.repr, kernel::signal_value(k, s).bytes());
}

}  // namespace vexa::sim
