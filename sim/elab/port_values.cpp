#include "sim/elab/port_values.h"

#include <utility>

#include "sim/elab/elaborator.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/scratch.h"
#include "sim/elab/subtypes.h"
#include "sim/interp/interp.h"
#include "sim/interp/signals.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

// The bytes per element of a representation: one for Logic, an 8-byte word otherwise.
uint64_t element_bytes(kernel::SignalRepr repr) {
    return repr.kind == kernel::ReprKind::Logic ? 1 : 8;
}

uint64_t view_start(const SignalRef& ref, kernel::SignalRepr repr) {
    return ref.view ? ref.view->offset * element_bytes(repr) : 0;
}

// Whether an element of mode `m` is an input of the port's entity.
bool is_input(sema::Mode m, bool converse) {
    return (m == sema::Mode::In && !converse) || (m == sema::Mode::Out && converse) ||
           m == sema::Mode::Linkage;
}

const sema::ViewElement* view_entry(const sema::ViewData& view, sema::Symbol element) {
    for (const sema::ViewElement& e : view.elements)
        if (e.name == element) return &e;
    return nullptr;
}

}  // namespace

std::optional<Value> elab_port_actual(Elaborator& el, sema::ExprId actual,
                                      const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    std::vector<sema::ExprId> names;
    collect_read_signals(db, actual, *scope, names);
    Rc<DeclScope> child = new_same_path_scope(scope);
    for (sema::ExprId n : names) {
        const sema::AnalyzedExpr& e = db.exprs[n];
        if (e.kind != sema::AnalyzedExprKind::Name) return std::nullopt;
        std::optional<Value> v = decl_scope_lookup(*scope, e.decl());
        if (!v || !v->is_signal()) return std::nullopt;
        const SignalRef& ref = v->signal();
        if (ref.parts) return std::nullopt;
        const Value* init = el.signal_inits.get(ref.id);
        if (!init) return std::nullopt;
        if (ref.view) {
            // A part of a signal (a port bound to a record element or a slice): its initial
            // value out of the whole signal's.
            const kernel::SignalRepr* repr = el.signal_reprs.get(ref.id);
            if (!repr) return std::nullopt;
            std::vector<uint8_t> bytes;
            encode_value(*repr, *init, bytes);
            child->values[e.decl()] = decode_signal_value(*el.interp, ref, *repr, bytes);
            continue;
        }
        child->values[e.decl()] = *init;
    }
    EvalResult v = elab_eval_expr(*el.interp, actual, child);
    if (!v) return std::nullopt;
    return std::move(*v);
}

std::vector<PortPart> port_default_parts(Elaborator& el, sema::DeclId port,
                                         const Rc<DeclScope>& scope, sema::TypeId ty,
                                         std::optional<sema::ExprId> default_expr) {
    std::vector<PortPart> out;
    std::optional<Value> held = decl_scope_lookup(*scope, port);
    if (!held || !held->is_signal()) return out;
    EvalResult value = elab_declared_value(*el.interp, ty, default_expr, scope);
    if (!value) return out;

    std::vector<std::pair<const SignalRef*, Value>> stack;
    stack.emplace_back(&held->signal(), std::move(*value));
    while (!stack.empty()) {
        auto [ref, v] = std::move(stack.back());
        stack.pop_back();
        if (ref->parts) {
            for (const SignalPart& part : ref->parts->parts) {
                EvalResult sub = select_value_place(v, part.key);
                if (sub) stack.emplace_back(part.ref.get(), std::move(*sub));
            }
            continue;
        }
        const kernel::SignalRepr* repr = el.signal_reprs.get(ref->id);
        if (!repr) continue;
        PortPart item;
        item.signal = ref->id;
        if (ref->view) {
            item.offset = view_start(*ref, *repr);
            encode_value(*repr, v, item.bytes);
        } else {
            auto bytes = store_signal_bytes(*repr, v);
            if (!bytes) continue;
            item.bytes.assign(bytes->data(), bytes->data() + bytes->size());
        }
        out.push_back(std::move(item));
    }
    return out;
}

void view_input_parts(const Elaborator& el, const SignalRef& ref, const Value& value,
                      sema::TypeId ty, sema::DeclId view, bool converse,
                      std::vector<SignalRange>& out) {
    const sema::Db& db = el.db();
    const auto* record = std::get_if<sema::RecordDef>(&db.types[sema::base_type(db, ty)].data);
    const auto* v = db.decls[view].get_if<sema::ViewData>();
    if (!record || !v) return;
    if (!ref.parts) {
        if (const kernel::SignalRepr* repr = el.signal_reprs.get(ref.id))
            view_input_parts_of_record(el, ref.id, *repr, value, ty, view, converse,
                                       static_cast<uint32_t>(view_start(ref, *repr)), out);
        return;
    }
    for (const SignalPart& part : ref.parts->parts) {
        if (part.key.kind != Place::Kind::Field || part.key.field >= record->elements.size())
            continue;
        EvalResult sub = select_value_place(value, part.key);
        if (!sub) continue;
        const sema::RecordElement& element = record->elements[part.key.field];
        const sema::ViewElement* entry = view_entry(*v, element.name);
        if (!entry) continue;
        if (entry->kind == sema::ViewElementKind::View)
            view_input_parts(el, *part.ref, *sub, element.type, entry->view,
                             converse != entry->converse, out);
        else if (is_input(entry->mode, converse))
            measure_signal_ranges(el, *part.ref, *sub, out);
    }
}

void view_input_parts_of_record(const Elaborator& el, kernel::SignalId signal,
                                kernel::SignalRepr repr, const Value& value, sema::TypeId ty,
                                sema::DeclId view, bool converse, uint32_t start,
                                std::vector<SignalRange>& out) {
    const sema::Db& db = el.db();
    const auto* record = std::get_if<sema::RecordDef>(&db.types[sema::base_type(db, ty)].data);
    const auto* v = db.decls[view].get_if<sema::ViewData>();
    if (!record || !v || !value.is_record()) return;
    uint32_t offset = start;
    std::vector<uint8_t> encoded;
    const std::vector<Value>& fields = value.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        encoded.clear();
        encode_value(repr, fields[i], encoded);
        const uint32_t n = static_cast<uint32_t>(encoded.size());
        const sema::ViewElement* entry =
            i < record->elements.size() ? view_entry(*v, record->elements[i].name) : nullptr;
        if (entry && entry->kind == sema::ViewElementKind::View)
            // A nested record starts where its field does.
            view_input_parts_of_record(el, signal, repr, fields[i], record->elements[i].type,
                                       entry->view, converse != entry->converse, offset, out);
        else if (entry && is_input(entry->mode, converse))
            out.push_back(SignalRange{signal, offset, offset + n});
        offset += n;
    }
}

void measure_signal_ranges(const Elaborator& el, const SignalRef& ref, const Value& value,
                           std::vector<SignalRange>& out) {
    if (ref.parts) {
        for (const SignalPart& part : ref.parts->parts) {
            EvalResult sub = select_value_place(value, part.key);
            if (sub) measure_signal_ranges(el, *part.ref, *sub, out);
        }
        return;
    }
    const kernel::SignalRepr* repr = el.signal_reprs.get(ref.id);
    if (!repr) return;
    std::vector<uint8_t> encoded;
    encode_value(*repr, value, encoded);
    const uint32_t first = static_cast<uint32_t>(view_start(ref, *repr));
    out.push_back(SignalRange{ref.id, first, first + static_cast<uint32_t>(encoded.size())});
}

}  // namespace vexa::sim
