/*
 * Turns a record type into a flat byte image by giving each element an offset and a size, and
 * remembers the result per type. A request goes through the cache first; on a miss the elements
 * are laid out in order, and a nested record comes back through the same cached entry point. One
 * element that cannot be laid out refuses the whole record, with a null layout.
 */
#include "sim/jit/records.h"

#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/types.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

// Answers true for an invalid type or nesting past 64 levels, so whatever cannot be checked is
// refused a layout. Only arrays and records are followed.
bool holds_protected(const sema::Db& db, TypeId t, int depth) {
    if (depth > 64 || !t.valid()) return true;
    const sema::TypeDef& d = db.types[sema::base_type(db, t)];
    switch (d.kind()) {
        case sema::TypeKind::Protected:
            return true;
        case sema::TypeKind::Array:
            return holds_protected(db, d.as<sema::ArrayDef>().element, depth + 1);
        case sema::TypeKind::Record:
            for (const sema::RecordElement& e : d.as<sema::RecordDef>().elements)
                if (holds_protected(db, e.type, depth + 1)) return true;
            return false;
        default:
            return false;
    }
}

bool integer_like(const sema::Db& db, TypeId base) {
    switch (db.types[base].kind()) {
        case sema::TypeKind::Enumeration:
        case sema::TypeKind::Integer:
        case sema::TypeKind::Physical:
        case sema::TypeKind::UniversalInteger:
            return true;
        default:
            return false;
    }
}

std::shared_ptr<const FlatLayout> compute(ExecCtx& ctx, Frame& frame, FlatLayouts& cache, TypeId t, int depth) {
    const sema::Db& db = db_of(ctx);
    if (depth > 64) return nullptr;
    // The walk to the base type: no record constraint on the way.
    TypeId at = t;
    // Checked on each subtype of the chain because the base type, used from here on, no longer
    // carries the constraint.
    for (int hops = 0; hops < 256; ++hops) {
        const auto* s = db.types[at].get_if<sema::SubtypeDef>();
        if (!s) break;
        if (s->constraint.kind == sema::ConstraintKind::Record) return nullptr;
        at = s->parent;
    }
    const TypeId base = sema::base_type(db, t);
    const auto* rec = db.types[base].get_if<sema::RecordDef>();
    if (!rec || holds_protected(db, base, 0)) return nullptr;
    auto layout = std::make_shared<FlatLayout>();
    layout->type = t;
    uint64_t total = 0;
    for (const sema::RecordElement& e : rec->elements) {
        FlatField f;
        f.offset = total;
        const TypeId eb = sema::base_type(db, e.type);
        const sema::TypeDef& ed = db.types[eb];
        uint64_t bytes = 8;
        if (integer_like(db, eb)) {
            f.kind = FlatKind::Int;
        } else if (sema::is_floating_class_type(db, eb)) {
            f.kind = FlatKind::Real;
        } else if (ed.kind() == sema::TypeKind::Record) {
            f.kind = FlatKind::Record;
            f.record = record_layout(ctx, frame, cache, e.type);
            if (!f.record) return nullptr;
            bytes = f.record->size;
        } else if (const auto* a = ed.get_if<sema::ArrayDef>(); a && a->indexes.size() == 1) {
            const TypeId elem = sema::base_type(db, a->element);
            const auto* en = db.types[elem].get_if<sema::EnumerationDef>();
            // A position of at most 255 fits one byte; a larger enumeration falls through to eight
            // bytes per element.
            if (en && en->literals.size() <= 256) f.kind = FlatKind::Bytes;
            else if (integer_like(db, elem)) f.kind = FlatKind::Ints;
            else return nullptr;
            // The bounds come from the element's own subtype, not from its base type.
            auto r = cached_scalar_range(ctx, e.type, frame);
            if (!r || r->fast_kind != 2) return nullptr;
            f.left = r->fast_a;
            f.length = static_cast<uint64_t>(r->fast_b);
            f.ascending = r->fast_dir == 0 ? 1 : 0;
            bytes = f.kind == FlatKind::Bytes ? f.length : 8 * f.length;
            // Tested before the total grows because the product above can wrap: a length of 2^61
            // would give 0 bytes. A negative count, cast to unsigned, is also refused here.
            if (f.length > kMaxFlatRecordSize) return nullptr;
        } else {
            return nullptr;
        }
        // An integer, a 3-element byte array and a real get offsets 0, 8 and 11, for a size of 19.
        total += bytes;
        if (total > kMaxFlatRecordSize) return nullptr;
        layout->fields.push_back(std::move(f));
    }
    layout->size = total;
    return layout;
}

}  // namespace

std::shared_ptr<const FlatLayout> record_layout(ExecCtx& ctx, Frame& frame, FlatLayouts& cache, TypeId t) {
    if (auto it = cache.by_type.find(t.value); it != cache.by_type.end()) return it->second;
    // A nested layout is computed before this type's entry is made.
    std::shared_ptr<const FlatLayout> l = compute(ctx, frame, cache, t, 0);
    // A null result is stored too, so a refused type is not walked again.
    cache.by_type.emplace(t.value, l);
    return l;
}

}  // namespace vexa::sim
