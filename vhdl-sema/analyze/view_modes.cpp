#include "vhdl-sema/analyze/view_modes.h"

#include "platform/adt.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

using K = AnalyzedExprKind;

// The first element of the view (nested views searched in place) of effective mode `wanted`.
bool find_leaf(const Db& db, DeclId view, bool converse, Mode wanted, std::string& name,
               uint32_t depth) {
    const ViewData* v = db.decls[view].get_if<ViewData>();
    if (!v || depth > 64) return false;
    for (const ViewElement& e : v->elements) {
        size_t keep = name.size();
        name += '.';
        name += db.text(e.name);
        if (e.kind == ViewElementKind::Mode) {
            if ((converse ? converse_mode(e.mode) : e.mode) == wanted) return true;
        } else if (find_leaf(db, e.view, converse != e.converse, wanted, name, depth + 1)) {
            return true;
        }
        name.resize(keep);
    }
    return false;
}

}  // namespace

Mode converse_mode(Mode m) {
    switch (m) {
    case Mode::In:
        return Mode::Out;
    case Mode::Out:
    case Mode::Buffer:
        return Mode::In;
    default:
        return m;
    }
}

std::optional<ViewElementMode> view_element_of_mode(const Db& db, ExprId name, Mode wanted) {
    if (db.port_views.empty()) return std::nullopt;
    // The chain from the name to its root, leaf first.
    platform::SmallVec<ExprId, 8> chain;
    ExprId at = name;
    for (uint32_t steps = 0; steps <= db.exprs.node_count(); ++steps) {
        const AnalyzedExpr& e = db.exprs[at];
        if (e.kind == K::Index || e.kind == K::Slice || e.kind == K::Field) {
            chain.push_back(at);
            at = e.prefix();
            continue;
        }
        if (e.kind != K::Name) return std::nullopt;
        break;
    }
    const AnalyzedExpr& root = db.exprs[at];
    if (root.kind != K::Name) return std::nullopt;
    const std::pair<DeclId, bool>* port = db.port_views.get(root.decl());
    if (!port) return std::nullopt;
    DeclId view = port->first;
    bool converse = port->second;
    std::string display(db.text(db.decls[root.decl()].name));
    for (uint32_t i = chain.size(); i-- > 0;) {
        const AnalyzedExpr& e = db.exprs[chain[i]];
        if (e.kind != K::Field) continue;
        const RecordDef* rec = db.types[base_type(db, db.exprs[e.prefix()].ty)].get_if<RecordDef>();
        if (!rec || e.field() >= rec->elements.size()) return std::nullopt;
        Symbol element = rec->elements[e.field()].name;
        display += '.';
        display += db.text(element);
        const ViewData* v = db.decls[view].get_if<ViewData>();
        if (!v) return std::nullopt;
        const ViewElement* found = nullptr;
        for (const ViewElement& ve : v->elements)
            if (ve.name == element) found = &ve;
        if (!found) return std::nullopt;
        if (found->kind == ViewElementKind::Mode) {
            Mode m = converse ? converse_mode(found->mode) : found->mode;
            if (m != wanted) return std::nullopt;
            return ViewElementMode{m, std::move(display)};
        }
        view = found->view;
        converse = converse != found->converse;
    }
    if (!find_leaf(db, view, converse, wanted, display, 0)) return std::nullopt;
    return ViewElementMode{wanted, std::move(display)};
}

}  // namespace vexa::sema
