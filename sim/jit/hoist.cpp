/*
 * Picks, for one `for` loop in lowered code, the local array slots whose use in the body is simple
 * enough to hoist. Both queries at the end first scan the body, which gathers the slots its
 * expressions read and sorts its writes by how they reach their target. They then filter those
 * slots by declared type and by the kinds of write and read found. Anything the scan cannot
 * account for refuses the whole loop, and the answer is then empty. The two answers never share a
 * slot, since the word query rejects the types that the byte query accepts.
 */
#include "sim/jit/hoist.h"

#include <algorithm>

#include "sim/code.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

// Bounds are ordinary expressions that may read slots or call functions, so they count as part of
// the expression or loop that holds the range.
void scan_range(const sema::Db& db, const LRange& r, std::optional<RegionId> own, HoistScan& out) {
    if (const auto* x = std::get_if<lx::Explicit>(&r.kind)) {
        scan_hoist_expr(db, x->left, own, out);
        scan_hoist_expr(db, x->right, own, out);
    } else if (const auto* a = std::get_if<lx::OfArray>(&r.kind)) {
        scan_hoist_expr(db, a->prefix, own, out);
    } else if (const auto* v = std::get_if<lx::RecordRange>(&r.kind)) {
        scan_hoist_expr(db, v->value, own, out);
    }
}

// The root of a target through indexes, slices and fields: its Local, or none.
const lx::Local* target_local(const Lx& t) { return name_root(t).get_if<lx::Local>(); }

}  // namespace

// For `t(i).f(j)` the walk goes from the outer index to the field, to the inner index and on to
// `t`. It stops after 256 steps; what it returns then may still be an index, slice or field, which
// `target_local` treats as no local, so the loop is refused.
const Lx& name_root(const Lx& t) {
    const Lx* e = &t;
    for (int depth = 0; depth < 256; ++depth) {
        if (const auto* i = e->get_if<lx::Index>()) e = i->prefix.get();
        else if (const auto* s = e->get_if<lx::Slice>()) e = s->prefix.get();
        else if (const auto* f = e->get_if<lx::Field>()) e = f->prefix.get();
        else break;
    }
    return *e;
}

// Adds to `out` without clearing it, so one scan can collect many expressions. A work list
// replaces recursion, except for ranges, which call back in through `scan_range`. Node kinds
// without a branch add nothing, so a new kind with operands needs a branch here or its reads go
// unnoticed.
void scan_hoist_expr(const sema::Db& db, const Lx& root, std::optional<RegionId> own, HoistScan& out) {
    std::vector<const Lx*> work{&root};
    while (!work.empty()) {
        const Lx& e = *work.back();
        work.pop_back();
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, lx::Local>) {
                    out.reads.push_back(x.slot);
                } else if constexpr (std::is_same_v<T, lx::Index>) {
                    // `t(i)` on a plain local is noted as an indexed read, and `t` itself is not
                    // pushed, which keeps it out of `reads`. With `t(i, j)` or `t(i)(j)` the
                    // prefix is pushed instead; in the first, `t` ends up in `reads` as if used
                    // whole.
                    const auto* l = x.prefix->template get_if<lx::Local>();
                    if (l && x.indexes.size() == 1) {
                        // One entry per slot is enough here; `reads`, by contrast, may hold
                        // repeats.
                        const bool known = std::any_of(out.indexed.begin(), out.indexed.end(),
                                                       [&](const auto& p) { return p.first == l->slot; });
                        if (!known) out.indexed.emplace_back(l->slot, x.prefix->ty);
                        work.push_back(&x.indexes[0]);
                    } else {
                        work.push_back(x.prefix.get());
                        for (const Lx& i : x.indexes) work.push_back(&i);
                    }
                } else if constexpr (std::is_same_v<T, lx::Call>) {
                    out.calls = true;
                    // A subprogram declared in the region `own` can reach that region's variables
                    // without naming them in its arguments, so the scan could not tell which slots
                    // it touches. A call through an object is turned down as well. The flag stays
                    // set once raised, while the rest of the expression is still scanned.
                    if (x.object || (own && x.func.valid() && db.decls[x.func].region == *own)) out.not_hoistable = true;
                    for (const LArg& a : x.args) {
                        if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) work.push_back(&v->value);
                        else if (const auto* r = std::get_if<lx::ActualArg>(&a.kind); r && r->actual)
                            work.push_back(r->actual.get());
                    }
                } else if constexpr (std::is_same_v<T, lx::Alias> || std::is_same_v<T, lx::Allocator> ||
                                     std::is_same_v<T, lx::Here> || std::is_same_v<T, lx::External> ||
                                     std::is_same_v<T, lx::ParamConversion> || std::is_same_v<T, lx::FormalValue>) {
                    out.not_hoistable = true;
                } else if constexpr (std::is_same_v<T, lx::Binary> || std::is_same_v<T, lx::ShortCircuit>) {
                    work.push_back(x.a.get());
                    work.push_back(x.b.get());
                } else if constexpr (std::is_same_v<T, lx::Concat>) {
                    for (const auto& p : x.parts) work.push_back(&p.first);
                } else if constexpr (std::is_same_v<T, lx::Slice>) {
                    work.push_back(x.prefix.get());
                    scan_range(db, *x.range, own, out);
                } else if constexpr (std::is_same_v<T, lx::Field>) {
                    work.push_back(x.prefix.get());
                } else if constexpr (std::is_same_v<T, lx::Deref> || std::is_same_v<T, lx::Qualified> ||
                                     std::is_same_v<T, lx::Convert>) {
                    work.push_back(x.operand.get());
                } else if constexpr (std::is_same_v<T, lx::Aggregate>) {
                    for (const LElement& el : x.elements) {
                        work.push_back(&el.value);
                        for (const LChoice& c : el.choices) {
                            // A choice is either a single expression or a range, and both can read
                            // slots just as the element's value does.
                            if (const Lx* v = std::get_if<Lx>(&c.kind)) work.push_back(v);
                            else if (const LRange* r = std::get_if<LRange>(&c.kind)) scan_range(db, *r, own, out);
                        }
                    }
                } else if constexpr (std::is_same_v<T, lx::Attr>) {
                    if (x.arg) work.push_back(x.arg.get());
                    // An attribute of a plain local leaves no read behind, so `t'length` alone
                    // does not bar `t` from the word arrays. Other prefix expressions are scanned
                    // as usual.
                    if (const auto* p = std::get_if<platform::Box<Lx>>(&x.prefix))
                        if (!(*p)->template get_if<lx::Local>()) work.push_back(p->get());
                } else if constexpr (std::is_same_v<T, lx::Conditional>) {
                    for (const auto& [c, v] : x.arms) {
                        work.push_back(&c);
                        work.push_back(&v);
                    }
                    work.push_back(x.otherwise.get());
                } else if constexpr (std::is_same_v<T, lx::ProgNode>) {
                    // An integer program reads its slots; its elements are indexed reads.
                    for (const ProgOp& op : x.prog.code) {
                        if (const auto* s = std::get_if<prog::Slot>(&op)) out.reads.push_back(s->slot);
                        else if (const auto* el = std::get_if<prog::Elem>(&op)) {
                            const bool known = std::any_of(out.indexed.begin(), out.indexed.end(),
                                                           [&](const auto& p) { return p.first == el->slot; });
                            // The op carries just a slot, so the type is left invalid. That does
                            // no harm to the queries below, which look the type up by slot.
                            if (!known) out.indexed.emplace_back(el->slot, TypeId{});
                        } else if (std::holds_alternative<prog::AliasElem>(op)) {
                            out.not_hoistable = true;
                        }
                    }
                }
            },
            e.kind);
    }
}

// The limit is what one byte can number: 256 literals have positions 0 to 255, and a 257th would
// not fit. Subtypes are resolved to their base first, for both the array and its element.
bool is_byte_array_type(const sema::Db& db, TypeId t) {
    if (!t.valid()) return false;
    const auto* a = db.types[sema::base_type(db, t)].get_if<sema::ArrayDef>();
    if (!a || a->indexes.size() != 1) return false;
    const auto* en = db.types[sema::base_type(db, a->element)].get_if<sema::EnumerationDef>();
    return en && en->literals.size() <= 256;
}

namespace {

// What a loop body reads and writes: its expressions' scan, the slots it writes through one
// index (`t(i) := x`), those it replaces as a whole (`t := x`), and those written any other way
// (declarations, loop parameters, call actuals, slices, fields).
struct LoopScan {
    HoistScan scan;
    std::vector<uint32_t> element_stores, whole_stores, other_writes;
    bool refused = false;
};

// `at` must be the loop's ForInit with an exit after it and inside the code, or the loop is
// refused. Scanning stops at the first refusal, so the lists may then be incomplete and callers
// must test `refused` before using them.
LoopScan scan_loop(const sema::Db& db, const Code& code, uint64_t at, std::optional<RegionId> own) {
    LoopScan out;
    const auto* fi = at < code.ops.size() ? code.ops[at].get_if<op::ForInit>() : nullptr;
    if (!fi || fi->exit <= at || fi->exit > code.ops.size()) {
        out.refused = true;
        return out;
    }
    HoistScan& scan = out.scan;
    bool& refused = out.refused;
    // Sorts one written name: `t := x` is a whole store, `t(i) := x` an element store, and `t(i,
    // j)`, `t(i)(j)`, a slice or a field falls under other writes. A call actual always does, as
    // it is passed with `assigned` false. A name with no local at its root refuses the loop.
    auto target = [&](const Lx& t, bool assigned) {
        const lx::Local* l = target_local(t);
        const auto* i = t.get_if<lx::Index>();
        if (!l) refused = true;
        else if (assigned && t.get_if<lx::Local>()) out.whole_stores.push_back(l->slot);
        else if (assigned && i && i->indexes.size() == 1 && i->prefix->get_if<lx::Local>())
            out.element_stores.push_back(l->slot);
        else out.other_writes.push_back(l->slot);
        // Index expressions are read even when the element is written: in `t(i) := x` the slot of
        // `i` counts as read and that of `t` does not.
        if (i)
            for (const Lx& x : i->indexes) scan_hoist_expr(db, x, own, scan);
        else if (!t.get_if<lx::Local>())
            scan_hoist_expr(db, t, own, scan);
    };
    // Starts after the loop's own ForInit, so the range in its header is not part of the scan.
    // Nested loops lie inside the span and are scanned with it.
    for (uint64_t k = at + 1; k < fi->exit && !refused; ++k) {
        const CodeOp& op = code.ops[k];
        switch (op.tag()) {
            case CodeOpTag::Jump:
            case CodeOpTag::ForNext:
            case CodeOpTag::FastFor:
            case CodeOpTag::End:
                break;
            case CodeOpTag::Elab: {
                const auto& e = *op.get_if<op::Elab>();
                // A declaration met in the body counts as an other write, which keeps its slot out
                // of both answers.
                if (!e.plain) refused = true;
                else out.other_writes.push_back(e.plain->first);
                if (e.init) scan_hoist_expr(db, *e.init, own, scan);
                if (e.shape) scan_hoist_expr(db, *e.shape, own, scan);
                break;
            }
            case CodeOpTag::VarAssign: {
                const auto& a = *op.get_if<op::VarAssign>();
                target(a.target, true);
                scan_hoist_expr(db, a.value, own, scan);
                break;
            }
            case CodeOpTag::JumpIfNot:
                scan_hoist_expr(db, op.get_if<op::JumpIfNot>()->cond, own, scan);
                break;
            case CodeOpTag::Assert: {
                const auto& a = *op.get_if<op::Assert>();
                scan_hoist_expr(db, a.cond, own, scan);
                if (a.report) scan_hoist_expr(db, *a.report, own, scan);
                if (a.severity) scan_hoist_expr(db, *a.severity, own, scan);
                break;
            }
            case CodeOpTag::Report: {
                const auto& r = *op.get_if<op::Report>();
                scan_hoist_expr(db, r.report, own, scan);
                if (r.severity) scan_hoist_expr(db, *r.severity, own, scan);
                break;
            }
            case CodeOpTag::Case:
                scan_hoist_expr(db, op.get_if<op::Case>()->expr, own, scan);
                break;
            case CodeOpTag::ForInit: {
                const auto& f = *op.get_if<op::ForInit>();
                out.other_writes.push_back(f.slot);
                scan_range(db, f.range, own, scan);
                break;
            }
            case CodeOpTag::Call: {
                const auto& c = *op.get_if<op::Call>();
                scan.calls = true;
                if (c.object || (own && c.proc.valid() && db.decls[c.proc].region == *own)) refused = true;
                for (const LArg& a : c.args) {
                    if (const auto* v = std::get_if<lx::ValueArg>(&a.kind)) {
                        scan_hoist_expr(db, v->value, own, scan);
                    } else if (const auto* r = std::get_if<lx::ActualArg>(&a.kind); r && r->actual) {
                        // The parameter's mode is not looked at, so each actual passed by name
                        // counts as both written and read: `p(t(i))` is enough to rule `t` out.
                        target(*r->actual, false);
                        scan_hoist_expr(db, *r->actual, own, scan);
                    }
                }
                break;
            }
            case CodeOpTag::Return:
                if (const auto& v = op.get_if<op::Return>()->value) scan_hoist_expr(db, *v, own, scan);
                break;
            default:
                // Signal assignments, forces, waits, PSL directives.
                refused = true;
                break;
        }
    }
    // Calls and node kinds found deep inside expressions raise only the scan's own flag; folding
    // it in here leaves callers a single flag to test.
    if (scan.not_hoistable) refused = true;
    return out;
}

// The declared type of the object in `slot`, or none.
TypeId slot_type(const sema::Db& db, const Code& code, uint32_t slot) {
    // An invalid type stands for a missing slot table, a slot beyond it or a declaration that is
    // not an object. Both queries reject it, so such a slot is passed over.
    if (!code.slots || slot >= code.slots->order.size()) return {};
    const auto* o = db.decls[code.slots->order[slot]].get_if<sema::ObjectData>();
    return o ? o->type : TypeId{};
}

bool holds(const std::vector<uint32_t>& v, uint32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// A slot may arrive through several lists, so {5, 2, 5} becomes {2, 5}; the result does not depend
// on the order in which the body was scanned.
std::vector<uint32_t> sorted_unique(std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

}  // namespace

// Whole reads and whole stores are allowed for byte arrays, but other writes are not. With `u := u
// + 1` and `x := s(i)` in the body, both `u` and `s` qualify if their types do; passing `s` to a
// procedure by name as well would drop it.
std::vector<uint32_t> hoisted_arrays(const sema::Db& db, const Code& code, uint64_t at, std::optional<RegionId> own) {
    const LoopScan l = scan_loop(db, code, at, own);
    if (l.refused) return {};
    std::vector<uint32_t> out;
    auto consider = [&](uint32_t slot) {
        if (!holds(l.other_writes, slot) && is_byte_array_type(db, slot_type(db, code, slot))) out.push_back(slot);
    };
    for (const auto& [slot, ty] : l.scan.indexed) consider(slot);
    // Read or replaced as a whole (`u := u + 1`): the same words serve, taken again after each store.
    for (uint32_t slot : l.scan.reads) consider(slot);
    for (uint32_t slot : l.whole_stores) consider(slot);
    return sorted_unique(std::move(out));
}

// Stricter than the byte query: the slot may be used only through single indexes, for reading or
// writing. `t(i) := t(j)` keeps `t`, while a further `t := x` or `y := t` drops it.
std::vector<uint32_t> hoisted_word_arrays(const sema::Db& db, const Code& code, uint64_t at,
                                          std::optional<RegionId> own) {
    const LoopScan l = scan_loop(db, code, at, own);
    if (l.refused) return {};
    std::vector<uint32_t> out;
    auto consider = [&](uint32_t slot) {
        const TypeId t = slot_type(db, code, slot);
        if (!t.valid() || is_byte_array_type(db, t)) return;
        const auto* a = db.types[sema::base_type(db, t)].get_if<sema::ArrayDef>();
        if (!a || a->indexes.size() != 1) return;
        const sema::TypeDef& e = db.types[sema::base_type(db, a->element)];
        // Enumerations that get this far have more than 256 literals, since smaller ones were
        // turned away above as byte arrays. Other element types, such as reals and records, are
        // left out.
        const bool words = e.get_if<sema::IntegerDef>() || e.get_if<sema::EnumerationDef>() ||
                           e.get_if<sema::PhysicalDef>();
        if (words && !holds(l.other_writes, slot) && !holds(l.whole_stores, slot) && !holds(l.scan.reads, slot))
            out.push_back(slot);
    };
    for (const auto& [slot, ty] : l.scan.indexed) consider(slot);
    // An array that the body stores into and never reads appears in no read list, so element
    // stores are considered on their own.
    for (uint32_t slot : l.element_stores) consider(slot);
    return sorted_unique(std::move(out));
}

}  // namespace vexa::sim
