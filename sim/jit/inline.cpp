/*
 * Turns a call into a copy of the callee's body in two phases. During translation, both entry
 * points share one routine that tests limits and parameters before it emits anything, then
 * evaluates the arguments into the caller's block, has the body translated into new blocks and
 * records a split. A failure after the first emission is rolled back, so the caller can still make
 * an ordinary call. Afterwards the splits are applied to the finished function; until then the
 * caller's block does not jump to the body.
 */
#include "sim/jit/inline.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "jit/ir.h"
#include "jit/switches.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/subprograms.h"
#include "sim/jit/calls.h"
#include "sim/jit/compile.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

// Standard output is flushed first so that these lines keep their place among the program's own
// output.
void why_line(const std::string& line) {
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// Why a callee declared outside the code being translated is not inlined under the budget;
// none when it may be.
std::optional<std::string> not_inlinable(const Interp& interp, const lx::Call& c, const CallPlan& plan) {
    const sema::Db& db = *interp.db;
    const sema::Decl& d = db.decls[c.func];
    const auto* sub = d.get_if<sema::SubprogramData>();
    if (!sub) return "not a subprogram";
    if (sub->is_predefined() || !plan.code) return "no VHDL body";
    if (plan.native_word) return "a native version";
    if (may_ask_call_path(interp, c.func)) return "out parameters";
    if (interp.has_return_identifiers) return "a return identifier";
    switch (const sema::RegionKind k = db.regions[d.region].kind) {
        case sema::RegionKind::Package:
        case sema::RegionKind::PackageBody:
        case sema::RegionKind::Entity:
        case sema::RegionKind::Architecture:
            return fmt::format("declared in a {} region", region_kind_name(k));
        default:
            break;
    }
    for (const LArg& a : c.args)
        if (std::holds_alternative<lx::FixedArg>(a.kind)) return "a fixed argument";
    for (const DeclId p : sub->params) {
        const auto* o = db.decls[p].get_if<sema::ObjectData>();
        if (!o || o->cls != sema::ObjectClass::Constant || o->mode != sema::Mode::In)
            return "a parameter that is not an `in` constant";
    }
    return std::nullopt;
}

}  // namespace

const char* region_kind_name(sema::RegionKind k) {
    // Indexed by the enumerator's number, so the names must stand in the order of `RegionKind`; 13
    // or more gives "?".
    static constexpr const char* kNames[] = {"Root",        "Library", "Package",  "PackageBody", "Entity",
                                             "Architecture", "Subprogram", "Process", "Block",      "Loop",
                                             "Record",      "Protected", "Component"};
    const auto i = static_cast<size_t>(k);
    return i < std::size(kNames) ? kNames[i] : "?";
}

namespace {

// `inline_call`, and with `record` set the inlined body's returns write a record's image at
// `record->second` by layout `record->first` instead of giving a word.
std::optional<uint32_t> inline_body(CallHost& h, const lx::Call& c, const CallPlan& plan,
                                    const std::pair<std::shared_ptr<const FlatLayout>, uint32_t>* record) {
    ExecCtx& ctx = h.call_ctx();
    const sema::Db& db = *ctx.interp.db;
    const JitSettings& s = jit::jit_settings();
    InlineState& state = h.call_inlines();
    if (state.levels.size() >= kInlineMaxLevels) return std::nullopt;
    // The whole stack is searched, so indirect recursion ends too: with A inlined and B inlined
    // inside it, a call of A from B stays a call.
    for (const InlineLevel& l : state.levels)
        if (l.callee == c.func) return std::nullopt;  // not inside itself
    const sema::Decl& d = db.decls[c.func];
    const std::string name(db.text(d.name));
    // A skipped function is never compiled, not even into its callers.
    if (!s.skip.empty() && jit::jit_skip_listed(s, name)) return std::nullopt;
    // A callee is nested when declared in the region being translated or in one that an inlining
    // under way was called from. While a process's function A is inlined, its sibling B is found
    // through the caller region of A's level. Nested callees skip the budget and `not_inlinable`.
    bool nested = h.call_region() == d.region;
    for (const InlineLevel& l : state.levels) nested = nested || l.caller_region == d.region;
    if (!nested) {
        if (s.inline_budget == 0) return std::nullopt;
        if (std::optional<std::string> why = not_inlinable(ctx.interp, c, plan)) {
            if (s.why) why_line(fmt::format("[jit] {} not inlinable: {}\n", name, *why));
            return std::nullopt;
        }
    }
    if (!plan.code || (!plan.ret && !record) || plan.native_word || plan.params.size() < c.args.size())
        return std::nullopt;
    const uint64_t ops = plan.code->ops.size();
    if (!nested && ops > s.inline_budget) {
        if (s.why) why_line(fmt::format("[jit] {}: {} operations, too many to inline\n", name, ops));
        return std::nullopt;
    }
    // This limit binds nested callees as well; with a budget of 2000, a body of 1500 operations
    // passes the test above and stops here.
    if (ops > kInlineMaxOps) {
        if (s.why) why_line(fmt::format("[jit] {}: too large to inline\n", name));
        return std::nullopt;
    }
    const auto* sub = d.get_if<sema::SubprogramData>();
    if (!sub || sub->params.size() != plan.params.size()) return std::nullopt;
    // Nested callees did not pass through `not_inlinable`, so the parameters are tested here for
    // both: `in` constants that are range-checked words or byte arrays.
    for (size_t i = 0; i < plan.params.size(); ++i) {
        const auto* o = db.decls[sub->params[i]].get_if<sema::ObjectData>();
        if (!o || o->cls != sema::ObjectClass::Constant || o->mode != sema::Mode::In ||
            (!std::holds_alternative<check::Int>(plan.checks[i]) && !byte_formal(db, plan, i)))
            return std::nullopt;
    }
    JitFunc& f = h.call_func();
    // The state to return to, taken before the first emission. The block is held by number because
    // growing `f.blocks` may move its elements. `undo` cuts off what was appended since, splits
    // included; variables created meanwhile are not taken back.
    const uint32_t block = h.call_block();
    const size_t mark = f.blocks[block].insts.size();
    const size_t blocks = f.blocks.size();
    const size_t splits = state.splits.size();
    auto undo = [&] {
        f.blocks[block].insts.resize(mark);
        f.blocks.resize(blocks);
        state.splits.resize(splits);
        return std::nullopt;
    };
    // The callee's frame as a call from here makes it: its subtypes are folded in it.
    Frame& caller = h.call_frame();
    Frame callee = new_call_frame(plan.code, caller.decl_scope, ctx.interp, plan.func, plan.region, caller);
    InlineBody body{h, callee, {}, {}, 0, 0, 0, 0, {}};
    for (size_t i = 0; i < plan.params.size(); ++i) {
        const Lx* x = call_argument(c, i);
        // A byte array: its address in the parameter's variable, its bounds words beside.
        if (!std::holds_alternative<check::Int>(plan.checks[i])) {
            std::optional<ByteArgWords> w = x ? byte_argument_words(h, plan, i, *x) : std::nullopt;
            if (!w) return undo();
            scope_set_slot(*callee.scope, static_cast<uint32_t>(i), sample_byte_array(w->n));
            body.params.push_back(w->ptr);
            body.arrays.push_back({static_cast<uint32_t>(i), w->left, w->right, w->asc, w->len, w->n});
            continue;
        }
        // The frame slot gets the lower bound, while the argument's value travels in `*v`. For a
        // range of 1 to 8 and an argument of 5, the slot holds 1 and the emitted check tests 5
        // against 1 and 8.
        const auto& k = std::get<check::Int>(plan.checks[i]);
        scope_set_slot(*callee.scope, static_cast<uint32_t>(i), Value::of_int(k.lo));
        std::optional<uint32_t> v = x ? h.call_arg(*x) : default_argument(h, c, plan, i);
        if (!v) return undo();
        h.call_emit(inst::Check{*v, k.lo, k.hi, plan.params[i].second.value, true});
        body.params.push_back(*v);
    }
    if (record) {
        body.result_layout = record->first;
        body.result_at = record->second;
    }
    body.depth = h.call_depth();
    body.result = h.call_new_var();
    // The continuation block is made before the body so that returns have a target. Applying the
    // split later overwrites its instructions and terminator.
    f.blocks.emplace_back();
    body.cont = static_cast<uint32_t>(f.blocks.size() - 1);
    state.levels.push_back({c.func, h.call_region()});
    const bool ok = translate_inline_body(ctx, body);
    state.levels.pop_back();
    if (!ok) {
        if (s.why && !body.reason.empty()) why_line(fmt::format("[jit] {}: {}\n", name, body.reason));
        return undo();
    }
    // A fresh variable lets the marker be found by its destination, wherever it then stands in the
    // block. It follows the argument code and checks, which therefore stay ahead of the jump to
    // the body.
    const uint32_t marker = h.call_new_var();
    h.call_emit(inst::Const{marker, 0});
    state.splits.push_back({block, marker, body.entry, body.cont});
    if (s.trace) why_line(fmt::format("[jit] {} inlined ({} operations)\n", name, ops));
    return body.result;
}

}  // namespace

std::optional<uint32_t> inline_call(CallHost& h, const lx::Call& c, const CallPlan& plan, TypeId ty) {
    (void)ty;
    return inline_body(h, c, plan, nullptr);
}

bool inline_record_call(CallHost& h, const lx::Call& c, const CallPlan& plan,
                        const std::shared_ptr<const FlatLayout>& layout, uint32_t at) {
    if (!layout) return false;
    const std::pair<std::shared_ptr<const FlatLayout>, uint32_t> record{layout, at};
    // The result variable is dropped, since the value goes to the image at `at` and only success
    // matters here.
    return inline_body(h, c, plan, &record).has_value();
}

void apply_inline_splits(JitFunc& f, const InlineState& s) {
    struct Place {
        size_t at;
        const InlineSplit* split;
    };
    std::vector<Place> places;
    for (const InlineSplit& x : s.splits) {
        if (x.block >= f.blocks.size() || x.cont >= f.blocks.size()) continue;
        const auto& insts = f.blocks[x.block].insts;
        for (size_t i = 0; i < insts.size(); ++i) {
            const auto* k = std::get_if<inst::Const>(&insts[i]);
            if (k && k->dst == x.marker) {
                places.push_back({i, &x});
                break;
            }
        }
    }
    // Within a block from the last place, so that the earlier ones stay where they are.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.split->block != b.split->block ? a.split->block < b.split->block : a.at > b.at;
    });
    // Each cut moves the tail and the terminator to the continuation. With markers at 4 and 9 of
    // one block, the cut at 9 comes first and leaves a jump to the second body; the cut at 4 then
    // moves instructions 5 to 8 and that jump, so the first continuation leads into the second
    // body. In the other order, position 9 would lie past the shortened block's end.
    for (const Place& p : places) {
        JitBlock& from = f.blocks[p.split->block];
        JitBlock& to = f.blocks[p.split->cont];
        to.insts.assign(from.insts.begin() + static_cast<std::ptrdiff_t>(p.at + 1), from.insts.end());
        to.term = from.term;
        from.insts.resize(p.at);
        from.term = term::Jump{p.split->entry};
    }
}

}  // namespace vexa::sim
