#include "sim/lower_types.h"

#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::GenericTypeClass;
using sema::TypeKind;

static_assert(static_cast<int>(RunKind::UniversalReal) == static_cast<int>(TypeKind::UniversalReal));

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
        if (own.kind() == TypeKind::Subtype) row.flags |= TypeRow::kSubtype;
        if (const auto* a = bd.get_if<sema::ArrayDef>()) {
            row.element = a->element;
            if (!a->indexes.empty()) row.index = a->indexes[0];
            row.dims = static_cast<uint8_t>(a->indexes.size() > 255 ? 255 : a->indexes.size());
        }
        if (const auto* rec = bd.get_if<sema::RecordDef>()) {
            row.first_field = static_cast<uint32_t>(out.field_types.size());
            row.field_count = static_cast<uint32_t>(rec->elements.size());
            for (const sema::RecordElement& e : rec->elements) out.field_types.push_back(e.type);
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
    return out;
}

}  // namespace vexa::sim
