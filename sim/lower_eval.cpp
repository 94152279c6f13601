// Binary and concatenation evaluation.

#include "sim/lower_eval.h"

#include <array>

#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/signals.h"
#include "sim/interp/types.h"
#include "sim/lower.h"

namespace vexa::sim {

EvalResult apply_binary(ExecCtx& ctx, const Lx& node, Value a, Value b, Frame& frame) {
    const auto* bin = node.get_if<lx::Binary>();
    VEXA_CHECK(bin != nullptr, "internal error: entered unreachable code: a binary operation");
    const std::array<Value, 2> args = {std::move(a), std::move(b)};
    const std::array<TypeId, 2> types = {bin->types.first, bin->types.second};
    FrameHost host(ctx, frame);
    PredefContext pc = predef_context(ctx, host);
    return eval_predefined(pc, bin->op, bin->func, args, types, node.ty);
}

EvalResult physical_binary_overflow(ExecCtx& ctx, const Lx& node, Value a, Value b, Frame& frame) {
    const auto* bin = node.get_if<lx::Binary>();
    VEXA_CHECK(bin != nullptr, "internal error: entered unreachable code: a binary operation");
    FrameHost host(ctx, frame);
    PredefContext pc = predef_context(ctx, host);
    const Value args[] = {std::move(a), std::move(b)};
    const TypeId types[] = {bin->a->ty, bin->b->ty};
    return physical_overflow(pc, bin->op, args, types, node.ty);
}

namespace {

// Up to this many parts are held on the stack.
constexpr size_t kInlineParts = 8;

EvalResult join_parts(ExecCtx& ctx, std::span<const std::pair<Lx, bool>> parts,
                      std::span<Value> vals, TypeId ty, Frame& frame) {
    for (size_t i = 0; i < parts.size(); ++i) {
        EvalResult v = eval_expr(ctx, parts[i].first, frame);
        if (!v) return v;
        vals[i] = std::move(*v);
    }
    auto null_array = [&](size_t i) {
        return parts[i].second && vals[i].is_array() && vals[i].array().length() == 0;
    };
    size_t first = 0;
    while (first < parts.size() && null_array(first)) ++first;
    if (first == parts.size()) return vals.back();

    int64_t left = 0;
    Dir dir = Dir::To;
    if (const TypeRow& row = type_row(ctx, ty); row.is_array()) {
        auto r = type_range(ctx, row.index, frame);
        if (!r) return std::unexpected(std::move(r.error()));
        if (*r) {
            left = (*r)->left;
            dir = (*r)->dir;
        }
    }
    std::array<ConcatPart, kInlineParts> inline_parts;
    std::vector<ConcatPart> more;
    std::span<ConcatPart> cps = inline_parts;
    if (parts.size() > kInlineParts) {
        more.resize(parts.size());
        cps = more;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        cps[i] = parts[i].second && vals[i].is_array() ? ConcatPart::of_array(vals[i].array())
                                                       : ConcatPart::of_element(vals[i]);
    return concat_values(left, dir, cps.first(parts.size()));
}

}  // namespace

EvalResult eval_concat(ExecCtx& ctx, std::span<const std::pair<Lx, bool>> parts, TypeId ty,
                       Frame& frame) {
    VEXA_CHECK(!parts.empty(), "an operand");
    if (std::optional<EvalResult> v = concat_signal_parts(ctx, parts, ty, frame))
        return std::move(*v);
    if (parts.size() <= kInlineParts) {
        std::array<Value, kInlineParts> vals;
        return join_parts(ctx, parts, std::span<Value>(vals).first(parts.size()), ty, frame);
    }
    std::vector<Value> vals(parts.size());
    return join_parts(ctx, parts, vals, ty, frame);
}

}  // namespace vexa::sim
