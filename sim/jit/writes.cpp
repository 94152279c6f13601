#include "sim/jit/writes.h"

#include <algorithm>

#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/subprograms.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

// The object at the root of a target name: its Local slot, its Global declaration, or neither
// (a dereference, a signal, anything else).
struct Root {
    const lx::Local* local = nullptr;
    const lx::Global* global = nullptr;
    const Lx* other = nullptr;
};

Root target_root(const Lx& target) {
    const Lx* e = &target;
    for (int depth = 0; depth < 256; ++depth) {
        if (const auto* i = e->get_if<lx::Index>()) e = i->prefix.get();
        else if (const auto* s = e->get_if<lx::Slice>()) e = s->prefix.get();
        else if (const auto* f = e->get_if<lx::Field>()) e = f->prefix.get();
        else if (const auto* a = e->get_if<lx::Alias>()) e = a->target.get();
        else break;
    }
    if (const auto* l = e->get_if<lx::Local>()) return {l, nullptr, nullptr};
    if (const auto* g = e->get_if<lx::Global>()) return {nullptr, g, nullptr};
    return {nullptr, nullptr, e};
}

// Every subexpression of an expression, depth first, with an explicit work list.
template <class F>
void walk_expr(const Lx& root, F&& visit) {
    // Inline room: the runtime walks an operation at each `Eval`.
    platform::SmallVec<const Lx*, 32> work{&root};
    auto range = [&](const LRange& r) {
        if (const auto* x = std::get_if<lx::Explicit>(&r.kind)) {
            work.push_back(&x->left);
            work.push_back(&x->right);
        } else if (const auto* a = std::get_if<lx::OfArray>(&r.kind)) {
            work.push_back(&a->prefix);
        } else if (const auto* v = std::get_if<lx::RecordRange>(&r.kind)) {
            work.push_back(&v->value);
        }
    };
    while (!work.empty()) {
        const Lx& e = *work.back();
        work.pop_back();
        visit(e);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, lx::Binary> || std::is_same_v<T, lx::ShortCircuit>) {
                    work.push_back(x.a.get());
                    work.push_back(x.b.get());
                } else if constexpr (std::is_same_v<T, lx::Concat>) {
                    for (const auto& p : x.parts) work.push_back(&p.first);
                } else if constexpr (std::is_same_v<T, lx::Call>) {
                    if (x.object) work.push_back(x.object.get());
                    for (const LArg& a : x.args) {
                        if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) work.push_back(&v->value);
                        else if (const auto* r = std::get_if<lx::ActualArg>(&a.kind); r && r->actual)
                            work.push_back(r->actual.get());
                    }
                } else if constexpr (std::is_same_v<T, lx::Index>) {
                    work.push_back(x.prefix.get());
                    for (const Lx& i : x.indexes) work.push_back(&i);
                } else if constexpr (std::is_same_v<T, lx::Slice>) {
                    work.push_back(x.prefix.get());
                    range(*x.range);
                } else if constexpr (std::is_same_v<T, lx::Field>) {
                    work.push_back(x.prefix.get());
                } else if constexpr (std::is_same_v<T, lx::Deref>) {
                    work.push_back(x.operand.get());
                } else if constexpr (std::is_same_v<T, lx::Aggregate>) {
                    for (const LElement& el : x.elements) {
                        work.push_back(&el.value);
                        for (const LChoice& c : el.choices) {
                            if (const Lx* v = std::get_if<Lx>(&c.kind)) work.push_back(v);
                            else if (const LRange* r = std::get_if<LRange>(&c.kind)) range(*r);
                        }
                    }
                } else if constexpr (std::is_same_v<T, lx::Qualified> || std::is_same_v<T, lx::Convert>) {
                    work.push_back(x.operand.get());
                } else if constexpr (std::is_same_v<T, lx::Attr>) {
                    if (x.arg) work.push_back(x.arg.get());
                    if (const auto* p = std::get_if<platform::Box<Lx>>(&x.prefix)) work.push_back(p->get());
                } else if constexpr (std::is_same_v<T, lx::Allocator>) {
                    if (x.init) work.push_back(x.init.get());
                } else if constexpr (std::is_same_v<T, lx::Conditional>) {
                    for (const auto& [c, v] : x.arms) {
                        work.push_back(&c);
                        work.push_back(&v);
                    }
                    work.push_back(x.otherwise.get());
                } else if constexpr (std::is_same_v<T, lx::External>) {
                    for (const Lx& i : x.indexes) work.push_back(&i);
                } else if constexpr (std::is_same_v<T, lx::ProgNode>) {
                    if (x.replaced) work.push_back(x.replaced.get());
                } else if constexpr (std::is_same_v<T, lx::ParamConversion>) {
                    work.push_back(x.value.get());
                    work.push_back(x.target.get());
                    work.push_back(x.back.get());
                } else if constexpr (std::is_same_v<T, lx::Alias>) {
                    work.push_back(x.target.get());
                }
            },
            e.kind);
    }
}

// Every expression an operation holds, with the targets it assigns and the actuals it passes.
template <class E, class T>
bool op_parts(const CodeOp& op, E&& expr, T&& target) {
    switch (op.tag()) {
        case CodeOpTag::Elab: {
            const auto& e = *op.get_if<op::Elab>();
            if (e.init) expr(*e.init);
            if (e.shape) expr(*e.shape);
            return true;
        }
        case CodeOpTag::VarAssign: {
            const auto& a = *op.get_if<op::VarAssign>();
            target(a.target);
            expr(a.target);
            expr(a.value);
            return true;
        }
        case CodeOpTag::SigAssign: {
            const auto& a = *op.get_if<op::SigAssign>();
            expr(a.target);
            if (a.reject) expr(*a.reject);
            for (const auto& [v, after] : a.waveform) {
                if (v) expr(*v);
                if (after) expr(*after);
            }
            return true;
        }
        case CodeOpTag::Force: {
            const auto& f = *op.get_if<op::Force>();
            expr(f.target);
            if (f.value) expr(*f.value);
            return true;
        }
        case CodeOpTag::JumpIfNot:
            expr(op.get_if<op::JumpIfNot>()->cond);
            return true;
        case CodeOpTag::Wait: {
            const auto& w = *op.get_if<op::Wait>();
            for (const Lx& s : w.on) expr(s);
            if (w.until) expr(*w.until);
            if (w.timeout) expr(*w.timeout);
            return true;
        }
        case CodeOpTag::Assert: {
            const auto& a = *op.get_if<op::Assert>();
            expr(a.cond);
            if (a.report) expr(*a.report);
            if (a.severity) expr(*a.severity);
            return true;
        }
        case CodeOpTag::Report: {
            const auto& r = *op.get_if<op::Report>();
            expr(r.report);
            if (r.severity) expr(*r.severity);
            return true;
        }
        case CodeOpTag::Case: {
            const auto& c = *op.get_if<op::Case>();
            expr(c.expr);
            return true;
        }
        case CodeOpTag::ForInit: {
            const auto& f = *op.get_if<op::ForInit>();
            if (const auto* x = std::get_if<lx::Explicit>(&f.range.kind)) {
                expr(x->left);
                expr(x->right);
            } else if (const auto* a = std::get_if<lx::OfArray>(&f.range.kind)) {
                expr(a->prefix);
            } else if (const auto* v = std::get_if<lx::RecordRange>(&f.range.kind)) {
                expr(v->value);
            }
            return true;
        }
        case CodeOpTag::Call: {
            const auto& c = *op.get_if<op::Call>();
            if (c.object) expr(*c.object);
            for (const LArg& a : c.args) {
                if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) {
                    expr(v->value);
                } else if (const auto* r = std::get_if<lx::ActualArg>(&a.kind); r && r->actual) {
                    // An actual passed as an object may be assigned through its formal.
                    target(*r->actual);
                    expr(*r->actual);
                }
            }
            return true;
        }
        case CodeOpTag::Return: {
            const auto& r = *op.get_if<op::Return>();
            if (r.value) expr(*r.value);
            return true;
        }
        case CodeOpTag::Jump:
        case CodeOpTag::ForNext:
        case CodeOpTag::End:
            return true;
        default:
            // Fast loops and PSL directives: not told here.
            return false;
    }
}

}  // namespace

SlotWrites operation_writes(const sema::Db& db, const Code& code, uint64_t k, std::optional<RegionId> own) {
    SlotWrites w;
    if (k >= code.ops.size()) return {true, {}};
    const CodeOp& op = code.ops[k];
    if (const auto* f = op.get_if<op::ForInit>()) w.slots.push_back(f->slot);
    if (const auto* f = op.get_if<op::ForNext>()) w.slots.push_back(f->slot);
    if (const auto* f = op.get_if<op::FastFor>()) {
        // A fast loop writes its parameter, its targets and the arrays it stores into.
        if (!f->loop) return {true, {}};
        w.slots.push_back(f->loop->slot);
        for (const auto& [slot, ty] : f->loop->targets) w.slots.push_back(slot);
        w.slots.insert(w.slots.end(), f->loop->arrays.begin(), f->loop->arrays.end());
        std::sort(w.slots.begin(), w.slots.end());
        w.slots.erase(std::unique(w.slots.begin(), w.slots.end()), w.slots.end());
        return w;
    }
    if (const auto* e = op.get_if<op::Elab>()) {
        if (!e->plain) return {true, {}};
        w.slots.push_back(e->plain->first);
    }
    // A subprogram of the unit's own region reaches its locals.
    auto own_callee = [&](DeclId d) { return own && d.valid() && db.decls[d].region == *own; };
    auto expr = [&](const Lx& root) {
        walk_expr(root, [&](const Lx& e) {
            if (const auto* c = e.get_if<lx::Call>(); c && own_callee(c->func)) w.all = true;
        });
    };
    auto target = [&](const Lx& t) {
        const Root r = target_root(t);
        if (r.local) w.slots.push_back(r.local->slot);
        else if (!r.global && !(r.other && r.other->get_if<lx::Signal>())) w.all = true;
    };
    if (!op_parts(op, expr, target)) return {true, {}};
    if (const auto* c = op.get_if<op::Call>(); c && own_callee(c->proc)) w.all = true;
    if (w.all) return {true, {}};
    std::sort(w.slots.begin(), w.slots.end());
    w.slots.erase(std::unique(w.slots.begin(), w.slots.end()), w.slots.end());
    return w;
}

namespace {

// Whether the object a name denotes is a local of the unit (or cannot be told).
bool object_root_is_local(const Lx& name) {
    const Lx* e = &name;
    for (;;) {
        if (const auto* x = e->get_if<lx::Index>()) {
            e = x->prefix.get();
        } else if (const auto* y = e->get_if<lx::Field>()) {
            e = y->prefix.get();
        } else if (const auto* z = e->get_if<lx::Slice>()) {
            e = z->prefix.get();
        } else {
            break;
        }
    }
    return e->get_if<lx::Local>() || e->get_if<lx::Deref>() || e->get_if<lx::Alias>() || e->get_if<lx::Call>();
}

}  // namespace

bool calls_subprogram(const sema::Db& db, const Lx& root) {
    bool found = false;
    walk_expr(root, [&](const Lx& e) {
        if (const auto* c = e.get_if<lx::Call>()) {
            const auto* sub = c->func.valid() ? db.decls[c->func].get_if<sema::SubprogramData>() : nullptr;
            if (!sub || !sub->is_predefined() || c->object) found = true;
        } else if (e.get_if<lx::Allocator>()) {
            found = true;
        }
    });
    return found;
}

ExprReach expression_reach(const sema::Db& db, const Lx& root, std::optional<RegionId> own) {
    ExprReach r;
    platform::SmallVec<uint32_t, 4> objects;  // local protected variables whose methods are called
    walk_expr(root, [&](const Lx& e) {
        if (const auto* l = e.get_if<lx::Local>()) {
            if (std::find(r.locals.begin(), r.locals.end(), l->slot) == r.locals.end()) r.locals.push_back(l->slot);
        } else if (const auto* c = e.get_if<lx::Call>()) {
            r.effect = true;
            const auto* sub = c->func.valid() ? db.decls[c->func].get_if<sema::SubprogramData>() : nullptr;
            if (!sub || sub->purity != sema::Purity::Pure) r.impure = true;
            if (!c->func.valid() || (own && db.decls[c->func].region == *own)) r.writes_locals = r.own_calls = true;
            // A method of a protected object changes that object only: one that is not a local,
            // or a local protected variable itself (its slot holds the object, which compiled code
            // never keeps).
            const bool own_object = c->object && c->object->get_if<lx::Local>() && c->object->ty.valid() &&
                                    db.types[sema::base_type(db, c->object->ty)].get_if<sema::ProtectedDef>();
            if (c->object && !own_object && object_root_is_local(*c->object)) r.writes_locals = r.own_calls = true;
            if (own_object) objects.push_back(c->object->get_if<lx::Local>()->slot);
            // An actual passed as an object may be assigned through its formal.
            for (const LArg& a : c->args)
                if (const auto* x = std::get_if<lx::ActualArg>(&a.kind); x && x->actual) r.writes_locals = true;
        } else if (e.get_if<lx::Allocator>()) {
            r.effect = true;
        } else if (e.get_if<lx::External>() || e.get_if<lx::Here>()) {
            r.unknown = true;
        }
    });
    // Such a local is read for its object only: no word of it goes to the frame.
    for (const uint32_t slot : objects) std::erase(r.locals, slot);
    return r;
}

namespace {

// Visits the operation's subexpressions in the walk's order until `stop` answers true.
template <class F>
void walk_operation(const CodeOp& op, F&& stop) {
    bool done = false;
    auto expr = [&](const Lx& root) {
        walk_expr(root, [&](const Lx& e) {
            if (!done) done = stop(e);
        });
    };
    op_parts(op, expr, [](const Lx&) {});
}

}  // namespace

const Lx* operation_expr(const CodeOp& op, uint32_t ordinal) {
    const Lx* found = nullptr;
    uint32_t n = 0;
    walk_operation(op, [&](const Lx& e) {
        if (n++ != ordinal) return false;
        found = &e;
        return true;
    });
    return found;
}

std::optional<uint32_t> operation_expr_ordinal(const CodeOp& op, const Lx& target) {
    std::optional<uint32_t> found;
    uint32_t n = 0;
    walk_operation(op, [&](const Lx& e) {
        if (&e == &target) found = n;
        ++n;
        return found.has_value();
    });
    return found;
}

bool collect_statement_targets(const sema::Db& db, const CodeOp& op, TargetCollector& c) {
    bool refused = false;
    auto expr = [&](const Lx& root) {
        walk_expr(root, [&](const Lx& e) {
            if (const auto* call = e.get_if<lx::Call>()) {
                if (!call->func.valid() || !db.decls[call->func].get_if<sema::SubprogramData>()) refused = true;
                else c.callees.push_back(call->func);
            } else if (const auto* h = e.get_if<lx::Here>()) {
                if (h->name == "get_call_path") c.call_path = true;
            } else if (e.get_if<lx::External>()) {
                c.unknown = true;
            }
        });
    };
    auto target = [&](const Lx& t) {
        const Root r = target_root(t);
        if (r.global) c.targets.push_back(r.global->decl);
    };
    if (op.tag() == CodeOpTag::Psl) {
        c.unknown = true;
        return true;
    }
    if (!op_parts(op, expr, target)) return false;
    if (const auto* call = op.get_if<op::Call>()) {
        if (!call->proc.valid() || !db.decls[call->proc].get_if<sema::SubprogramData>()) return false;
        c.callees.push_back(call->proc);
    }
    return !refused;
}

bool WriteSet::contains(DeclId d) const {
    return std::binary_search(objects.begin(), objects.end(), d,
                              [](DeclId a, DeclId b) { return a.value < b.value; });
}

namespace {

// The bits of `WriteSets::flags`.
constexpr uint8_t kUnknownFlag = 1;  // the call path is used, or something cannot be analysed
constexpr uint8_t kReportFlag = 2;   // a report or assertion may run

struct Facts {
    std::vector<DeclId> callees;
    std::optional<std::vector<DeclId>> targets;  // none: unknown
    uint8_t flag = 0;
};

// One request's walk: Tarjan's algorithm over the call graph.
struct Walk {
    Walk(Interp& i, WriteSets& c) : interp(i), cache(c) {}
    Interp& interp;
    WriteSets& cache;
    uint32_t counter = 0;
    std::unordered_map<uint32_t, uint32_t> index, low;
    std::unordered_map<uint32_t, Facts> facts;
    std::vector<DeclId> stack;
    std::unordered_map<uint32_t, bool> on_stack;

    Facts own_facts(DeclId a) {
        const sema::Db& db = *interp.db;
        Facts f;
        const auto* sub = a.valid() ? db.decls[a].get_if<sema::SubprogramData>() : nullptr;
        if (!sub) return {{}, std::nullopt, kUnknownFlag | kReportFlag};
        if (sub->is_predefined()) return {{}, std::vector<DeclId>{}, 0};
        auto code = subprogram_code(interp, a);
        if (!code) return {{}, std::nullopt, kUnknownFlag | kReportFlag};
        TargetCollector c;
        bool all = true;
        bool told = true;  // every operation that may report was seen
        uint8_t reports = 0;
        for (const CodeOp& op : (*code)->ops) {
            if (op.tag() == CodeOpTag::Report || op.tag() == CodeOpTag::Assert) reports = kReportFlag;
            // A fast loop's statements follow it as ordinary code.
            if (op.tag() == CodeOpTag::FastFor) {
                all = false;
                continue;
            }
            if (!collect_statement_targets(db, op, c)) {
                all = told = false;
                break;
            }
        }
        f.callees = c.callees;
        std::sort(f.callees.begin(), f.callees.end(), [](DeclId x, DeclId y) { return x.value < y.value; });
        f.callees.erase(std::unique(f.callees.begin(), f.callees.end()), f.callees.end());
        if (all && !c.unknown) f.targets = c.targets;
        f.flag = static_cast<uint8_t>((!all || c.call_path ? kUnknownFlag : 0) | (told ? reports : kReportFlag));
        return f;
    }

    void visit(DeclId a) {
        index[a.value] = low[a.value] = counter++;
        stack.push_back(a);
        on_stack[a.value] = true;
        Facts f = own_facts(a);
        for (DeclId c : f.callees) {
            if (cache.sets.contains(c.value)) continue;
            if (index.contains(c.value)) {
                if (on_stack[c.value]) low[a.value] = std::min(low[a.value], index[c.value]);
                continue;
            }
            visit(c);
            low[a.value] = std::min(low[a.value], low[c.value]);
        }
        facts[a.value] = std::move(f);
        if (low[a.value] != index[a.value]) return;
        // `a` roots a component: its members share one answer.
        auto first = std::find_if(stack.begin(), stack.end(), [&](DeclId d) { return d == a; });
        std::vector<DeclId> members(first, stack.end());
        stack.erase(first, stack.end());
        std::optional<std::vector<DeclId>> merged = std::vector<DeclId>{};
        uint8_t flag = 0;
        auto member = [&](DeclId d) { return std::find(members.begin(), members.end(), d) != members.end(); };
        for (DeclId m : members) {
            on_stack[m.value] = false;
            const Facts& mf = facts.at(m.value);
            flag |= mf.flag;
            if (!mf.targets) merged.reset();
            else if (merged) merged->insert(merged->end(), mf.targets->begin(), mf.targets->end());
            for (DeclId c : mf.callees) {
                if (member(c)) continue;
                auto s = cache.sets.find(c.value);
                if (s == cache.sets.end() || !s->second) merged.reset();
                else if (merged) merged->insert(merged->end(), s->second->objects.begin(), s->second->objects.end());
                auto fl = cache.flags.find(c.value);
                flag |= fl == cache.flags.end() ? kUnknownFlag | kReportFlag : fl->second;
            }
        }
        std::shared_ptr<const WriteSet> set;
        if (merged) {
            std::sort(merged->begin(), merged->end(), [](DeclId x, DeclId y) { return x.value < y.value; });
            merged->erase(std::unique(merged->begin(), merged->end()), merged->end());
            set = std::make_shared<const WriteSet>(WriteSet{std::move(*merged)});
        }
        for (DeclId m : members) {
            cache.sets[m.value] = set;
            cache.flags[m.value] = flag;
        }
    }
};

}  // namespace

std::shared_ptr<const WriteSet> subprogram_write_set(Interp& interp, WriteSets& cache, DeclId s) {
    if (auto it = cache.sets.find(s.value); it != cache.sets.end()) return it->second;
    Walk w(interp, cache);
    w.visit(s);
    auto it = cache.sets.find(s.value);
    return it == cache.sets.end() ? nullptr : it->second;
}

namespace {

uint8_t all_flags(Interp& interp, WriteSets& cache, DeclId s) {
    if (auto it = cache.flags.find(s.value); it != cache.flags.end()) return it->second;
    (void)subprogram_write_set(interp, cache, s);
    auto it = cache.flags.find(s.value);
    return it == cache.flags.end() ? kUnknownFlag | kReportFlag : it->second;
}

}  // namespace

uint8_t subprogram_write_flags(Interp& interp, WriteSets& cache, DeclId s) {
    return all_flags(interp, cache, s) & kUnknownFlag;
}

bool subprogram_may_report(Interp& interp, WriteSets& cache, DeclId s) {
    return (all_flags(interp, cache, s) & kReportFlag) != 0;
}

bool callee_write_check(Interp& interp, WriteSets& cache, DeclId callee, uint8_t value_class, const Lx& arg) {
    if (value_class != 7) return true;
    const sema::Db& db = *interp.db;
    const Root r = target_root(arg);
    DeclId root;
    if (r.local) root = r.local->decl;
    else if (r.global) root = r.global->decl;
    else if (const auto* s = r.other->get_if<lx::Signal>()) root = s->decl;
    else if (const auto* n = r.other->get_if<lx::Name>()) root = n->decl;
    else return false;
    if (!root.valid()) return false;
    const sema::Decl& d = db.decls[root];
    if (d.region.valid() && db.regions[d.region].kind == sema::RegionKind::Protected) return false;
    const auto* o = d.get_if<sema::ObjectData>();
    if (o && o->cls == sema::ObjectClass::SharedVariable) {
        std::shared_ptr<const WriteSet> set = subprogram_write_set(interp, cache, callee);
        return set && !set->contains(root);
    }
    return true;
}

}  // namespace vexa::sim
