/*
 * Compares the run-time type table with the analysed design it is lowered from, type by type and
 * by the same id. The first test covers the standard types: base, kind, class flags, array
 * elements and record fields. The second analyses a package of constrained subtypes and follows
 * constraints recursively, together with ranges, bounds and the remaining flags. Expected values
 * are recomputed from the design's database, so a type added to either source is checked without
 * further work. The second test also records which shapes it met, so that it cannot pass on a
 * design that lacks them.
 */
#include "sim/lower_types.h"

#include <gtest/gtest.h>

#include "sim/interp/types.h"
#include "sim/tests/std_types.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {
namespace {

using testing::std_types;

// Every row says what the analysed design says of its type.
TEST(RunTypes, EveryRowAgreesWithTheAnalysedDesign) {
    const sema::Db& db = std_types().db();
    const RunTypes types = lower_types(db);
    // Rows are looked up by type id, so a table of another length would make the comparisons below
    // meaningless.
    ASSERT_EQ(types.rows.size(), db.types.size());
    for (uint32_t i = 0; i < db.types.size(); ++i) {
        const TypeId t(i);
        const TypeRow& row = types[t];
        const TypeId base = sema::base_type(db, t);
        // Shape is taken from the base type: the row of a subtype repeats the element, index and
        // field data of its base, and a reader need not climb the parents.
        const sema::TypeDef& bd = db.types[base];
        EXPECT_EQ(row.base, base) << i;
        // Two separate enumerations are compared by number, so their enumerators must keep the
        // same order. A kind inserted into just one of them shifts those behind it and fails here.
        EXPECT_EQ(static_cast<int>(row.kind), static_cast<int>(bd.kind())) << i;
        EXPECT_EQ(row.has(TypeRow::kSubtype), db.types[t].kind() == sema::TypeKind::Subtype) << i;
        EXPECT_EQ(row.has(TypeRow::kScalar), is_scalar_type(db, t)) << i;
        // Integer, enumeration and physical types count as checkable; floating types do not, and
        // have their bounds tested further down.
        EXPECT_EQ(row.has(TypeRow::kCheckable), sema::is_discrete_type(db, t) ||
                                                    bd.kind() == sema::TypeKind::Physical)
            << i;
        EXPECT_EQ(row.has(TypeRow::kIntegerClass), sema::is_integer_class_type(db, t)) << i;
        EXPECT_EQ(row.has(TypeRow::kFloatingClass), sema::is_floating_class_type(db, t)) << i;
        if (const auto* a = bd.get_if<sema::ArrayDef>()) {
            EXPECT_EQ(row.element, a->element) << i;
            // The row keeps the type of the first index only, while dims gives the number of
            // indexes. For a two-dimensional array the second index type has to be found
            // elsewhere.
            if (!a->indexes.empty()) {
                EXPECT_EQ(row.index, a->indexes[0]) << i;
            }
            EXPECT_EQ(row.dims, a->indexes.size()) << i;
        }
        if (const auto* r = bd.get_if<sema::RecordDef>()) {
            // Stops before the loop, which would otherwise read past the design's element list if
            // the row claimed too many fields.
            ASSERT_EQ(row.field_count, r->elements.size()) << i;
            for (uint32_t k = 0; k < row.field_count; ++k)
                EXPECT_EQ(types.field_type(row, k), r->elements[k].type) << i;
            // The first position past the end must give none, not the first field of the next
            // record in a shared table.
            EXPECT_EQ(types.field_type(row, row.field_count), TypeId::none()) << i;
        }
        // Looks at the type itself and not at its base. A subtype of REAL is thus in the floating
        // class but lacks kFloatingDef, and its limits come from its constraint.
        if (const auto* f = db.types[t].get_if<sema::FloatingDef>()) {
            EXPECT_TRUE(row.has(TypeRow::kFloatingDef)) << i;
            EXPECT_EQ(row.real_low, f->low) << i;
            EXPECT_EQ(row.real_high, f->high) << i;
        } else {
            EXPECT_FALSE(row.has(TypeRow::kFloatingDef)) << i;
        }
    }
    // An id outside the table, none among them, has an empty row.
    const TypeRow& none = types[TypeId::none()];
    // Lookups with no type need no test beforehand: the flags are clear and asking for a field
    // gives none.
    EXPECT_FALSE(none.is_array() || none.is_record() || none.has(TypeRow::kScalarLike));
    EXPECT_EQ(types.field_type(none, 0), TypeId::none());
    // The subtypes the interpreter asks most.
    const auto& st = std_types();
    EXPECT_EQ(types[st.natural].base, st.integer);
    EXPECT_TRUE(types[st.natural].has(TypeRow::kCheckable));
    EXPECT_EQ(types[st.std_ulogic_vector].element, st.std_ulogic);
    EXPECT_TRUE(types[st.rec].is_record());
}

// Constrained subtypes of every shape the run time asks: ranges (integer, real, from a type
// mark, reversed), index constraints with open entries and element constraints, record
// constraints with nested ones, and types holding protected objects.
constexpr std::string_view kShapes = R"(
package shapes is
    subtype byte_int is integer range 0 to 255;
    subtype unit_real is real range 0.0 to 1.0;
    subtype down_real is real range 1.0 downto -1.0;
    subtype back_real is real range unit_real'reverse_range;
    subtype same_real is unit_real;
    type words is array (natural range <>) of bit_vector;
    subtype bytes is words(0 to 3)(7 downto 0);
    subtype any_bytes is words(open)(7 downto 0);
    type grid is array (natural range <>, natural range <>) of bit;
    subtype grid2 is grid(0 to 1, 3 downto 0);
    type pair is record
        a : bit_vector;
        b : words;
        n : integer;
    end record;
    subtype fixed_pair is pair(a(0 to 2), b(0 to 1)(3 downto 0));
    type pairs is array (natural range <>) of pair;
    subtype fixed_pairs is pairs(0 to 1)(a(1 to 4), b(0 to 0)(1 downto 0));
    type counter is protected
        procedure bump;
    end protected;
end package;
package body shapes is
    type counter is protected body
        variable n : integer := 0;
        procedure bump is begin n := n + 1; end procedure;
    end protected body;
end package body;
)";

// Whether the lowered constraint `k` has the shape of `c`, ranges and nested constraints alike.
bool same_constraint(const RunTypes& types, uint32_t k, const sema::Constraint& c) {
    // A null result stands for "no constraint" and matches just that kind in the design.
    const RunConstraint* r = types.constraint_at(k);
    if (!r) return c.kind == sema::ConstraintKind::None;
    if (static_cast<int>(r->kind) != static_cast<int>(c.kind)) return false;
    switch (c.kind) {
        case sema::ConstraintKind::Range:
            // Ranges are compared by id, not by bounds; the lowered table refers to the same
            // analysed expressions.
            return r->range == c.range;
        case sema::ConstraintKind::Index: {
            if (r->index_count != c.indexes.size()) return false;
            // An open index is an empty optional in the design and RangeId::none() in the table.
            // For any_bytes, words(open)(7 downto 0), the single index is none and the element
            // constraint carries the range.
            for (uint32_t i = 0; i < r->index_count; ++i)
                if (types.index_range(*r, i) != (c.indexes[i] ? *c.indexes[i] : sema::RangeId::none()))
                    return false;
            // Both sides must agree on whether an element constraint exists before the recursion
            // goes one level down. For bytes it compares (0 to 3) here and (7 downto 0) in the
            // nested call.
            if (!c.element) return r->element == RunConstraint::kNone;
            return r->element != RunConstraint::kNone && same_constraint(types, r->element, *c.element);
        }
        case sema::ConstraintKind::Record: {
            // Counts the constrained elements, since the table stores entries for those alone. For
            // fixed_pair, a and b make two entries although the record has three fields.
            uint32_t n = 0;
            for (const auto& e : c.elements) {
                if (!e.constraint) continue;
                // Checked before indexing, because the entries lie in one shared array and reading
                // further would compare with those of another constraint.
                if (n >= r->field_count) return false;
                const FieldConstraint& f = types.field_constraints[r->first_field + n++];
                if (f.position != e.position || !same_constraint(types, f.constraint, *e.constraint))
                    return false;
            }
            // Entries left over in the table are a mismatch too.
            return n == r->field_count;
        }
        case sema::ConstraintKind::None:
            return true;
    }
    return false;
}

// Works out the expected flag independently, going through array elements and record fields. An
// access type ends the search with false, which also keeps a record that points to its own type
// from recursing forever.
bool holds_protected(const sema::Db& db, TypeId t) {
    const sema::TypeDef& d = db.types[sema::base_type(db, t)];
    if (const auto* a = d.get_if<sema::ArrayDef>()) return holds_protected(db, a->element);
    if (const auto* r = d.get_if<sema::RecordDef>()) {
        for (const auto& e : r->elements)
            if (holds_protected(db, e.type)) return true;
        return false;
    }
    return d.kind() == sema::TypeKind::Protected;
}

// The constraints, ranges and flags the run time reads in place of the analysed subtypes.
TEST(RunTypes, SubtypesKeepTheirConstraintsAndRanges) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    ASSERT_TRUE(sema::add_source_file(design, "work", "shapes.vhd", std::string(kShapes), false,
                                      sema::VhdlVersion::Vhdl2008));
    const sema::Db& db = design.db;
    const RunTypes types = lower_types(db);
    // Which shapes the package gave: each must be there for the comparison to mean anything.
    bool range = false, element = false, open = false, record = false, nested_record = false,
         real_explicit = false, real_mark = false, protected_type = false;
    for (uint32_t i = 0; i < db.types.size(); ++i) {
        const TypeId t(i);
        const TypeRow& row = types[t];
        const sema::TypeDef& own = db.types[t];
        // Uses the type's own definition, unlike the shape data, because a constraint belongs to
        // the one subtype that states it.
        if (const auto* s = own.get_if<sema::SubtypeDef>()) {
            EXPECT_EQ(row.parent, s->parent) << i;
            EXPECT_TRUE(same_constraint(types, row.constraint, s->constraint)) << i;
            range = range || s->constraint.kind == sema::ConstraintKind::Range;
            element = element || (s->constraint.kind == sema::ConstraintKind::Index && s->constraint.element);
            for (const auto& x : s->constraint.indexes) open = open || !x;
            record = record || s->constraint.kind == sema::ConstraintKind::Record;
            nested_record = nested_record || (s->constraint.element &&
                                              s->constraint.element->kind == sema::ConstraintKind::Record);
            if (s->constraint.kind == sema::ConstraintKind::Range) {
                const sema::AnalyzedRange& r = db.exprs[s->constraint.range];
                // A range constraint gets a bounds entry whether the subtype is real or integer.
                // The check must stop the test, as the next line uses the value as an index.
                ASSERT_NE(row.real_bounds, RunConstraint::kNone) << i;
                const RealBounds& b = types.real_bounds[row.real_bounds];
                if (r.kind == sema::RangeKind::Explicit) {
                    EXPECT_EQ(b.kind, RealBounds::kExplicit) << i;
                    // The bounds keep their source order and flip tells the direction: down_real
                    // has 1.0 on the left, -1.0 on the right and flip set.
                    EXPECT_EQ(b.left, r.left()) << i;
                    EXPECT_EQ(b.right, r.right()) << i;
                    EXPECT_EQ(b.flip, r.descending()) << i;
                    real_explicit = real_explicit || (sema::is_floating_class_type(db, t) && r.descending());
                } else if (r.kind == sema::RangeKind::TypeRange) {
                    EXPECT_EQ(b.kind, RealBounds::kTypeRange) << i;
                    // For back_real the entry stores the mark unit_real and sets flip for
                    // 'reverse_range, instead of copying the bounds of that type.
                    EXPECT_EQ(b.mark, r.type_mark()) << i;
                    EXPECT_EQ(b.flip, r.reverse()) << i;
                    real_mark = real_mark || (sema::is_floating_class_type(db, t) && r.reverse());
                }
            } else {
                // A subtype without a range constraint of its own, such as an array subtype, must
                // not point at bounds.
                EXPECT_EQ(row.real_bounds, RunConstraint::kNone) << i;
            }
        } else {
            EXPECT_EQ(row.constraint, RunConstraint::kNone) << i;
        }
        std::optional<std::pair<int64_t, int64_t>> own_range;
        // A type has one definition, so at most one of these cases applies. An enumeration runs
        // from 0 to its literal count less one: BIT, with two literals, gives 0 to 1. A subtype
        // matches none of them and must have kIntRange clear, even if it is byte_int.
        if (const auto* e = own.get_if<sema::EnumerationDef>())
            own_range = {0, static_cast<int64_t>(e->literals.size()) - 1};
        if (const auto* n = own.get_if<sema::IntegerDef>()) own_range = {n->low, n->high};
        if (const auto* p = own.get_if<sema::PhysicalDef>()) own_range = {p->low, p->high};
        if (own.kind() == sema::TypeKind::UniversalInteger) own_range = {INT64_MIN, INT64_MAX};
        EXPECT_EQ(row.has(TypeRow::kIntRange), own_range.has_value()) << i;
        if (own_range) {
            EXPECT_EQ(row.low, own_range->first) << i;
            EXPECT_EQ(row.high, own_range->second) << i;
        }
        EXPECT_EQ(row.has(TypeRow::kCharacterArray), sema::is_character_array(db, t)) << i;
        // The design may have no std_ulogic, in which case the flag must be clear throughout.
        // Comparing the base gives subtypes of it the flag as well.
        EXPECT_EQ(row.has(TypeRow::kStdUlogic),
                  db.standard_types.std_ulogic && row.base == *db.standard_types.std_ulogic) << i;
        EXPECT_EQ(row.has(TypeRow::kHoldsProtected), holds_protected(db, t)) << i;
        protected_type = protected_type || row.kind == RunKind::Protected;
        EXPECT_EQ(row.has(TypeRow::kReturnSubtype), db.return_subtypes.contains(t)) << i;
        if (const auto* r = db.types[row.base].get_if<sema::RecordDef>()) {
            // Names sit in a shared array from first_field on, in the order of the record's
            // elements; a record subtype is checked against the elements of its base.
            for (uint32_t k = 0; k < r->elements.size(); ++k)
                EXPECT_EQ(types.field_names[row.first_field + k], r->elements[k].name) << i;
        }
    }
    // Without this, the loop would pass just as well if analysis stopped producing one of the
    // shapes.
    EXPECT_TRUE(range && element && open && record && nested_record && real_explicit && real_mark &&
                protected_type);
}

}  // namespace
}  // namespace vexa::sim
