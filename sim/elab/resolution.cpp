#include "sim/elab/resolution.h"

#include <fmt/format.h>

#include <utility>

#include "sim/elab/scratch.h"
#include "sim/interp/calls.h"
#include "sim/interp/interp.h"
#include "sim/interp/protected.h"
#include "sim/sim_error.h"
#include "sim/value_parts.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

EvalResult fail(std::string message) {
    return std::unexpected(std::move(message));
}

// What a resolution call counts toward compiling its function besides the body's operations:
// the call's own cost, and one per driving value. A body of one expression over the array
// (`maximum(s)`) runs few operations, yet the call costs the kernel more than a short loop.
constexpr uint64_t kResolutionCallWork = 16;

}  // namespace

std::expected<kernel::ValueBuf, std::string> SignalResolver::resolve(
    std::span<const kernel::ValueBuf> drivers) {
    return call_resolver(*this, drivers);
}

std::shared_ptr<SignalResolver> make_signal_resolver(Rc<Interp> interp, Rc<DeclScope> scope,
                                                     sema::DeclId function, uint32_t depth,
                                                     sema::TypeId ty, kernel::SignalRepr repr,
                                                     Value init, int64_t left, Dir dir) {
    auto r = std::make_shared<SignalResolver>();
    const sema::Db& db = *interp->db;
    const auto* sub = db.decls[function].get_if<sema::SubprogramData>();
    if (sub && !sub->params.empty()) {
        const auto* param = db.decls[sub->params[0]].get_if<sema::ObjectData>();
        if (param) {
            auto start = run_in_scratch(*interp, new_instance_scope({}, ""),
                                        [&](ExecCtx& ctx, const LowerCtx&, Frame&) {
                                            return array_index_start(ctx, param->type);
                                        });
            if (start) {
                r->param_left = start->first;
                r->param_dir = start->second;
            }
        }
    }
    r->interp = interp;
    r->scope = std::move(scope);
    r->function = function;
    r->depth = depth;
    ResolutionCallback& cb = r->callback;
    cb.shape = std::move(init);
    cb.repr = repr;
    cb.interp = std::move(interp);
    cb.left = left;
    cb.ty = ty;
    cb.dir = dir;
    cb.elementwise = depth > 0;
    // The resolver owns its callback, so the callback may refer back to it.
    cb.resolve = [res = r.get()](std::span<const Value> values) {
        return resolve_elements(*res, values, res->depth);
    };
    return r;
}

std::expected<kernel::ValueBuf, std::string> call_resolver(
    SignalResolver& r, std::span<const kernel::ValueBuf> drivers) {
    auto v = kernel_value_to_value(r.callback, drivers);
    // The report has said why; the kernel stops the run and the signal keeps its value.
    if (!v && stopped_by_report(v.error())) return std::unexpected(std::string());
    return v;
}

EvalResult resolve_elements(SignalResolver& r, std::span<const Value> values, uint32_t depth) {
    auto run = [&r](std::span<const Value> group) -> EvalResult {
        return run_resolution_function(group, r.param_left, r.param_dir, *r.interp, r.function,
                                       r.scope);
    };
    return resolve_elementwise(values, depth, run);
}

namespace {

// The array of the driving values: their bytes when every value is one, their words when every
// value is an integer (no vector of values).
Value driving_values_array(std::span<const Value> values, int64_t left, Dir dir) {
    bool bytes = true;
    for (const Value& v : values) {
        if (!v.is_int())
            return array_from_values(std::vector<Value>(values.begin(), values.end()), left, dir);
        if (v.int_value() < 0 || v.int_value() > 255) bytes = false;
    }
    if (!bytes) {
        int64_t* words;
        Value out = new_word_array(values.size(), left, dir, words);
        for (size_t i = 0; i < values.size(); ++i) words[i] = values[i].int_value();
        return out;
    }
    uint8_t* data;
    Value out = new_byte_array(values.size(), left, dir, data);
    for (size_t i = 0; i < values.size(); ++i) data[i] = static_cast<uint8_t>(values[i].int_value());
    return out;
}

}  // namespace

EvalResult run_resolution_function(std::span<const Value> values, int64_t param_left, Dir param_dir,
                                   Interp& interp, sema::DeclId function,
                                   const Rc<DeclScope>& scope) {
    const sema::Db& db = *interp.db;
    const auto* sub = db.decls[function].get_if<sema::SubprogramData>();
    if (!sub) return fail("not a subprogram");
    if (sub->body.kind == sema::SubprogramImplKind::None)
        return fail("the resolution function has no body");
    if (!sub->return_type) return fail("not a function");
    Value argument = driving_values_array(values, param_left, param_dir);
    // The call is made from the signal's own scope, not from a detached one: the function reads
    // the generics and objects of the instance that declared the signal.
    return run_in_resolution_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        LoanedArgs pooled;
        ArgValues& args = pooled.get();
        args.push_back(std::move(argument));
        interp.entry_work = kResolutionCallWork + values.size();
        EvalResult r = call_function(ctx, function, args, frame.decl_scope, frame, *sub->return_type);
        interp.entry_work = 0;
        return r;
    });
}

}  // namespace vexa::sim
