#include "sim/jit/bound_call.h"

#include <array>
#include <exception>
#include <string>

#include "jit/ir.h"
#include "jit/rt_context.h"
#include "jit/switches.h"
#include "sim/interp/calls.h"
#include "sim/interp/interp.h"
#include "sim/interp/procedures.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/jit/callx.h"
#include "sim/jit/compile.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"
#include "sim/jit/units.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

// The root declaration of a shared place.
std::optional<DeclId> place_root(const Lx& e) {
    const Lx* n = &e;
    for (int depth = 0; depth < 64; ++depth) {
        if (const auto* g = n->get_if<lx::Global>()) return g->decl;
        if (const auto* f = n->get_if<lx::Field>()) n = &*f->prefix;
        else if (const auto* x = n->get_if<lx::Index>()) n = &*x->prefix;
        else return std::nullopt;
    }
    return std::nullopt;
}

struct Out {
    uint32_t word = 0;  // of the call's words
    uint32_t slot = 0;  // the host's variable
    uint32_t var = 0;
    std::pair<int64_t, int64_t> range;
    TypeId type;
};

}  // namespace

std::optional<BoundCallBlocks> translate_bound_call(ProcCallHost& h, uint32_t b, const op::Call& call) {
    ExecCtx& ctx = h.proc_ctx();
    const JitSettings& s = jit_settings();
    if (!s.enabled || s.dbody == 0 || !ctx.interp.db || ctx.interp.has_return_identifiers || ctx.interp.vhdl2019 ||
        ctx.interp.trace_ops || call.object)
        return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[call.proc].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || sub->return_type || sub->purity != sema::Purity::Procedure ||
        sub->body.kind != sema::SubprogramImplKind::Body || !sub->body.body)
        return std::nullopt;
    const size_t n = sub->params.size();
    if (n != call.args.size() || n > 31) return std::nullopt;
    // A procedure declared in a process or a subprogram may read its caller's variables, which
    // the caller's code keeps in words; a method needs its object.
    const sema::RegionId declared_in = db.decls[call.proc].region;
    if (declared_in.valid()) {
        const sema::RegionKind rk = db.regions[declared_in].kind;
        if (rk == sema::RegionKind::Process || rk == sema::RegionKind::Subprogram || rk == sema::RegionKind::Protected)
            return std::nullopt;
    }
    if (may_wait(ctx, call.proc)) return std::nullopt;
    Frame& frame = h.proc_frame();
    const std::vector<BoundPlace>* outer = h.proc_bound_places();
    auto site = std::make_shared<BoundCallSite>();
    site->params.resize(n);
    std::vector<JitOperand> words;
    std::vector<Out> outs;
    std::vector<DeclId> roots;
    for (size_t i = 0; i < n; ++i) {
        BoundCallSite::Param& p = site->params[i];
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o || (o->cls != sema::ObjectClass::Variable && o->cls != sema::ObjectClass::Constant) ||
            o->mode == sema::Mode::Buffer || o->mode == sema::Mode::Linkage)
            return std::nullopt;
        p.mode = o->mode == sema::Mode::In ? 0 : o->mode == sema::Mode::Out ? 1 : 2;
        const Lx* x = nullptr;
        std::shared_ptr<const Lx> named;
        if (const auto* v = std::get_if<lx::ValueArg>(&call.args[i].kind)) {
            x = &v->value;
        } else if (const auto* a = std::get_if<lx::ActualArg>(&call.args[i].kind); a && a->actual) {
            x = a->actual.get();
            named = a->actual;
        }
        if (!x) return std::nullopt;
        const sema::TypeKind k = sema::base_kind(db, o->type);
        if (k == sema::TypeKind::Array || k == sema::TypeKind::Record) {
            // Only out and inout composites bind; an `in` one is passed as the interpreter passes it.
            if (p.mode == 0 || !named) return std::nullopt;
            std::optional<Lx> place = substitute_bound_place(db, *x, outer);
            std::optional<DeclId> root = place ? place_root(*place) : std::nullopt;
            if (!root) return std::nullopt;
            // One variable given twice would be seen changing through the other.
            if (std::find(roots.begin(), roots.end(), *root) != roots.end()) return std::nullopt;
            roots.push_back(*root);
            p.kind = 1;
            p.place = std::make_shared<const Lx>(*place);
            site->places.push_back({static_cast<uint32_t>(i), std::move(*place)});
            continue;
        }
        if (!word_valued(db, o->type) || words.size() == kBoundCallWords) return std::nullopt;
        p.word = static_cast<uint8_t>(words.size());
        if (p.mode == 0) {
            std::optional<uint32_t> v = h.proc_expr(b, *x);
            if (!v) return std::nullopt;
            words.push_back(JitOperand::var(*v));
            continue;
        }
        // Out and inout actuals are scalar variables of the host, each named once.
        const auto* l = x->get_if<lx::Local>();
        std::optional<std::pair<int64_t, int64_t>> ar = l ? h.proc_range(x->ty) : std::nullopt;
        if (!ar) return std::nullopt;
        for (const Out& other : outs)
            if (other.slot == l->slot) return std::nullopt;
        if (p.mode == 1) {
            auto info = cached_scalar_range(ctx, o->type, frame);
            if (!info || info->fast_kind != 3 || info->dir > 1) return std::nullopt;
            p.first = info->left;
            words.push_back(JitOperand::imm(info->left));
        } else {
            std::optional<uint32_t> v = h.proc_expr(b, *x);
            if (!v) return std::nullopt;
            words.push_back(JitOperand::var(*v));
        }
        outs.push_back({p.word, l->slot, 0, *ar, x->ty});
    }
    if (site->places.empty()) return std::nullopt;
    for (Out& out : outs) {
        std::optional<uint32_t> t = h.proc_target(out.slot);
        if (!t) return std::nullopt;
        out.var = *t;
    }
    std::expected<Rc<Code>, std::string> code = subprogram_code(ctx.interp, call.proc);
    if (!code) return std::nullopt;
    site->proc = call.proc;
    site->region = sub->body.body->region;
    site->scope = frame.decl_scope;
    site->code = std::move(*code);
    site->caller_name = frame.code && frame.code->subprogram ? std::string(db.text(db.decls[*frame.code->subprogram].name))
                                                              : ctx.process.name();
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    const auto index = static_cast<int64_t>(units.bound_sites.size());
    units.bound_sites.push_back(std::move(site));
    std::array<JitOperand, 6> args{JitOperand::imm(index), JitOperand::imm(0), JitOperand::imm(0),
                                   JitOperand::imm(0),     JitOperand::imm(0), JitOperand::imm(0)};
    for (size_t k = 0; k < words.size(); ++k) args[1 + k] = words[k];
    const uint32_t r = h.proc_new_var();
    h.proc_emit(b, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::BoundCall)}, r, args});
    const uint32_t general = h.proc_new_block(), fast = h.proc_new_block();
    h.proc_end(b, term::Branch{r, general, fast});
    // The out words, each checked against its actual's subtype before any is stored.
    std::vector<uint32_t> taken;
    for (size_t k = 0; k < outs.size(); ++k) {
        const uint32_t w = h.proc_new_var();
        h.proc_emit(fast, inst::Rt{RtOp{static_cast<uint8_t>(OpKind::TakeOut)}, w,
                                   {JitOperand::imm(0), JitOperand::imm(static_cast<int64_t>(k))}});
        h.proc_emit(fast, inst::Check{w, outs[k].range.first, outs[k].range.second, outs[k].type.value, true});
        taken.push_back(w);
    }
    for (size_t k = 0; k < outs.size(); ++k) h.proc_store(fast, outs[k].var, outs[k].slot, taken[k]);
    return BoundCallBlocks{fast, general};
}

void add_bound_call_symbols(jit::RuntimeSymbols& s) {
    s.table.push_back(
        {static_cast<uint8_t>(OpKind::BoundCall), "vexa_rt_bound_call", reinterpret_cast<uint64_t>(&vexa_rt_bound_call)});
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;

namespace {

// The caller fails at its call with `error`.
uint64_t fail_bound_call(RtContext* ctx, RtState& st, uint32_t position, std::string error) {
    st.failed = true;
    st.error = std::move(error);
    if (const uint32_t at = position & ~kLoopLeaveBit; at > 0 && st.frame) st.frame->pc = at;
    ctx->bail_out = 1;
    return 0;
}

}  // namespace

extern "C" uint64_t vexa_rt_bound_call(RtContext* ctx, uint64_t index, uint64_t w1, uint64_t w2, uint64_t w3,
                                       uint64_t w4, uint64_t w5) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        if (!st || !st->exec || !st->frame || !st->exec->interp.jit_units || !st->exec->interp.db) return 1;
        ExecCtx& ex = *st->exec;
        JitUnits& units = *ex.interp.jit_units;
        if (index >= units.bound_sites.size()) return 1;
        BoundCallSite& site = *units.bound_sites[index];
        if (site.looked && (!site.version || !site.version->made)) return 1;
        Frame& caller = *st->frame;
        if (caller.procedure_depth >= kMaxProcedureDepth) return 1;
        const vexa::sema::Db& db = *ex.interp.db;
        const auto& formals = db.decls[site.proc].as<vexa::sema::SubprogramData>().params;
        const std::array<uint64_t, kBoundCallWords> w{w1, w2, w3, w4, w5};
        // The arguments as the interpreter binds them: the places by reference.
        std::vector<Value> values;
        values.reserve(site.params.size());
        for (size_t i = 0; i < site.params.size(); ++i) {
            const BoundCallSite::Param& p = site.params[i];
            if (p.kind == 0) {
                values.push_back(Value::of_int(static_cast<int64_t>(w[p.word])));
                continue;
            }
            if (!actual_fits_formal(ex, formals[i], *p.place, caller)) return 1;
            EvalResult v = freeze_name_expr(ex, p.place, caller);
            if (!v || !v->is_by_ref()) return 1;
            values.push_back(std::move(*v));
        }
        Frame callee = new_call_frame(site.code, site.scope, ex.interp, site.proc, site.region, caller);
        callee.procedure_depth = caller.procedure_depth + 1;
        // The callee reaches the shared places by name too.
        callee.interpret_only = true;
        if (!bind_parameters(ex, site.proc, values, callee)) return 1;
        if (!site.looked) {
            site.looked = true;
            site.version = bound_version(ex, callee, site.places, site.caller_name);
            if (!site.version || !site.version->made) return 1;
        }
        callee.jit_unit = &site.version->state;
        const uint32_t position = ctx->position, file = ctx->file;
        std::expected<Frame, std::string> done = run_procedure_frame(ex, std::move(callee));
        ctx->position = position;
        ctx->file = file;
        st->effect = true;
        if (st->fault) {
            ctx->bail_out = 1;
            return 0;
        }
        if (!done) return fail_bound_call(ctx, *st, position, std::move(done.error()));
        uint32_t k = 0;
        for (size_t i = 0; i < site.params.size() && k < st->out_words.size(); ++i) {
            const BoundCallSite::Param& p = site.params[i];
            if (p.kind != 0 || p.mode == 0) continue;
            const std::optional<Value>& v = done->scope->slots[i];
            if (!v || !v->is_int()) return fail_bound_call(ctx, *st, position, std::string(kStoppedAfterEffect));
            st->out_words[k++] = static_cast<uint64_t>(v->int_value());
        }
        st->out_count = k;
        if (auto back = finish_procedure_frame(ex, *done, caller); !back)
            return fail_bound_call(ctx, *st, position, std::move(back.error()));
        return 0;
    } catch (...) {
        if (st) st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 0;
    }
}
