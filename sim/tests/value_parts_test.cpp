/*
 * Exercises the functions that read, slice, replace and resolve parts of composite values.
 * Problems in the simulated model, such as an index out of range, come back as error texts that
 * are compared word for word, while misuse by the caller throws InternalError. Composites share
 * their payload between copies, so many tests keep a second handle to the same value and check
 * that a store leaves it alone. Two further rules recur: a stored array takes the bounds of the
 * array it replaces, and values are matched by position, not by index.
 */
#include <gtest/gtest.h>

#include "platform/check.h"
#include "sim/tests/value_fixtures.h"
#include "sim/value_parts.h"

namespace vexa::sim {
namespace {

using namespace test;

// Folds both outcomes into one string so that a table needs a single result column. The "ok: "
// prefix keeps a value's text from passing for an error.
std::string error_of(const EvalResult& r) {
    return r ? "ok: " + debug_text(*r) : r.error();
}

// The index is one in the array's own range, not a position: in 5 downto 3, index 3 is the third
// element. INT64_MIN is there because its distance from the left bound 1 does not fit int64, yet
// it must still be reported as out of range.
TEST(ValueParts, IndexArray) {
    struct Case {
        Value v;
        int64_t index;
        std::string result;
    };
    const Case cases[] = {
        {str("abc"), 3, "ok: Int(99)"},
        {str("abc"), 4, "index 4 is out of the range 1 to 3"},
        {ints({1, 2, 3}, 5, Dir::Downto), 6, "index 6 is out of the range 5 downto 3"},
        {ints({1, 2, 3}, 5, Dir::Downto), 3, "ok: Int(3)"},
        {str("", 1), 1, "index 1 is out of the range 1 to 0"},
        {str("abc"), INT64_MIN, "index -9223372036854775808 is out of the range 1 to 3"},
        {int_vals({7, 8}, -1), 0, "ok: Int(8)"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(index_array(c.v, c.index)), c.result);
    // A value that is no array is the caller's mistake, so it throws instead of returning an error
    // text.
    EXPECT_THROW((void)index_array(Value::of_int(1), 0), InternalError);
}

TEST(ValueParts, SliceArray) {
    Value v = ints({0, 1, 2, 3, 4, 5, 6, 7});
    Value down = ints({0, 1, 2, 3, 4, 5, 6, 7}, 7, Dir::Downto);
    struct Case {
        const Value* a;
        int64_t l;
        Dir d;
        int64_t r;
        std::string result;
    };
    // Whether the slice is null is settled first. 5 to 2 on the descending array is null, so
    // neither its direction nor its bounds are checked and it keeps the bounds as written; even
    // 100 downto 101 passes. Only then must the direction match and each bound lie in range, the
    // left one being reported first. In 7 downto 0, index 5 is position 7 - 5 = 2, so 5 downto 4
    // yields 2 and 3.
    const Case cases[] = {
        {&v, 2, Dir::To, 5,
         "ok: Array(Array { left: 2, dir: To, elems: Bytes([2, 3, 4, 5]), row: None })"},
        {&v, 5, Dir::Downto, 2, "the direction of a slice must match its prefix"},
        {&v, 5, Dir::To, 2, "ok: Array(Array { left: 5, dir: To, elems: Bytes([]), row: None })"},
        {&down, 5, Dir::To, 2,
         "ok: Array(Array { left: 5, dir: To, elems: Bytes([]), row: None })"},
        {&down, 100, Dir::Downto, 101,
         "ok: Array(Array { left: 100, dir: Downto, elems: Bytes([]), row: None })"},
        {&v, 6, Dir::To, 9, "slice bound 9 is out of the range 0 to 7"},
        {&v, -1, Dir::To, 3, "slice bound -1 is out of the range 0 to 7"},
        {&down, 5, Dir::Downto, 4,
         "ok: Array(Array { left: 5, dir: Downto, elems: Bytes([2, 3]), row: None })"},
        {&v, INT64_MIN, Dir::To, INT64_MAX,
         "slice bound -9223372036854775808 is out of the range 0 to 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of(slice_array(as_array(*c.a), c.l, c.d, c.r)), c.result);
}

TEST(ValueParts, ConformArray) {
    Value target = ints({0, 0, 0, 0}, 7, Dir::Downto);
    Value v = ints({1, 2, 3, 4}, 1, Dir::To);
    // A second handle on the payload, so that conform_array may not change the bounds in place.
    Value keep = v;
    EvalResult r = conform_array(target, v);
    ASSERT_TRUE(r);
    EXPECT_EQ(as_array(*r).left, 7);
    EXPECT_EQ(as_array(*r).dir, Dir::Downto);
    EXPECT_EQ(elements(*r), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(as_array(keep).left, 1);  // a shared value is copied, not changed

    // Same bounds: the value itself.
    Value same = ints({5, 6, 7, 8}, 7, Dir::Downto);
    EvalResult s = conform_array(target, same);
    ASSERT_TRUE(s);
    // Equal bounds cost no copy; the result shares the payload it was given.
    EXPECT_TRUE(s->same_payload(same));

    EXPECT_EQ(error_of(conform_array(target, ints({1, 2, 3}))),
              "length mismatch: a value of length 3 for an element of length 4");
    // Bounds are conformed only between two arrays. If either side is something else, the value
    // passes through and no error arises.
    EXPECT_EQ(error_of(conform_array(target, Value::of_int(3))), "ok: Int(3)");
    EXPECT_EQ(error_of(conform_array(Value::of_int(0), ints({1}))),
              "ok: Array(Array { left: 0, dir: To, elems: Bytes([1]), row: None })");
}

TEST(ValueParts, StoreArraySlice) {
    const std::vector<int64_t> expect{0, 0, 0, 0, 4, 3, 2, 1};
    // 8 elements 7 downto 0; slice 3 downto 0 takes 4, 3, 2, 1 at positions 4 to 7.
    for (bool vals : {false, true}) {
        // Both rounds store the same numbers, once from Bytes and once from Vals. The target must
        // end as Bytes each time, so the storage form of the source does not leak into it.
        Value whole = ints({0, 0, 0, 0, 0, 0, 0, 0}, 7, Dir::Downto);
        Value other = whole;
        Value value = vals ? int_vals({4, 3, 2, 1}) : ints({4, 3, 2, 1});
        EvalResult r = store_array_slice(whole, 3, Dir::Downto, 0, value);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(elements(*r), expect);
        EXPECT_EQ(as_array(*r).elems.is_bytes(), true);
        EXPECT_EQ(elements(other), (std::vector<int64_t>(8, 0)));
    }

    // The calls below reuse this array and expect zeros wherever they did not write, so a store
    // must leave its argument as it was and return the change.
    Value whole = ints({0, 0, 0, 0});
    EXPECT_EQ(error_of(store_array_slice(whole, 0, Dir::To, 3, ints({1, 2, 3}))),
              "a value of length 3 is assigned to a slice of length 4");
    // 3 to 2 is a null slice: with an empty value it succeeds and changes nothing.
    EvalResult empty = store_array_slice(whole, 3, Dir::To, 2, ints({}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(elements(*empty), (std::vector<int64_t>{0, 0, 0, 0}));
    // The lengths agree, so the store gets as far as the elements and names the first index
    // outside, 4, not the bound 5.
    EXPECT_EQ(error_of(store_array_slice(whole, 2, Dir::To, 5, int_vals({1, 2, 3, 4}))),
              "slice index 4 is outside the range 0 to 3");
    EXPECT_EQ(error_of(store_array_slice(Value::of_int(0), 0, Dir::To, 0, ints({1}))),
              "slicing a value that is not an array");
    // The full int64 range holds 2^64 elements, one more than uint64 can count, so the length in
    // the message needs wider arithmetic.
    EXPECT_EQ(error_of(store_array_slice(whole, INT64_MIN, Dir::To, INT64_MAX, ints({1}))),
              "a value of length 1 is assigned to a slice of length 18446744073709551616");

    // A slice written in the other direction stores the value's first element at its left bound.
    EvalResult other_dir = store_array_slice(whole, 2, Dir::Downto, 1, ints({8, 9}));
    ASSERT_TRUE(other_dir);
    // 8 goes to index 2, the slice's left bound, and 9 to index 1, which reads as 0, 9, 8, 0 in
    // position order.
    EXPECT_EQ(elements(*other_dir), (std::vector<int64_t>{0, 9, 8, 0}));

    // A value that does not fit a byte turns the target into Vals.
    EvalResult wide = store_array_slice(whole, 0, Dir::To, 1, ints({300, 1}));
    ASSERT_TRUE(wide);
    EXPECT_EQ(elements(*wide), (std::vector<int64_t>{300, 1, 0, 0}));

    // Rows stored into a slice of an array of arrays are conformed to the old rows.
    Value rows = array_from_values({ints({0, 0}, 1), ints({0, 0}, 1)}, 0, Dir::To);
    EvalResult conformed = store_array_slice(
        rows, 0, Dir::To, 1, array_from_values({ints({1, 2}, 5), ints({3, 4}, 9)}, 0, Dir::To));
    ASSERT_TRUE(conformed);
    // The row arrived with left bound 9 and now has the old row's 1.
    EXPECT_EQ(as_array(array_get(*conformed, 1)).left, 1);
    EXPECT_EQ(error_of(store_array_slice(rows, 0, Dir::To, 0,
                                         array_from_values({ints({1})}, 0, Dir::To))),
              "length mismatch: a value of length 1 for an element of length 2");
}

// store_byte_slice writes bytes straight into the target and answers with a bool instead of an
// error text. False means that it declined and touched nothing, so the caller can still take the
// general store.
TEST(ValueParts, StoreByteSlice) {
    Value target = str("abcdef");
    Value shared = target;
    EXPECT_TRUE(store_byte_slice(target, 2, Dir::To, 3, as_array(str("XY"))));
    EXPECT_EQ(elements(target), (std::vector<int64_t>{'a', 'X', 'Y', 'd', 'e', 'f'}));
    EXPECT_EQ(elements(shared), (std::vector<int64_t>{'a', 'b', 'c', 'd', 'e', 'f'}));

    struct Case {
        int64_t l;
        Dir d;
        int64_t r;
        Value v;
    };
    // Each row breaks one condition of the byte store: the fourth has a source in Vals storage,
    // the fifth runs past index 6. As a refusal changes nothing, the loop can use the same target
    // throughout.
    const Case declined[] = {
        {3, Dir::Downto, 2, str("XY")},                                 // other direction
        {3, Dir::To, 2, str("")},                                       // null slice
        {2, Dir::To, 4, str("XY")},                                     // other length
        {2, Dir::To, 3, int_vals({1, 2})}, {6, Dir::To, 7, str("XY")},  // outside
    };
    for (const Case& c : declined) {
        EXPECT_FALSE(store_byte_slice(target, c.l, c.d, c.r, as_array(c.v)));
        EXPECT_EQ(elements(target), (std::vector<int64_t>{'a', 'X', 'Y', 'd', 'e', 'f'}));
    }
    // The value may be the target's own array.
    Value self = str("abcd");
    Value alias = self;
    // Source and target are one shared payload here, and alias keeps it alive while self is
    // written.
    EXPECT_TRUE(store_byte_slice(self, 1, Dir::To, 4, as_array(alias)));
    EXPECT_EQ(elements(self), (std::vector<int64_t>{'a', 'b', 'c', 'd'}));
}

TEST(ValueParts, StoreArrayElement) {
    // A 2-D array held as rows; only row 2's element 5 changes, the shared copy stays.
    Value rows = array_from_values({ints({0, 0}, 4), ints({0, 0}, 4), ints({0, 0}, 4)}, 1, Dir::To);
    Value shared = rows;
    // Indexes run from the outer array inwards. Index 2 in 1 to 3 is position 1, and index 5 in
    // rows that start at 4 is position 1 as well.
    const int64_t at[] = {2, 5};
    EvalResult r = store_array_element(rows, at, Value::of_int(9));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(elements(array_get(*r, 1)), (std::vector<int64_t>{0, 9}));
    EXPECT_EQ(elements(array_get(*r, 0)), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(elements(array_get(shared, 1)), (std::vector<int64_t>{0, 0}));
    // Only the row on the path is copied; its neighbours remain shared with the original.
    EXPECT_TRUE(array_get(*r, 0).same_payload(array_get(shared, 0)));

    const int64_t out[] = {4};
    EXPECT_EQ(error_of(store_array_element(rows, out, Value::of_int(0))),
              "index 4 is out of the range 1 to 3");
    // Index 1 finds a row, so the message gives the range of the inner array that failed, 4 to 5.
    const int64_t inner_out[] = {1, 3};
    EXPECT_EQ(error_of(store_array_element(rows, inner_out, Value::of_int(0))),
              "index 3 is out of the range 4 to 5");
    EXPECT_EQ(error_of(store_array_element(Value::of_int(0), out, Value::of_int(0))),
              "indexing a value that is not an array");
    // A new row is conformed to the old row.
    const int64_t row[] = {3};
    EvalResult moved = store_array_element(rows, row, ints({7, 8}, 0, Dir::Downto));
    ASSERT_TRUE(moved);
    EXPECT_EQ(as_array(array_get(*moved, 2)).left, 4);
    EXPECT_EQ(as_array(array_get(*moved, 2)).dir, Dir::To);
    // With no index there is no element to name, which counts as misuse and throws.
    EXPECT_THROW((void)store_array_element(rows, {}, Value::of_int(0)), InternalError);
}

TEST(ValueParts, StoreValuePart) {
    using S = PartStep;
    // record (Int, array of records (Int, Int))
    Value inner = Value::record({Value::of_int(0), Value::of_int(0)});
    Value target = Value::record({Value::of_int(1), array_from_values({inner, inner}, 0, Dir::To)});
    Value shared = target;
    // The path holds the shape alone: a field step carries its number, while an index step takes
    // the next entry of the separate index list. One path can thus serve many stores with
    // different indexes.
    const S path[] = {S::field_of(1), S::index(), S::field_of(1)};
    const int64_t idx[] = {1};
    // The target is changed through the reference, and the result tells only success or error. The
    // last argument turns conforming on or off.
    ASSERT_TRUE(store_value_part(target, path, idx, Value::of_int(5), false));
    EXPECT_EQ(debug_text(target.fields()[1]),
              "Array(Array { left: 0, dir: To, elems: Vals([Record([Int(0), Int(0)]), "
              "Record([Int(0), Int(5)])]), row: None })");
    EXPECT_EQ(debug_text(shared.fields()[1]),
              "Array(Array { left: 0, dir: To, elems: Vals([Record([Int(0), Int(0)]), "
              "Record([Int(0), Int(0)])]), row: None })");

    struct Case {
        std::vector<S> steps;
        std::vector<int64_t> indexes;
        std::string error;
    };
    Value bytes_field = Value::record({ints({1, 2}), Value::of_int(0), Value::of_int(0)});
    // The record has three fields, so 3 is the first number that does not exist. Field 0 holds
    // plain integers: one index may end there, but a second finds no composite to enter. The
    // fourth row shows that an index is checked against the array's own range, 0 to 1.
    const Case cases[] = {
        {{S::field_of(3)}, {}, "no such field"},
        {{S::field_of(0), S::index()}, {}, "an index missing"},
        {{S::field_of(0), S::index(), S::index()}, {0, 0}, "not an array of composites"},
        {{S::field_of(0), S::index()}, {2}, "index 2 is out of the range 0 to 1"},
        {{S::field_of(1), S::field_of(0)}, {}, "not a composite"},
        {{S::index()}, {0}, "not a composite"},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh handle, so one store cannot affect the next.
        Value t = bytes_field;
        StoreResult r = store_value_part(t, c.steps, c.indexes, Value::of_int(1), false);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }

    // Conforming: a whole array stored with the target's bounds, or refused by its length.
    Value t = Value::record({ints({0, 0}, 3, Dir::Downto)});
    const S field0[] = {S::field_of(0)};
    ASSERT_TRUE(store_value_part(t, field0, {}, ints({1, 2}), true));
    EXPECT_EQ(as_array(t.fields()[0]).left, 3);
    StoreResult bad = store_value_part(t, field0, {}, ints({1}), true);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "length mismatch: a value of length 1 for an element of length 2");
    // Without conforming, the new array replaces the old one as it is, so the field shrinks from
    // two elements to one.
    ASSERT_TRUE(store_value_part(t, field0, {}, ints({1}), false));
    EXPECT_EQ(as_array(t.fields()[0]).length(), 1u);

    // An empty path replaces the whole target.
    Value whole = Value::of_int(3);
    ASSERT_TRUE(store_value_part(whole, {}, {}, Value::of_real(1.0), false));
    EXPECT_TRUE(whole.is_real());
}

TEST(ValueParts, FirstPlaceOutside) {
    // record (array 7 downto 0, array 0 to 1 of array 0 to 3)
    Value row = ints({0, 0, 0, 0});
    Value whole = Value::record(
        {ints({0, 0, 0, 0, 0, 0, 0, 0}, 7, Dir::Downto), array_from_values({row, row}, 0, Dir::To)});
    using P = Place;
    struct Case {
        std::vector<Place> places;
        // The position in places of the first step that lies outside, or nothing when no bound is
        // broken. Errors of another kind, such as a missing field or a wrong direction, also give
        // nothing.
        std::optional<uint32_t> outside;
    };
    // The walk stops at the first failure: with index 2 and then 9, step 1 is reported although
    // step 2 is outside as well. A slice narrows what follows it, so index 6 fails after 5 downto
    // 2 even though the field itself reaches 7.
    const Case cases[] = {
        {{P::field_of(0), P::index(7)}, std::nullopt},
        {{P::field_of(0), P::index(8)}, 1},
        {{P::field_of(1), P::index(1), P::index(4)}, 2},
        {{P::field_of(1), P::index(2), P::index(9)}, 1},
        {{P::field_of(0), P::slice(5, Dir::Downto, 2), P::index(6)}, 2},  // outside the slice
        {{P::field_of(0), P::slice(9, Dir::Downto, 2)}, 1},
        {{P::field_of(0), P::slice(2, Dir::Downto, 9)}, std::nullopt},  // null: no bound
        {{P::field_of(0), P::slice(2, Dir::To, 9)}, std::nullopt},      // a direction error
        {{P::index(0)}, std::nullopt},                                  // not an array
        {{P::field_of(5)}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(first_place_outside(whole, c.places), c.outside);

    const Value nested = array_from_values({row, row}, 0, Dir::To);
    // The outer range is 0 to 1 and the inner 0 to 3, so inner fails at its second index and outer
    // at its first.
    const int64_t inside[] = {1, 3}, inner[] = {1, 4}, outer[] = {2, 0};
    EXPECT_FALSE(index_outside(nested, inside));
    EXPECT_TRUE(index_outside(nested, inner));
    EXPECT_TRUE(index_outside(nested, outer));
}

TEST(ValueParts, InsertValuePart) {
    // With no places to follow, the new value is the whole result.
    EXPECT_EQ(error_of(insert_value_part(Value::of_int(1), {}, Value::of_int(2))), "ok: Int(2)");
    const Place field[] = {Place::field_of(0)};
    EXPECT_EQ(error_of(insert_value_part(ints({1}), field, Value::of_int(2))), "not a record");

    // record (array 1 to 3, Int): element 2 of field 0, then a slice of field 0.
    Value whole = Value::record({ints({0, 0, 0}, 1), Value::of_int(0)});
    const Place elem[] = {Place::field_of(0), Place::index(2)};
    // The changed value is returned and whole stays as it was. Index 2 in 1 to 3 is the middle
    // element.
    EvalResult r = insert_value_part(whole, elem, Value::of_int(7));
    ASSERT_TRUE(r);
    EXPECT_EQ(elements(r->fields()[0]), (std::vector<int64_t>{0, 7, 0}));
    const Place slice[] = {Place::field_of(0), Place::slice(2, Dir::To, 3)};
    EvalResult s = insert_value_part(*r, slice, ints({8, 9}));
    ASSERT_TRUE(s);
    EXPECT_EQ(elements(s->fields()[0]), (std::vector<int64_t>{0, 8, 9}));
    // The second insert started from r, which must not show the slice written into its successor.
    EXPECT_EQ(elements(r->fields()[0]), (std::vector<int64_t>{0, 7, 0}));

    const Place out[] = {Place::field_of(0), Place::index(4)};
    EXPECT_EQ(error_of(insert_value_part(whole, out, Value::of_int(1))),
              "index 4 is out of the range 1 to 3");
    // An element replaced through an index keeps the old element's bounds.
    Value rows = array_from_values({ints({0, 0}, 4)}, 0, Dir::To);
    const Place row[] = {Place::index(0)};
    EvalResult moved = insert_value_part(rows, row, ints({1, 2}, 0, Dir::Downto));
    ASSERT_TRUE(moved);
    // The new element came as 0 downto -1 and takes the old left bound, 4.
    EXPECT_EQ(as_array(array_get(*moved, 0)).left, 4);
}

TEST(ValueParts, ResolveElementwise) {
    std::vector<std::string> calls;
    // Stands in for a resolution function and logs the values of each call. Two integers give the
    // larger one and anything else gives the first value, so the result shows which path was
    // taken.
    auto resolve = [&](std::span<const Value> values) -> EvalResult {
        std::string call;
        for (const Value& v : values) call += debug_text(v) + ";";
        calls.push_back(call);
        if (values.size() == 2 && values[0].is_int())
            return Value::of_int(std::max(values[0].int_value(), values[1].int_value()));
        return values[0];
    };
    // 'U' '1' and 'Z' '0' as std_ulogic positions.
    EvalResult r =
        resolve_elementwise(std::vector{ints({0, 3}, 7, Dir::Downto), ints({4, 2}, 1, Dir::To)}, 1,
                            resolve);
    ASSERT_TRUE(r);
    // Depth 1 calls the resolver once per position, pairing 0 with 4 and 3 with 2 although the
    // index ranges differ. The larger values, 4 and 3, form the result, which takes its bounds
    // from the first array.
    EXPECT_EQ(calls, (std::vector<std::string>{"Int(0);Int(4);", "Int(3);Int(2);"}));
    EXPECT_EQ(debug_text(*r),
              "Array(Array { left: 7, dir: Downto, elems: Bytes([4, 3]), row: None })");

    calls.clear();
    // Depth 0 hands over the arrays whole, in a single call.
    EvalResult whole = resolve_elementwise(std::vector{ints({0, 3}), ints({4, 2})}, 0, resolve);
    ASSERT_TRUE(whole);
    EXPECT_EQ(calls.size(), 1u);

    auto failing = [](std::span<const Value>) -> EvalResult {
        return std::unexpected(std::string("bad"));
    };
    // An error from the resolver comes out unchanged, and a single source still goes through the
    // resolver.
    EXPECT_EQ(error_of(resolve_elementwise(std::vector{ints({0, 3})}, 1, failing)), "bad");
}

TEST(ValueParts, ConformRowsAndElements) {
    // Row 0 already has the wanted bounds, 0 to 1; row 1 runs 5 downto 4 and has to change.
    Value rows = array_from_values({ints({1, 2}, 0), ints({3, 4}, 5, Dir::Downto)}, 0, Dir::To);
    Value shared = rows;
    EvalResult r = conform_rows(rows, 2, 0, Dir::To);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->same_payload(shared));
    EXPECT_EQ(as_array(array_get(*r, 1)).left, 0);
    EXPECT_EQ(as_array(array_get(shared, 1)).left, 5);
    EvalResult same = conform_rows(*r, 2, 0, Dir::To);
    ASSERT_TRUE(same);
    // Once the rows conform, a second pass returns the same payload and copies nothing.
    EXPECT_TRUE(same->same_payload(*r));
    EXPECT_EQ(error_of(conform_rows(rows, 3, 0, Dir::To)),
              "length mismatch: an element of length 2 for elements of length 3");

    Value target = array_from_values({ints({0, 0}, 1)}, 0, Dir::To);
    Value value = array_from_values({ints({5, 6}, 8, Dir::Downto)}, 0, Dir::To);
    auto e = conform_elements(as_array(target), as_array(value));
    ASSERT_TRUE(e);
    // The result is the list of elements, not an array: value's row 8 downto 7 now starts at 1
    // like the target's row.
    EXPECT_EQ(as_array((*e)[0]).left, 1);
    Value short_value = array_from_values({ints({5})}, 0, Dir::To);
    auto bad = conform_elements(as_array(target), as_array(short_value));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "length mismatch: a value of length 1 for an element of length 2");

    // The temporary array lives to the end of this statement, which is enough because the result
    // holds strings of its own. The callback returns an expected, so mapping an element can fail.
    auto images = map_elements<std::string>(as_array(ints({1, 2})), [](Value v) {
        return std::expected<std::string, std::string>(debug_text(v));
    });
    ASSERT_TRUE(images);
    EXPECT_EQ(*images, (std::vector<std::string>{"Int(1)", "Int(2)"}));
}

}  // namespace
}  // namespace vexa::sim
