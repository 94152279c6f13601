// Statement code generation: one body's analysed statements into `Code`.

#include <algorithm>

#include "kernel/kernel.h"
#include "sim/code.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::Db;
using sema::SeqStmt;

// The switch has no default, so a value outside the enum reaches the check; the return after it
// keeps the function well formed.
kernel::DelayKind to_kernel_delay(DelayKind k) {
    switch (k) {
        case DelayKind::Transport:
            return kernel::DelayKind::Transport;
        case DelayKind::Inertial:
            return kernel::DelayKind::Inertial;
        case DelayKind::Reject:
            return kernel::DelayKind::Reject;
    }
    VEXA_CHECK(false, "unknown delay kind");
    return kernel::DelayKind::Inertial;
}

namespace {

DelayKind delay_of(sema::DelayMechanism m) {
    switch (m) {
        case sema::DelayMechanism::Transport:
            return DelayKind::Transport;
        case sema::DelayMechanism::Inertial:
            return DelayKind::Inertial;
        case sema::DelayMechanism::RejectInertial:
            return DelayKind::Reject;
    }
    return DelayKind::Inertial;
}

// Numbers the declarations introduced inside statements: loop parameters and block declarations,
// depth first in order.
void assign_local_slots(std::span<const SeqStmt> stmts, SlotMap& slots) {
    for (const SeqStmt& s : stmts) {
        if (const auto* i = s.get_if<sema::IfStmt>()) {
            for (const sema::IfArm& arm : i->arms) assign_local_slots(arm.statements, slots);
            assign_local_slots(i->otherwise, slots);
        } else if (const auto* c = s.get_if<sema::CaseStmt>()) {
            for (const sema::CaseAlternative& alt : c->alternatives)
                assign_local_slots(alt.statements, slots);
        } else if (const auto* l = s.get_if<sema::LoopStmt>()) {
            if (l->scheme.kind == sema::LoopSchemeKind::For) slots.number(l->scheme.parameter);
            assign_local_slots(l->body, slots);
        } else if (const auto* b = s.get_if<sema::BlockStmt>()) {
            for (DeclId d : b->declarations) slots.number(d);
            assign_local_slots(b->statements, slots);
        }
    }
}

// Collects the jumps that leave an open loop. Where they must land is unknown until the body has
// been generated, so next and exit hold the indexes of the Jump operations, to be patched when
// gen_loop closes the loop.
struct LoopFrame {
    std::vector<uint64_t> next;
    std::vector<uint64_t> exit;
    uint32_t loop_id = 0;
};

struct CodeBuilder {
    std::vector<CodeOp> ops;
    std::vector<LoopFrame> loops;
    LowerCtx ctx;
    // The index at which each statement's code begins, in generation order. A statement that emits
    // nothing shares its index with whatever follows. The fast loop builder receives this list.
    std::vector<std::pair<const SeqStmt*, uint64_t>> stmt_start;
    // Gives each for loop in the body its own state number, nested or not; the final count goes
    // into Code.
    uint32_t loop_states = 0;
    uint32_t waits = 0;

    const Db& db() const { return ctx.db; }
    // The index the next emit will use, and so the target for a jump to whatever comes next. It
    // may equal the current size, because build_code puts an End after the last statement.
    uint64_t next() const { return ops.size(); }
    template <class T>
    uint64_t emit(T op) {
        // The returned index stays good as ops grows, but a reference into ops does not, since
        // push_back may move the elements. Keep indexes across further emits.
        ops.push_back(CodeOp{std::move(op)});
        return ops.size() - 1;
    }
    Lx lower(ExprId e) const { return lower_expr(ctx, e); }
    // Lowered, then integer sub-trees compiled.
    Lx rewrite(ExprId e) const {
        Lx out = lower_expr(ctx, e);
        compile_int_subtrees(ctx.db, out);
        return out;
    }
    // Rewritten against a target of type `to` (a universal value converted).
    Lx rewrite_to(ExprId e, TypeId to) const {
        // Conversion comes before compilation, so that the integer programs are built from the
        // converted tree.
        Lx out = convert_universal(ctx.db, lower_expr(ctx, e), to);
        compile_int_subtrees(ctx.db, out);
        return out;
    }
    // A variable target lowered, the integer sub-trees of an element's indexes compiled.
    Lx lower_target(ExprId e) const {
        Lx out = lower_expr(ctx, e);
        // Compiles the indexes and leaves the target itself as lowered, because it names a place
        // to write to rather than a value. Targets of other kinds are returned unchanged.
        if (auto* ix = out.get_if<lx::Index>())
            for (Lx& i : ix->indexes) compile_int_subtrees(ctx.db, i);
        return out;
    }
    std::optional<Lx> rewrite(const std::optional<ExprId>& e) const {
        if (!e) return std::nullopt;
        return rewrite(*e);
    }
    TypeId type_of(ExprId e) const { return ctx.db.exprs[e].ty; }

    // Fills in a target emitted as 0 earlier. The field set depends on the operation: to for the
    // jumps, end for Case, exit for ForInit. Any other operation at that index is an internal
    // error.
    void patch_jump(uint64_t at, uint64_t to) {
        CodeOp& op = ops[at];
        if (auto* j = op.get_if<op::Jump>())
            j->to = to;
        else if (auto* c = op.get_if<op::JumpIfNot>())
            c->to = to;
        else if (auto* k = op.get_if<op::Case>())
            k->end = to;
        else if (auto* f = op.get_if<op::ForInit>())
            f->exit = to;
        else
            VEXA_CHECK(false, "internal error: entered unreachable code: not a jump");
    }

    void declare_local(DeclId decl) {
        const Db& d = db();
        const sema::Decl& dc = d.decls[decl];
        op::Elab e{decl, {}, {}, {}, dc.span.start};
        const auto* o = dc.get_if<sema::ObjectData>();
        if (o && o->default_value && o->cls != ObjectClass::File)
            e.init = rewrite_to(*o->default_value, o->type);
        if (const ExprId* shape = d.object_subtype_sources.get(decl)) {
            e.shape = lower(*shape);
            e.shape_element = d.object_element_subtypes.contains(decl);
        }
        // plain is set for a constant or variable with no shape, a type that is not protected and
        // a known slot; it pairs that slot with the type. If any of these fails, it stays empty.
        if (o && (o->cls == ObjectClass::Constant || o->cls == ObjectClass::Variable) &&
            !e.shape && sema::base_kind(d, o->type) != sema::TypeKind::Protected)
            if (auto slot = ctx.locals->find(decl)) e.plain = std::pair(*slot, o->type);
        emit(std::move(e));
    }

    LoopFrame& frame_of(uint32_t loop_id) {
        // Searches from the innermost loop outwards, since next and exit may name an enclosing
        // loop.
        for (auto it = loops.rbegin(); it != loops.rend(); ++it)
            if (it->loop_id == loop_id) return *it;
        VEXA_CHECK(false, "next or exit names a loop that is not open");
        return loops.back();
    }

    void gen_statements(std::span<const SeqStmt> stmts);
    void gen_statement(const SeqStmt& s);
    void gen_loop(const SeqStmt& s, const sema::LoopStmt& l);
    void gen_jump_out(uint32_t loop_id, const std::optional<ExprId>& cond, bool is_next);
};

void CodeBuilder::gen_statements(std::span<const SeqStmt> stmts) {
    for (const SeqStmt& s : stmts) gen_statement(s);
}

void CodeBuilder::gen_statement(const SeqStmt& s) {
    // Recorded before anything is emitted, so the index is that of the statement's first
    // operation.
    stmt_start.emplace_back(&s, next());
    switch (s.kind()) {
        case sema::SeqStmtKind::Wait: {
            const auto& w = std::get<sema::WaitStmt>(s.data);
            op::Wait out{waits++, {}, rewrite(w.condition), rewrite(w.timeout), false};
            out.on.reserve(w.sensitivity.size());
            for (ExprId e : w.sensitivity) out.on.push_back(lower(e));
            // A bare wait has none of the three clauses. With any one of them present, the flag
            // stays false.
            out.forever = w.sensitivity.empty() && !w.condition && !w.timeout;
            emit(std::move(out));
            break;
        }
        case sema::SeqStmtKind::Assert: {
            const auto& a = std::get<sema::AssertStmt>(s.data);
            emit(op::Assert{rewrite(a.condition), rewrite(a.report), rewrite(a.severity)});
            break;
        }
        case sema::SeqStmtKind::Report: {
            const auto& r = std::get<sema::ReportStmt>(s.data);
            emit(op::Report{rewrite(r.report), rewrite(r.severity)});
            break;
        }
        case sema::SeqStmtKind::SignalAssign: {
            const auto& a = std::get<sema::SignalAssignStmt>(s.data);
            op::SigAssign out{lower(a.target), delay_of(a.mechanism), rewrite(a.reject), {}};
            TypeId to = type_of(a.target);
            out.waveform.reserve(a.waveform.size());
            for (const sema::WaveformElement& el : a.waveform) {
                std::optional<Lx> value;
                // The value is converted to the target's type; an element without a value stays
                // empty in the waveform.
                if (el.value) value = rewrite_to(*el.value, to);
                out.waveform.emplace_back(std::move(value), rewrite(el.after));
            }
            emit(std::move(out));
            break;
        }
        case sema::SeqStmtKind::VariableAssign: {
            const auto& a = std::get<sema::VariableAssignStmt>(s.data);
            emit(op::VarAssign{lower_target(a.target), rewrite_to(a.value, type_of(a.target))});
            break;
        }
        case sema::SeqStmtKind::Force: {
            const auto& f = std::get<sema::ForceStmt>(s.data);
            std::optional<Lx> value;
            if (f.value) value = rewrite_to(*f.value, type_of(f.target));
            emit(op::Force{lower(f.target), std::move(value)});
            break;
        }
        case sema::SeqStmtKind::If: {
            const auto& i = std::get<sema::IfStmt>(s.data);
            std::vector<uint64_t> to_end;
            to_end.reserve(i.arms.size());
            for (const sema::IfArm& arm : i.arms) {
                // For one arm with two operations and an else part with two: JumpIfNot at 10, the
                // arm at 11 and 12, Jump at 13, else at 14 and 15. The JumpIfNot is patched to 14
                // and the Jump to 16.
                uint64_t c = emit(op::JumpIfNot{rewrite(arm.condition), 0});
                gen_statements(arm.statements);
                to_end.push_back(emit(op::Jump{0}));
                patch_jump(c, next());
            }
            gen_statements(i.otherwise);
            for (uint64_t j : to_end) patch_jump(j, next());
            break;
        }
        case sema::SeqStmtKind::Case: {
            const auto& c = std::get<sema::CaseStmt>(s.data);
            // Stays empty for an ordinary case. For a matching one it is true if the selector, or
            // the element of an array selector, has the base type of std_ulogic, and false
            // otherwise.
            std::optional<bool> matching;
            if (c.matching) {
                const Db& d = db();
                TypeId base = sema::base_type(d, type_of(c.selector));
                if (const auto* arr = d.types[base].get_if<sema::ArrayDef>())
                    base = sema::base_type(d, arr->element);
                const auto& sul = d.standard_types.std_ulogic;
                matching = sul && base == sema::base_type(d, *sul);
            }
            // Emitted before the alternatives, since their start indexes are known once their code
            // is generated. The empty list and the 0 are filled in below.
            uint64_t k = emit(op::Case{rewrite(c.selector), {}, 0, matching});
            std::vector<std::pair<std::vector<LChoice>, uint64_t>> alts;
            std::vector<uint64_t> to_end;
            alts.reserve(c.alternatives.size());
            to_end.reserve(c.alternatives.size());
            for (const sema::CaseAlternative& alt : c.alternatives) {
                alts.emplace_back(lower_choices(ctx, alt.choices), next());
                gen_statements(alt.statements);
                to_end.push_back(emit(op::Jump{0}));
            }
            uint64_t end = next();
            for (uint64_t j : to_end) patch_jump(j, end);
            // Looked up again by index, because the emits above may have moved the operations.
            auto& cop = ops[k].get<op::Case>();
            cop.alts = std::move(alts);
            cop.end = end;
            break;
        }
        case sema::SeqStmtKind::Loop:
            gen_loop(s, std::get<sema::LoopStmt>(s.data));
            break;
        case sema::SeqStmtKind::Next: {
            const auto& n = std::get<sema::NextStmt>(s.data);
            gen_jump_out(n.loop_id, n.condition, true);
            break;
        }
        case sema::SeqStmtKind::Exit: {
            const auto& x = std::get<sema::ExitStmt>(s.data);
            gen_jump_out(x.loop_id, x.condition, false);
            break;
        }
        case sema::SeqStmtKind::Return: {
            const auto& r = std::get<sema::ReturnStmt>(s.data);
            emit(op::Return{rewrite(r.value)});
            break;
        }
        case sema::SeqStmtKind::Null:
            break;
        case sema::SeqStmtKind::ProcedureCall: {
            const auto& p = std::get<sema::ProcedureCallStmt>(s.data);
            // Omitted actuals in the one form lowering takes.
            platform::SmallVec<ExprId, 8> actuals;
            // An omitted actual becomes none() instead of being dropped, so the later ones keep
            // their positions.
            for (const std::optional<ExprId>& a : p.arguments)
                actuals.push_back(a ? *a : ExprId::none());
            op::Call out{p.procedure,
                         lower_call(ctx, p.procedure,
                                    std::span<const ExprId>(actuals.data(), actuals.size()), true),
                         {}, s.span.start, Rc<PlanCell>::make()};
            if (p.object) out.object = lower(*p.object);
            emit(std::move(out));
            break;
        }
        case sema::SeqStmtKind::Block: {
            const auto& b = std::get<sema::BlockStmt>(s.data);
            // The Elab operations sit in the block's own code, so its declarations are elaborated
            // each time control reaches the block.
            for (DeclId d : b.declarations) declare_local(d);
            gen_statements(b.statements);
            break;
        }
        case sema::SeqStmtKind::Psl: {
            const auto& p = std::get<sema::PslStmt>(s.data);
            if (p.directive)
                if (auto lowered = lower_psl_directive(*p.directive, s.span.start, ctx))
                    emit(op::Psl{std::move(lowered)});
            break;
        }
    }
}

void CodeBuilder::gen_loop(const SeqStmt&, const sema::LoopStmt& l) {
    // Must be open before the body is generated, or a next or exit inside it would not find its
    // loop.
    loops.push_back(LoopFrame{{}, {}, l.loop_id});
    uint64_t cont = 0;
    uint64_t end = 0;
    switch (l.scheme.kind) {
        case sema::LoopSchemeKind::Plain: {
            uint64_t top = next();
            gen_statements(l.body);
            // A next lands on this Jump, which goes back to top; an exit lands just after it.
            cont = emit(op::Jump{top});
            end = cont + 1;
            break;
        }
        case sema::LoopSchemeKind::While: {
            uint64_t top = emit(op::JumpIfNot{rewrite(l.scheme.condition), 0});
            gen_statements(l.body);
            emit(op::Jump{top});
            end = next();
            patch_jump(top, end);
            // A next goes back to the test, so the condition is evaluated again before another
            // pass.
            cont = top;
            break;
        }
        case sema::LoopSchemeKind::For: {
            uint32_t state = loop_states++;
            // With FastFor at 5, ForInit is at 6, a three-operation body at 7 to 9 and ForNext at
            // 10, making end 11. ForNext then holds body 7 and fast 5, ForInit exits to 11, and a
            // next lands on 10.
            uint64_t f = emit(op::FastFor{});
            std::optional<uint32_t> slot = ctx.locals->find(l.scheme.parameter);
            VEXA_CHECK(slot.has_value(), "a for-loop parameter has a slot");
            uint64_t i = emit(op::ForInit{*slot, state, lower_range(ctx, l.scheme.range), 0});
            gen_statements(l.body);
            uint64_t n = emit(op::ForNext{*slot, state, i + 1, f});
            end = n + 1;
            patch_jump(i, end);
            cont = n;
            // Runs after the body has been generated, because it needs the start index of each
            // statement in it.
            FastLoopBuilder fb{{}, {}, {}, db(), stmt_start, ctx, *ctx.locals, l.loop_id};
            std::optional<std::vector<FastStmt>> body = build_fast_body(fb, l.body);
            // Without a usable fast body, or when its first statement is Slow, FastFor keeps its
            // empty loop and the ordinary operations are all there is.
            if (body && !body->empty() && !std::holds_alternative<fast::Slow>(body->front().kind)) {
                ops[f].get<op::FastFor>().loop =
                    FastLoop{*slot, state, lower_range(ctx, l.scheme.range), std::move(*body),
                             std::move(fb.targets), std::move(fb.elements), std::move(fb.arrays),
                             end};
            }
            break;
        }
    }
    // Inner loops have already closed their frames, so the last one belongs to this loop.
    LoopFrame frame = std::move(loops.back());
    loops.pop_back();
    for (uint64_t j : frame.next) patch_jump(j, cont);
    for (uint64_t j : frame.exit) patch_jump(j, end);
}

void CodeBuilder::gen_jump_out(uint32_t loop_id, const std::optional<ExprId>& cond, bool is_next) {
    std::optional<uint64_t> c;
    // A conditional exit becomes JumpIfNot at 20 and Jump at 21; the first is patched to 22, so a
    // false condition skips the jump.
    if (cond) c = emit(op::JumpIfNot{rewrite(*cond), 0});
    uint64_t j = emit(op::Jump{0});
    LoopFrame& f = frame_of(loop_id);
    (is_next ? f.next : f.exit).push_back(j);
    if (c) patch_jump(*c, next());
}

}  // namespace

Rc<Code> build_code(const Db& db, std::span<const DeclId> params, std::span<const DeclId> decls,
                    std::span<const SeqStmt> stmts, const DeclScope* scope,
                    InstanceRows* rows) {
    Rc<SlotMap> slots = Rc<SlotMap>::make();
    // Parameters are numbered first, then declared objects, then names inside statements.
    for (DeclId p : params) slots->number(p);
    platform::SmallVec<DeclId, 8> locals;
    for (DeclId d : decls) {
        // Other kinds of declaration get neither a slot nor an Elab.
        sema::DeclKind k = db.decls[d].kind();
        if (k == sema::DeclKind::Object || k == sema::DeclKind::ObjectAlias) {
            slots->number(d);
            locals.push_back(d);
        }
    }
    // Must finish before generation starts, since gen_loop looks up the parameter's slot and
    // treats a missing one as an error.
    assign_local_slots(stmts, *slots);

    CodeBuilder b{{}, {}, LowerCtx{db, slots.get(), scope, rows}, {}, 0, 0};
    for (DeclId d : locals) b.declare_local(d);
    b.gen_statements(stmts);
    // Gives jumps past the last statement a real operation to land on.
    b.emit(op::End{});

    Rc<Code> code = Rc<Code>::make();
    code->ops = std::move(b.ops);
    code->loop_states = b.loop_states;
    // Taken from the first declaration; with no declarations the field keeps its default.
    if (!decls.empty()) code->file = sema::decl_file(db, decls.front());
    code->slots = std::move(slots);
    return code;
}

}  // namespace vexa::sim
