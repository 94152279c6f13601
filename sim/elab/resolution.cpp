#include "sim/elab/resolution.h"

#include <fmt/format.h>

#include <utility>

#include "sim/elab/scratch.h"
#include "sim/interp/calls.h"
#include "sim/interp/interp.h"
#include "sim/interp/protected.h"
#include "sim/signal_bytes.h"
#include "sim/value_parts.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

EvalResult fail(std::string message) {
    return std::unexpected(std::move(message));
}

// One driver's bytes as a value of the signal's shape.
Value decode_driver(const SignalResolver& r, std::span<const uint8_t> bytes) {
    uint64_t offset = 0;
    if (r.repr.kind == kernel::ReprKind::Logic) return decode_logic_value(r.init, bytes, offset);
    return decode_value_words(r.init, bytes, offset);
}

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
    r->interp = std::move(interp);
    r->scope = std::move(scope);
    r->function = function;
    r->depth = depth;
    r->ty = ty;
    r->repr = repr;
    r->init = std::move(init);
    r->left = left;
    r->dir = dir;
    return r;
}

std::expected<kernel::ValueBuf, std::string> call_resolver(
    SignalResolver& r, std::span<const kernel::ValueBuf> drivers) {
    std::vector<Value> values;
    values.reserve(drivers.size());
    for (const kernel::ValueBuf& d : drivers) values.push_back(decode_driver(r, d.bytes()));
    EvalResult v = resolve_elements(r, std::move(values), r.depth);
    if (!v) return std::unexpected(std::move(v.error()));
    if (r.depth > 0 && v->is_array()) v = with_array_bounds(*v, r.left, r.dir);
    return store_signal_bytes(r.repr, *v);
}

EvalResult resolve_elements(SignalResolver& r, std::vector<Value> values, uint32_t depth) {
    auto run = [&r](std::vector<Value> group) -> EvalResult {
        return run_resolution_function(std::move(group), r.param_left, r.param_dir, *r.interp,
                                       r.function, r.scope);
    };
    return resolve_elementwise(std::move(values), depth, run);
}

EvalResult run_resolution_function(std::vector<Value> values, int64_t param_left, Dir param_dir,
                                   Interp& interp, sema::DeclId function,
                                   const Rc<DeclScope>& scope) {
    const sema::Db& db = *interp.db;
    const auto* sub = db.decls[function].get_if<sema::SubprogramData>();
    if (!sub) return fail("not a subprogram");
    if (sub->body.kind == sema::SubprogramImplKind::None)
        return fail("the resolution function has no body");
    if (!sub->return_type) return fail("not a function");
    Value argument = array_from_values(std::move(values), param_left, param_dir);
    // The call is made from the signal's own scope, not from a detached one: the function reads
    // the generics and objects of the instance that declared the signal.
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        LoanedArgs pooled;
        ArgValues& args = pooled.get();
        args.push_back(std::move(argument));
        return call_function(ctx, function, args, frame.decl_scope, frame,
                             *sub->return_type);
    });
}

}  // namespace vexa::sim
