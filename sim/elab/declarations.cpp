#include "sim/elab/declarations.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "sim/elab/elaborator.h"
#include "sim/elab/scratch.h"
#include "sim/interp/interp.h"
#include "sim/scope.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/static_eval.h"

namespace vexa::sim {

namespace {

bool range_folds(const sema::Db& db, sema::RangeId r) {
    auto v = sema::static_range_values(db, r);
    return v && v->first.is_static() && v->second.is_static() &&
           sema::static_direction(db, r).has_value();
}

// The ranges of `c` that do not fold, appended to `out`.
void collect_ranges(const sema::Db& db, const sema::Constraint& c,
                    std::vector<sema::RangeId>& out) {
    switch (c.kind) {
        case sema::ConstraintKind::None:
            return;
        case sema::ConstraintKind::Range:
            if (!range_folds(db, c.range)) out.push_back(c.range);
            return;
        case sema::ConstraintKind::Index:
            for (const std::optional<sema::RangeId>& r : c.indexes)
                if (r && !range_folds(db, *r)) out.push_back(*r);
            if (c.element) collect_ranges(db, *c.element, out);
            return;
        case sema::ConstraintKind::Record:
            for (const sema::RecordElementConstraint& e : c.elements)
                if (e.constraint) collect_ranges(db, *e.constraint, out);
            return;
    }
}

// The body region that completes the package region `region`, when analysis made one.
std::optional<sema::RegionId> body_region_of(const sema::Db& db, sema::RegionId region) {
    for (uint32_t i = 0; i < db.regions.size(); ++i) {
        const sema::Region& r = db.regions[sema::RegionId(i)];
        if (r.kind == sema::RegionKind::PackageBody && r.completes == region)
            return sema::RegionId(i);
    }
    return std::nullopt;
}

bool range_names_region(const sema::Db& db, sema::RangeId r, sema::RegionId region);

// Whether expression `e` names a declaration of `region`.
bool expr_names_region(const sema::Db& db, sema::ExprId e, sema::RegionId region) {
    const sema::AnalyzedExpr& x = db.exprs[e];
    if (x.kind == sema::AnalyzedExprKind::Name && db.decls[x.decl()].region == region) return true;
    bool found = false;
    sema::for_each_operand(db.exprs, e, [&](const sema::Operand& op) {
        if (found || !op.present()) return;
        found = op.is_range() ? range_names_region(db, op.range(), region)
                              : expr_names_region(db, op.expr(), region);
    });
    return found;
}

bool range_names_region(const sema::Db& db, sema::RangeId r, sema::RegionId region) {
    bool found = false;
    sema::for_each_operand(db.exprs, r, [&](const sema::Operand& op) {
        if (!found && op.present()) found = expr_names_region(db, op.expr(), region);
    });
    return found;
}

// Whether `t` is the base array type that the declaration of the constrained array type `ty`
// made with it, under the same name.
bool is_own_base(const sema::Db& db, sema::TypeId ty, sema::TypeId t) {
    const auto* s = db.types[ty].get_if<sema::SubtypeDef>();
    return s && s->parent == t && db.types[t].name == db.types[ty].name &&
           db.types[t].get_if<sema::ArrayDef>();
}

}  // namespace

void elab_nested_package(Elaborator& el, sema::DeclId package, const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    const sema::RegionId region = db.decls[package].as<sema::PackageData>().region;
    if (!db.package_instances.contains(region)) return;
    Rc<DeclScope> child = new_child_scope(scope, db.text(db.decls[package].name));
    // The instance's region holds its generics (constants of the actuals) before its
    // declarations; the body's declarations follow.
    std::vector<sema::DeclId> decls(db.regions[region].decls.begin(),
                                    db.regions[region].decls.end());
    if (std::optional<sema::RegionId> body = body_region_of(db, region))
        decls.insert(decls.end(), db.regions[*body].decls.begin(), db.regions[*body].decls.end());
    elab_declarations(el, decls, child);
    child->values.for_each([&](sema::DeclId decl, const Value& v) { scope->values[decl] = v; });
    child->elaborated_ranges.for_each(
        [&](sema::RangeId r, const RangeValue& v) { scope->elaborated_ranges[r] = v; });
}

void elab_declaration_item(Elaborator& el, sema::TypeId ty, const Rc<DeclScope>& scope,
                           bool report, std::optional<sema::RegionId> local) {
    const sema::Db& db = el.db();
    std::vector<sema::RangeId> ranges;
    std::vector<sema::TypeId> work{ty};
    std::vector<sema::TypeId> seen;
    while (!work.empty()) {
        const sema::TypeId t = work.back();
        work.pop_back();
        if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
        seen.push_back(t);
        // A named type met on the way elaborates with its own declaration; the base type of a
        // constrained array type carries the declared name too and belongs to this one.
        if (t != ty && !db.text(db.types[t].name).empty() && !is_own_base(db, ty, t)) continue;
        const sema::TypeDef& d = db.types[t];
        if (const auto* s = d.get_if<sema::SubtypeDef>()) {
            collect_ranges(db, s->constraint, ranges);
            work.push_back(s->parent);
        } else if (const auto* a = d.get_if<sema::ArrayDef>()) {
            work.push_back(a->element);
        } else if (const auto* r = d.get_if<sema::RecordDef>()) {
            for (const sema::RecordElement& e : r->elements) work.push_back(e.type);
        }
    }
    for (sema::RangeId r : ranges) {
        if (local && range_names_region(db, r, *local)) continue;
        std::expected<RangeValue, std::string> v = elab_range_in_scope(*el.interp, r, scope);
        if (!v) {
            if (report) add_error(el, scope->path(), v.error());
            continue;
        }
        scope->elaborated_ranges[r] = *v;
        el.interp->has_elaborated_ranges = true;
    }
}

}  // namespace vexa::sim
