#include "sim/lower_types.h"

#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::GenericTypeClass;
using sema::TypeKind;

static_assert(static_cast<int>(RunKind::UniversalReal) == static_cast<int>(TypeKind::UniversalReal));

namespace {

// Appends `c` and the constraints inside it; the index of its entry.
uint32_t add_constraint(RunTypes& out, const sema::Constraint& c) {
    const auto k = static_cast<uint32_t>(out.constraints.size());
    out.constraints.emplace_back();
    RunConstraint rc;
    rc.kind = static_cast<RunConstraintKind>(c.kind);
    switch (c.kind) {
        case sema::ConstraintKind::Range:
            rc.range = c.range;
            break;
        case sema::ConstraintKind::Index:
            rc.first_index = static_cast<uint32_t>(out.index_ranges.size());
            rc.index_count = static_cast<uint32_t>(c.indexes.size());
            for (const auto& r : c.indexes) out.index_ranges.push_back(r ? *r : sema::RangeId::none());
            if (c.element) rc.element = add_constraint(out, *c.element);
            break;
        case sema::ConstraintKind::Record: {
            std::vector<FieldConstraint> fields;
            for (const auto& e : c.elements)
                if (e.constraint) fields.push_back({e.position, add_constraint(out, *e.constraint)});
            rc.first_field = static_cast<uint32_t>(out.field_constraints.size());
            rc.field_count = static_cast<uint32_t>(fields.size());
            out.field_constraints.insert(out.field_constraints.end(), fields.begin(), fields.end());
            break;
        }
        case sema::ConstraintKind::None:
            break;
    }
    out.constraints[k] = rc;
    return k;
}

// Whether values of `t` hold a protected object; `memo` per type: 0 unknown, 1 no, 2 yes.
bool holds_protected(const RunTypes& types, TypeId t, std::vector<uint8_t>& memo, int depth) {
    const TypeRow& row = types[t];
    if (!row.base.valid() || row.base.value >= memo.size() || depth > 64) return false;
    uint8_t& m = memo[row.base.value];
    if (m != 0) return m == 2;
    bool yes = row.kind == RunKind::Protected;
    if (row.is_array()) yes = holds_protected(types, row.element, memo, depth + 1);
    for (uint32_t i = 0; i < row.field_count && !yes; ++i)
        yes = holds_protected(types, types.field_type(row, i), memo, depth + 1);
    m = yes ? 2 : 1;
    return yes;
}

}  // namespace

RunTypes lower_types(const sema::Db& db) {
    RunTypes out;
    out.rows.resize(db.types.size());
    for (uint32_t i = 0; i < db.types.size(); ++i) {
        const TypeId t(i);
        TypeRow& row = out.rows[i];
        const sema::TypeDef& own = db.types[t];
        row.base = sema::base_type(db, t);
        const sema::TypeDef& bd = db.types[row.base];
        const TypeKind k = bd.kind();
        row.kind = k == TypeKind::Subtype ? RunKind::Incomplete : static_cast<RunKind>(k);
        if (const auto* sub = own.get_if<sema::SubtypeDef>()) {
            row.flags |= TypeRow::kSubtype;
            row.parent = sub->parent;
            if (sub->constraint.kind != sema::ConstraintKind::None)
                row.constraint = add_constraint(out, sub->constraint);
            if (sub->constraint.kind == sema::ConstraintKind::Range) {
                const sema::AnalyzedRange& r = db.exprs[sub->constraint.range];
                RealBounds b;
                if (r.kind == sema::RangeKind::Explicit) {
                    b = {RealBounds::kExplicit, r.descending(), r.left(), r.right(), TypeId{}};
                } else if (r.kind == sema::RangeKind::TypeRange) {
                    b.kind = RealBounds::kTypeRange;
                    b.flip = r.reverse();
                    b.mark = r.type_mark();
                }
                row.real_bounds = static_cast<uint32_t>(out.real_bounds.size());
                out.real_bounds.push_back(b);
            }
        }
        switch (own.kind()) {
            case TypeKind::Enumeration:
                row.flags |= TypeRow::kIntRange;
                row.high = static_cast<int64_t>(own.as<sema::EnumerationDef>().literals.size()) - 1;
                break;
            case TypeKind::Integer:
                row.flags |= TypeRow::kIntRange;
                row.low = own.as<sema::IntegerDef>().low;
                row.high = own.as<sema::IntegerDef>().high;
                break;
            case TypeKind::Physical:
                row.flags |= TypeRow::kIntRange;
                row.low = own.as<sema::PhysicalDef>().low;
                row.high = own.as<sema::PhysicalDef>().high;
                break;
            case TypeKind::UniversalInteger:
                row.flags |= TypeRow::kIntRange;
                row.low = INT64_MIN;
                row.high = INT64_MAX;
                break;
            default:
                break;
        }
        if (db.standard_types.std_ulogic && row.base == *db.standard_types.std_ulogic)
            row.flags |= TypeRow::kStdUlogic;
        if (sema::is_character_array(db, t)) row.flags |= TypeRow::kCharacterArray;
        if (db.return_subtypes.contains(t)) row.flags |= TypeRow::kReturnSubtype;
        if (const auto* a = bd.get_if<sema::ArrayDef>()) {
            row.element = a->element;
            if (!a->indexes.empty()) row.index = a->indexes[0];
            row.dims = static_cast<uint8_t>(a->indexes.size() > 255 ? 255 : a->indexes.size());
        }
        if (const auto* a = bd.get_if<sema::AccessDef>()) row.designated = a->designated;
        if (const auto* rec = bd.get_if<sema::RecordDef>()) {
            row.first_field = static_cast<uint32_t>(out.field_types.size());
            row.field_count = static_cast<uint32_t>(rec->elements.size());
            for (const sema::RecordElement& e : rec->elements) {
                out.field_types.push_back(e.type);
                out.field_names.push_back(e.name);
            }
        }
        if (const auto* f = own.get_if<sema::FloatingDef>()) {
            row.flags |= TypeRow::kFloatingDef;
            row.real_low = f->low;
            row.real_high = f->high;
        }
        const GenericTypeClass g =
            k == TypeKind::Generic ? sema::generic_type_class(db, row.base) : GenericTypeClass::None;
        switch (k) {
            case TypeKind::Enumeration:
            case TypeKind::Integer:
            case TypeKind::Physical:
            case TypeKind::UniversalInteger:
                row.flags |= TypeRow::kScalar | TypeRow::kScalarLike | TypeRow::kCheckable;
                break;
            case TypeKind::Floating:
            case TypeKind::UniversalReal:
                row.flags |= TypeRow::kScalar | TypeRow::kScalarLike;
                break;
            case TypeKind::Generic:
                switch (g) {
                    case GenericTypeClass::Discrete:
                    case GenericTypeClass::Integer:
                        row.flags |= TypeRow::kScalarLike | TypeRow::kCheckable;
                        break;
                    case GenericTypeClass::Scalar:
                    case GenericTypeClass::Physical:
                    case GenericTypeClass::Floating:
                        row.flags |= TypeRow::kScalarLike;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
        if (k == TypeKind::Integer || k == TypeKind::UniversalInteger ||
            g == GenericTypeClass::Integer)
            row.flags |= TypeRow::kIntegerClass;
        if (k == TypeKind::Floating || k == TypeKind::UniversalReal ||
            g == GenericTypeClass::Floating)
            row.flags |= TypeRow::kFloatingClass;
    }
    std::vector<uint8_t> memo(out.rows.size(), 0);
    for (uint32_t i = 0; i < out.rows.size(); ++i)
        if (holds_protected(out, TypeId(i), memo, 0)) out.rows[i].flags |= TypeRow::kHoldsProtected;
    return out;
}

}  // namespace vexa::sim
