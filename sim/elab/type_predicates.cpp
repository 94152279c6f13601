#include "sim/elab/type_predicates.h"

#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

const sema::SubtypeDef* subtype_entry(const sema::Db& db, sema::TypeId t) {
    return db.types[t].get_if<sema::SubtypeDef>();
}

// Whether an entry of `t`'s subtype chain carries a resolution indication.
bool chain_has_resolution(const sema::Db& db, sema::TypeId t) {
    for (const sema::SubtypeDef* s = subtype_entry(db, t); s; s = subtype_entry(db, s->parent))
        if (s->resolution) return true;
    return false;
}

bool is_logic_base(const sema::Db& db, sema::TypeId base) {
    return db.standard_types.std_ulogic && base == *db.standard_types.std_ulogic;
}

// The function of one chain's first indication, as `resolution_function_of` counts it; `found`
// tells whether the chain had an indication at all.
std::optional<ResolutionFunction> function_of_chain(const sema::Db& db, sema::TypeId t,
                                                    bool element_chain, bool& found) {
    const std::optional<ChainResolution> r = chain_resolution(db, t);
    found = r.has_value();
    if (!r || r->depth > 1 || is_std_logic_resolution(db, r->function)) return std::nullopt;
    return ResolutionFunction{r->function, element_chain || r->depth == 1};
}

}  // namespace

std::optional<ChainResolution> chain_resolution(const sema::Db& db, sema::TypeId t) {
    for (const sema::SubtypeDef* s = subtype_entry(db, t); s; s = subtype_entry(db, s->parent))
        if (s->resolution) return ChainResolution{s->resolution->function, s->resolution->depth};
    return std::nullopt;
}

bool is_std_logic_resolution(const sema::Db& db, sema::DeclId f) {
    if (!db.standard_types.std_ulogic) return false;
    const sema::Decl& d = db.decls[f];
    if (db.text(d.name) != "resolved" || !d.get_if<sema::SubprogramData>()) return false;
    // Declared beside std_ulogic itself: in std_logic_1164.
    for (sema::DeclId other : db.regions[d.region].decls) {
        const auto* t = db.decls[other].get_if<sema::TypeDeclData>();
        if (t && t->type == *db.standard_types.std_ulogic) return true;
    }
    return false;
}

LogicClass logic_class(const sema::Db& db, sema::TypeId t) {
    const sema::TypeId base = sema::base_type(db, t);
    if (is_logic_base(db, base))
        return chain_has_resolution(db, t) ? LogicClass::Resolved : LogicClass::Plain;
    const sema::TypeDef& b = db.types[base];
    if (const auto* r = b.get_if<sema::RecordDef>()) {
        LogicClass out = LogicClass::Plain;
        for (const sema::RecordElement& e : r->elements) {
            const LogicClass c = logic_class(db, e.type);
            if (c == LogicClass::Other) return LogicClass::Other;
            if (c == LogicClass::Resolved) out = LogicClass::Resolved;
        }
        return out;
    }
    if (const auto* a = b.get_if<sema::ArrayDef>()) {
        const LogicClass c = logic_class(db, a->element);
        if (c != LogicClass::Plain) return c;
        return chain_has_resolution(db, t) ? LogicClass::Resolved : LogicClass::Plain;
    }
    return LogicClass::Other;
}

bool type_resolution(const sema::Db& db, sema::TypeId t) {
    for (;;) {
        if (chain_has_resolution(db, t)) return true;
        const sema::TypeDef& b = db.types[sema::base_type(db, t)];
        if (const auto* a = b.get_if<sema::ArrayDef>()) {
            t = a->element;
            continue;
        }
        if (const auto* r = b.get_if<sema::RecordDef>()) {
            for (const sema::RecordElement& e : r->elements)
                if (type_resolution(db, e.type)) return true;
        }
        return false;
    }
}

std::optional<ResolutionFunction> resolution_function_of(const sema::Db& db, sema::TypeId t) {
    bool found = false;
    std::optional<ResolutionFunction> f = function_of_chain(db, t, false, found);
    if (found) return f;
    const auto* a = db.types[sema::base_type(db, t)].get_if<sema::ArrayDef>();
    if (!a) return std::nullopt;
    return function_of_chain(db, a->element, true, found);
}

bool needs_element_signals(const sema::Db& db, sema::TypeId t,
                           platform::HashMap<sema::TypeId, bool>& memo) {
    if (const bool* known = memo.get(t)) return *known;
    bool answer = false;
    if (!chain_has_resolution(db, t)) {
        const sema::TypeDef& b = db.types[sema::base_type(db, t)];
        if (const auto* a = b.get_if<sema::ArrayDef>()) {
            if (sema::base_kind(db, a->element) == sema::TypeKind::Record)
                answer = needs_element_signals(db, a->element, memo);
        } else if (const auto* r = b.get_if<sema::RecordDef>()) {
            for (const sema::RecordElement& e : r->elements) {
                if (logic_class(db, e.type) == LogicClass::Other
                        ? chain_has_resolution(db, e.type)
                        : resolution_function_of(db, e.type).has_value()) {
                    answer = true;
                    break;
                }
                if (needs_element_signals(db, e.type, memo)) {
                    answer = true;
                    break;
                }
            }
        }
    }
    memo[t] = answer;
    return answer;
}

bool type_fully_constrained(const sema::Db& db, sema::TypeId t) {
    for (;;) {
        const sema::TypeDef& b = db.types[sema::base_type(db, t)];
        if (const auto* a = b.get_if<sema::ArrayDef>()) {
            const sema::SubtypeDef* s = subtype_entry(db, t);
            while (s && s->constraint.kind != sema::ConstraintKind::Index)
                s = subtype_entry(db, s->parent);
            if (!s) return false;
            for (const std::optional<sema::RangeId>& r : s->constraint.indexes)
                if (!r) return false;
            if (s->constraint.element) return true;
            t = a->element;
            continue;
        }
        if (const auto* r = b.get_if<sema::RecordDef>()) {
            const sema::SubtypeDef* s = subtype_entry(db, t);
            if (s && s->constraint.kind == sema::ConstraintKind::Record) return true;
            for (const sema::RecordElement& e : r->elements)
                if (!type_fully_constrained(db, e.type)) return false;
            return true;
        }
        return true;
    }
}

void collect_constraint_ranges(const sema::Constraint& c, std::vector<sema::RangeId>& out) {
    switch (c.kind) {
        case sema::ConstraintKind::None:
            return;
        case sema::ConstraintKind::Range:
            out.push_back(c.range);
            return;
        case sema::ConstraintKind::Index:
            for (const std::optional<sema::RangeId>& r : c.indexes)
                if (r) out.push_back(*r);
            if (c.element) collect_constraint_ranges(*c.element, out);
            return;
        case sema::ConstraintKind::Record:
            for (const sema::RecordElementConstraint& e : c.elements)
                if (e.constraint) collect_constraint_ranges(*e.constraint, out);
            return;
    }
}

}  // namespace vexa::sim
