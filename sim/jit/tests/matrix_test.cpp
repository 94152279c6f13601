// Whole variables of several dimensions in compiled code: the shape test of a shared copy and
// VHDL equality, over rows held as bytes, words and values.

#include <gtest/gtest.h>

#include "sim/jit/runtime.h"
#include "sim/tests/value_fixtures.h"

namespace vexa::sim {
namespace {

using test::int_vals;
using test::int_words;
using test::ints;

// Rows `rows` (each an array value) as a matrix with index range left, dir.
Value rows_of(std::vector<Value> rows, int64_t left = 0, Dir dir = Dir::To) {
    Value m = ints({}, left, dir);
    Array& a = array_make_mut(m);
    a.elems.kind = ArrayElems::Kind::Vals;
    a.elems.vals = std::move(rows);
    return m;
}

TEST(MatrixValues, ShapesAndEquality) {
    const Value m = rows_of({ints({1, 2}), ints({3, 4})});
    struct Case {
        const char* name;
        Value other;
        bool same_shape;
        std::optional<bool> equal;
    };
    const Case cases[] = {
        {"itself", m, true, true},
        {"rows held as words and values", rows_of({int_words({1, 2}), int_vals({3, 4})}), true, true},
        {"one element differs", rows_of({ints({1, 2}), ints({3, 5})}), true, false},
        {"other row bounds, the same lengths", rows_of({ints({1, 2}, 5, Dir::Downto), ints({3, 4}, 5, Dir::Downto)}),
         false, true},
        {"another outer range", rows_of({ints({1, 2}), ints({3, 4})}, 1), false, true},
        {"a row of another length", rows_of({ints({1, 2}), ints({3, 4, 0})}), false, false},
        {"fewer rows", rows_of({ints({1, 2})}), false, false},
        {"a row that is no array", rows_of({ints({1, 2}), Value::of_int(3)}), false, std::nullopt},
        {"an element that is no integer", rows_of({ints({1, 2}), rows_of({Value::of_int(3), Value::of_real(1.0)})}),
         true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(same_shape(m.array(), c.other.array()), c.same_shape);
        EXPECT_EQ(arrays_equal(m.array(), c.other.array()), c.equal);
    }
    // Three dimensions: planes of rows.
    const Value cube = rows_of({m, rows_of({ints({5, 6}), ints({7, 8})})});
    const Value other = rows_of({m, rows_of({ints({5, 6}), int_words({7, 9})})});
    EXPECT_TRUE(same_shape(cube.array(), other.array()));
    EXPECT_EQ(arrays_equal(cube.array(), other.array()), false);
    EXPECT_EQ(arrays_equal(cube.array(), cube.array()), true);
}

}  // namespace
}  // namespace vexa::sim
