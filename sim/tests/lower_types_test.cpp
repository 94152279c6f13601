#include "sim/lower_types.h"

#include <gtest/gtest.h>

#include "sim/interp/types.h"
#include "sim/tests/std_types.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {
namespace {

using testing::std_types;

// Every row says what the analysed design says of its type.
TEST(RunTypes, EveryRowAgreesWithTheAnalysedDesign) {
    const sema::Db& db = std_types().db();
    const RunTypes types = lower_types(db);
    ASSERT_EQ(types.rows.size(), db.types.size());
    for (uint32_t i = 0; i < db.types.size(); ++i) {
        const TypeId t(i);
        const TypeRow& row = types[t];
        const TypeId base = sema::base_type(db, t);
        const sema::TypeDef& bd = db.types[base];
        EXPECT_EQ(row.base, base) << i;
        EXPECT_EQ(static_cast<int>(row.kind), static_cast<int>(bd.kind())) << i;
        EXPECT_EQ(row.has(TypeRow::kSubtype), db.types[t].kind() == sema::TypeKind::Subtype) << i;
        EXPECT_EQ(row.has(TypeRow::kScalar), is_scalar_type(db, t)) << i;
        EXPECT_EQ(row.has(TypeRow::kCheckable), sema::is_discrete_type(db, t) ||
                                                    bd.kind() == sema::TypeKind::Physical)
            << i;
        EXPECT_EQ(row.has(TypeRow::kIntegerClass), sema::is_integer_class_type(db, t)) << i;
        EXPECT_EQ(row.has(TypeRow::kFloatingClass), sema::is_floating_class_type(db, t)) << i;
        if (const auto* a = bd.get_if<sema::ArrayDef>()) {
            EXPECT_EQ(row.element, a->element) << i;
            if (!a->indexes.empty()) {
                EXPECT_EQ(row.index, a->indexes[0]) << i;
            }
            EXPECT_EQ(row.dims, a->indexes.size()) << i;
        }
        if (const auto* r = bd.get_if<sema::RecordDef>()) {
            ASSERT_EQ(row.field_count, r->elements.size()) << i;
            for (uint32_t k = 0; k < row.field_count; ++k)
                EXPECT_EQ(types.field_type(row, k), r->elements[k].type) << i;
            EXPECT_EQ(types.field_type(row, row.field_count), TypeId::none()) << i;
        }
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
    EXPECT_FALSE(none.is_array() || none.is_record() || none.has(TypeRow::kScalarLike));
    EXPECT_EQ(types.field_type(none, 0), TypeId::none());
    // The subtypes the interpreter asks most.
    const auto& st = std_types();
    EXPECT_EQ(types[st.natural].base, st.integer);
    EXPECT_TRUE(types[st.natural].has(TypeRow::kCheckable));
    EXPECT_EQ(types[st.std_ulogic_vector].element, st.std_ulogic);
    EXPECT_TRUE(types[st.rec].is_record());
}

}  // namespace
}  // namespace vexa::sim
