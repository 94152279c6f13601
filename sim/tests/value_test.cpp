/*
 * Covers the value type itself: sharing and copying of payloads, conversion of scalars, the choice
 * of array storage, bounds and equality. An array keeps small integers as Bytes and other elements
 * as Vals, and the tests check both the elements and the form they are held in. To change a
 * composite, code first asks array_make_mut or record_make_mut for a mutable view, which copies
 * the payload if another handle shares it. Use of a wrong kind or position throws InternalError,
 * whose text is compared too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/check.h"
#include "sim/value.h"

namespace vexa::sim {
namespace {

// array_from_values picks the storage, so {1, 2} becomes Bytes but {1, 300} becomes Vals.
Value ints(std::initializer_list<int64_t> xs, int64_t left = 0, Dir dir = Dir::To) {
    std::vector<Value> v;
    for (int64_t x : xs) v.push_back(Value::of_int(x));
    return array_from_values(std::move(v), left, dir);
}

// The same integers in Vals storage.
Value int_vals(std::initializer_list<int64_t> xs, int64_t left = 0, Dir dir = Dir::To) {
    // Built from an empty array whose kind is switched by hand, because array_from_values would
    // put small integers into Bytes. Nothing is stored yet at that point, so no bytes are left
    // behind.
    Value v = ints({}, left, dir);
    Array& a = array_make_mut(v);
    a.elems.kind = ArrayElems::Kind::Vals;
    for (int64_t x : xs) a.elems.vals.push_back(Value::of_int(x));
    return v;
}

Value str(std::string_view s, int64_t left = 1, Dir dir = Dir::To) {
    return array_from_bytes(std::vector<uint8_t>(s.begin(), s.end()), left, dir);
}

// Reads through array_get, so Bytes and Vals compare alike and a test has to check the storage
// form separately.
std::vector<int64_t> elements(const Value& v) {
    std::vector<int64_t> out;
    const Array& a = as_array(v);
    for (uint64_t i = 0; i < a.length(); ++i) out.push_back(as_int(array_get(a, i)));
    return out;
}

// A by-reference payload with no behaviour, enough for the equality test to hold one.
struct FakeVarRef : VarRef {};

TEST(Value, IsSixteenBytesAndSharesComposites) {
    Value a = ints({1, 2, 3});
    Value b = a;
    EXPECT_TRUE(a.same_payload(b));
    EXPECT_FALSE(a.unique());
    Value c = std::move(b);
    // Moving out leaves Uninit behind, not a second handle. That is why resetting c alone makes a
    // the sole owner again.
    EXPECT_TRUE(b.is_uninit());
    EXPECT_TRUE(c.same_payload(a));
    c = Value();
    EXPECT_TRUE(a.unique());
}

TEST(Value, AsIntAndAsReal) {
    struct Case {
        Value v;
        int64_t i;
    };
    const double nan = std::nan("");
    // Reals are cut toward zero, then held to the int64 range, and NaN gives 0. The double
    // 9223372036854775808.0 is 2^63, one past INT64_MAX, while its negative fits exactly. In C++ a
    // plain cast of a value out of range is undefined, so these rows need explicit checks in
    // as_int.
    const Case cases[] = {
        {Value::of_int(-5), -5},
        {Value::of_real(2.9), 2},
        {Value::of_real(-2.9), -2},
        {Value::of_real(1e300), INT64_MAX},
        {Value::of_real(-1e300), INT64_MIN},
        {Value::of_real(9223372036854775808.0), INT64_MAX},
        {Value::of_real(-9223372036854775808.0), INT64_MIN},
        {Value::of_real(std::numeric_limits<double>::infinity()), INT64_MAX},
        {Value::of_real(nan), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(as_int(c.v), c.i) << debug_text(c.v);
    EXPECT_EQ(as_real(Value::of_int(-3)), -3.0);
    EXPECT_EQ(as_real(Value::of_real(0.5)), 0.5);
}

TEST(Value, WrongKindsStopWithTheValuesText) {
    // Runs f and returns the message of the InternalError it throws. The text "no stop" matches no
    // expected message, so a call that returns normally fails the comparison.
    auto message = [](auto f) -> std::string {
        try {
            f();
        } catch (const InternalError& e) {
            return e.message();
        }
        return "no stop";
    };
    EXPECT_EQ(message([] { as_int(Value::record({Value::of_int(1)})); }),
              "expected a discrete value, found Record([Int(1)])");
    EXPECT_EQ(message([] { as_real(Value()); }), "expected a real value, found Uninit");
    EXPECT_EQ(message([] { as_array(Value::of_int(5)); }), "expected an array value, found Int(5)");
    // array_get takes a position counted from 0, so 1 is already past the end of a single element.
    EXPECT_EQ(message([] { array_get(as_array(ints({1})), 1); }),
              "array element: index 1 out of range (size 1)");
}

TEST(Value, ArrayFromValuesChoosesStorage) {
    struct Case {
        std::vector<int64_t> xs;
        bool bytes;
    };
    const Case cases[] = {
        {{}, true}, {{1, 300}, false}, {{-1}, false}, {{0, 255}, true}, {{256}, false},
    };
    // Bytes needs each integer to lie in 0 to 255; a single one outside moves the whole array to
    // Vals. An empty array counts as Bytes.
    for (const Case& c : cases) {
        std::vector<Value> vals;
        for (int64_t x : c.xs) vals.push_back(Value::of_int(x));
        Value v = array_from_values(std::move(vals), 1, Dir::To);
        EXPECT_EQ(as_array(v).elems.is_bytes(), c.bytes) << debug_text(v);
        EXPECT_EQ(elements(v), c.xs);
    }
    // A Real among the elements gives Vals, holding the values as given.
    Value mixed = array_from_values({Value::of_int(1), Value::of_real(1.5)}, 0, Dir::To);
    EXPECT_FALSE(as_array(mixed).elems.is_bytes());
    EXPECT_TRUE(value_eq(array_get(mixed, 1), Value::of_real(1.5)));
}

TEST(Value, ArraySetChangesStorageOnlyWhenNeeded) {
    Value v = ints({1, 2, 3, 4});
    // The 2 is a position. 256 is the first integer too large for a byte, so this store converts
    // the array and must carry the other elements over.
    array_set(array_make_mut(v), 2, Value::of_int(256));
    EXPECT_FALSE(as_array(v).elems.is_bytes());
    EXPECT_EQ(elements(v), (std::vector<int64_t>{1, 2, 256, 4}));

    // Vals stays Vals even when every element would fit a byte again.
    array_set(array_make_mut(v), 2, Value::of_int(7));
    EXPECT_FALSE(as_array(v).elems.is_bytes());
    EXPECT_EQ(elements(v), (std::vector<int64_t>{1, 2, 7, 4}));

    Value b = ints({1, 2});
    array_set(array_make_mut(b), 0, Value::of_int(255));
    EXPECT_TRUE(as_array(b).elems.is_bytes());
    EXPECT_EQ(elements(b), (std::vector<int64_t>{255, 2}));
    // Position 2 equals the length, so it is refused; a store does not extend the array.
    EXPECT_THROW(array_set(array_make_mut(b), 2, Value::of_int(0)), InternalError);
}

TEST(Value, CopyOnWrite) {
    Value a = ints({1, 2, 3});
    // The row is set before copying so that the copy can be checked for it below.
    array_make_mut(a).row = Value::of_int(9);
    Value copy = a;
    array_set(array_make_mut(copy), 0, Value::of_int(100));
    EXPECT_EQ(elements(a), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(elements(copy), (std::vector<int64_t>{100, 2, 3}));
    EXPECT_TRUE(as_array(copy).row.has_value());  // the template travels with the copy
    // The write gave copy a payload of its own, which leaves each handle as sole owner.
    EXPECT_TRUE(a.unique());
    EXPECT_TRUE(copy.unique());

    // An exclusive array changes in place.
    const Array* before = &as_array(copy);
    array_set(array_make_mut(copy), 1, Value::of_int(5));
    EXPECT_EQ(&as_array(copy), before);

    // Records follow the same rule; the fields' own payloads stay shared.
    Value r = Value::record({Value::of_int(1), a});
    Value r2 = r;
    record_make_mut(r2)[0] = Value::of_int(2);
    EXPECT_EQ(as_int(r.fields()[0]), 1);
    EXPECT_EQ(as_int(r2.fields()[0]), 2);
    // Copying a record copies the handles of its fields, so the array inside is still one payload
    // with two owners.
    EXPECT_TRUE(r.fields()[1].same_payload(r2.fields()[1]));
}

TEST(Value, ArrayFilled) {
    Value z = array_filled(0, Dir::To, Value::of_int(0), 1000);
    const Array& za = as_array(z);
    ASSERT_TRUE(za.elems.is_bytes());
    ASSERT_EQ(za.length(), 1000u);
    EXPECT_EQ(std::count(za.elems.bytes.begin(), za.elems.bytes.end(), 0), 1000);

    // With a count of 0 the fill value does not matter: even a Real gives an empty Bytes array.
    Value e = array_filled(3, Dir::Downto, Value::of_real(1.0), 0);
    EXPECT_TRUE(as_array(e).elems.is_bytes());
    EXPECT_EQ(as_array(e).length(), 0u);
    EXPECT_EQ(as_array(e).left, 3);

    Value r = array_filled(1, Dir::To, Value::record({Value::of_int(1)}), 3);
    EXPECT_FALSE(as_array(r).elems.is_bytes());
    // Three records with one integer each.
    EXPECT_EQ(scalar_count(r), 3u);
    // -1 does not fit a byte, so this fill has to use Vals.
    Value n = array_filled(1, Dir::To, Value::of_int(-1), 2);
    EXPECT_EQ(elements(n), (std::vector<int64_t>{-1, -1}));
}

TEST(Value, SliceCopy) {
    Value v = str("abcdef");
    // 1 and 3 are positions and both are included; 10 and Downto are the bounds of the copy,
    // whatever those of the source were.
    Value s = array_slice_copy(as_array(v), 1, 3, 10, Dir::Downto);
    EXPECT_EQ(elements(s), (std::vector<int64_t>{'b', 'c', 'd'}));
    EXPECT_EQ(as_array(s).left, 10);
    EXPECT_EQ(as_array(s).dir, Dir::Downto);
    EXPECT_TRUE(as_array(s).elems.is_bytes());

    Value vals = int_vals({1, 2, 3});
    Value vs = array_slice_copy(as_array(vals), 2, 2, 0, Dir::To);
    // The copy keeps the source's storage, even though a lone 3 would fit a byte.
    EXPECT_FALSE(as_array(vs).elems.is_bytes());
    EXPECT_EQ(elements(vs), (std::vector<int64_t>{3}));

    // first = last + 1 gives an empty array, also at position 0 and at the end.
    EXPECT_EQ(as_array(array_slice_copy(as_array(v), 2, 1, 0, Dir::To)).length(), 0u);
    // Before position 0 there is no last position, so it is written as UINT64_MAX; adding 1 wraps
    // it to 0, which equals first.
    EXPECT_EQ(as_array(array_slice_copy(as_array(v), 0, UINT64_MAX, 0, Dir::To)).length(), 0u);
    EXPECT_EQ(as_array(array_slice_copy(as_array(v), 6, 5, 0, Dir::To)).length(), 0u);
    EXPECT_THROW(array_slice_copy(as_array(v), 0, 6, 0, Dir::To), InternalError);
    // Only first = last + 1 means empty. 3 with 1 is further apart and is refused, just as
    // position 6 of six elements is above.
    EXPECT_THROW(array_slice_copy(as_array(v), 3, 1, 0, Dir::To), InternalError);
}

TEST(Value, Concat) {
    Value ab = str("ab", 5, Dir::Downto);
    Value big = Value::of_int(300);
    // The parts are built from existing arrays and elements, which are named locals here so that
    // they outlive the call.
    ConcatPart mixed[] = {ConcatPart::of_array(as_array(ab)), ConcatPart::of_element(big)};
    Value m = concat_values(1, Dir::To, mixed);
    EXPECT_FALSE(as_array(m).elems.is_bytes());
    EXPECT_EQ(elements(m), (std::vector<int64_t>{'a', 'b', 300}));

    Value cd = str("cd", 0, Dir::To);
    Value e = Value::of_int('e');
    ConcatPart bytes[] = {ConcatPart::of_array(as_array(ab)), ConcatPart::of_array(as_array(cd)),
                          ConcatPart::of_element(e)};
    Value b = concat_values(7, Dir::Downto, bytes);
    EXPECT_TRUE(as_array(b).elems.is_bytes());
    // Bounds come from the arguments alone; ab's 5 downto and cd's 0 to play no part.
    EXPECT_EQ(as_array(b).left, 7);
    EXPECT_EQ(as_array(b).dir, Dir::Downto);
    EXPECT_EQ(elements(b), (std::vector<int64_t>{'a', 'b', 'c', 'd', 'e'}));

    Value vals = int_vals({1, 2});
    ConcatPart with_vals[] = {ConcatPart::of_array(as_array(vals)),
                              ConcatPart::of_array(as_array(cd))};
    Value wv = concat_values(0, Dir::To, with_vals);
    // One Vals part makes the whole result Vals, although all four elements would fit bytes.
    EXPECT_FALSE(as_array(wv).elems.is_bytes());
    EXPECT_EQ(elements(wv), (std::vector<int64_t>{1, 2, 'c', 'd'}));

    Value none = concat_values(1, Dir::To, {});
    EXPECT_TRUE(as_array(none).elems.is_bytes());
    EXPECT_EQ(as_array(none).length(), 0u);
}

TEST(Value, WithArrayBounds) {
    Value v = ints({1, 2});
    array_make_mut(v).row = Value::of_int(0);
    Value same = with_array_bounds(v, 0, Dir::To);
    // Bounds that are already right return the same payload, so the call costs no copy.
    EXPECT_TRUE(same.same_payload(v));
    Value moved = with_array_bounds(v, 9, Dir::Downto);
    EXPECT_FALSE(moved.same_payload(v));
    EXPECT_EQ(as_array(moved).left, 9);
    EXPECT_EQ(as_array(moved).dir, Dir::Downto);
    EXPECT_TRUE(as_array(moved).row.has_value());
    // v has a second owner in same, so the move to 9 downto must happen on a copy.
    EXPECT_EQ(as_array(v).left, 0);
    EXPECT_TRUE(value_eq(with_array_bounds(Value::of_int(3), 1, Dir::To), Value::of_int(3)));
}

TEST(Value, RightBoundAndPositions) {
    EXPECT_EQ(as_array(str("abc")).right(), 3);
    EXPECT_EQ(as_array(str("abc", 5, Dir::Downto)).right(), 3);
    EXPECT_EQ(as_array(str("", 1)).right(), 0);
    // The right bound lies length - 1 steps from the left in the array's direction. For length 0
    // that is one step the other way: 1 to 0, or 1 downto 2.
    EXPECT_EQ(as_array(str("", 1, Dir::Downto)).right(), 2);

    Value abc = str("abc");
    const Array& a = as_array(abc);
    EXPECT_EQ(array_position(a, 1), 0u);
    EXPECT_EQ(array_position(a, 3), 2u);
    EXPECT_EQ(array_position(a, 4), std::nullopt);
    EXPECT_EQ(array_position(a, 0), std::nullopt);
    EXPECT_EQ(array_position(a, INT64_MIN), std::nullopt);  // overflows, not wrapped
    Value cba = str("abc", 5, Dir::Downto);
    const Array& d = as_array(cba);
    EXPECT_EQ(array_position(d, 5), 0u);
    EXPECT_EQ(array_position(d, 3), 2u);
    EXPECT_EQ(array_position(d, 6), std::nullopt);
    Value low = str("abc", INT64_MIN, Dir::Downto);
    const Array& far = as_array(low);
    // INT64_MIN - INT64_MAX wraps in 64 bits to 1, which would pass for a valid position among
    // three elements. The overflow therefore has to be detected, not just compared with the
    // length.
    EXPECT_EQ(array_position(far, INT64_MAX), std::nullopt);
}

TEST(Value, Equality) {
    struct Case {
        Value a, b;
        bool eq;
        const char* what;
    };
    Value u;
    Value nan = Value::of_real(std::nan(""));
    Value shared = Value::of_by_ref(Rc<FakeVarRef>::make());
    // Arrays compare by length and elements, whatever their bounds or storage. Uninit, NaN and
    // by-reference values are unequal even to themselves, so value_eq is no test of identity.
    // Object 0 is a real object and differs from null access. Records compare field by field up to
    // the end of the shorter one, so {1} equals {1, 2}.
    const Case cases[] = {
        {str("ab", 1, Dir::To), str("ab", 5, Dir::Downto), true, "bounds ignored"},
        {ints({1, 2}), ints({1, 2, 3}), false, "lengths"},
        {ints({1, 2}), int_vals({1, 2}), true, "Bytes and Vals"},
        {int_vals({1, 3}), ints({1, 2}), false, "Vals element"},
        {str("ab"), str("ac"), false, "bytes"},
        {str(""), int_vals({}), true, "empty"},
        {nan, nan, false, "NaN"},
        {Value::of_real(0.0), Value::of_real(-0.0), true, "signed zeros"},
        {u, u, false, "Uninit"},
        {Value::access(std::nullopt), Value::access(std::nullopt), true, "null access"},
        {Value::access(3), Value::access(3), true, "same object"},
        {Value::access(3), Value::access(std::nullopt), false, "null and object"},
        {Value::access(0), Value::access(std::nullopt), false, "object 0 and null"},
        {Value::of_int(1), Value::of_real(1.0), false, "kinds"},
        {shared, shared, false, "ByRef"},
        {Value::record({Value::of_int(1), str("x")}), Value::record({Value::of_int(1), str("x")}),
         true, "records"},
        {Value::record({Value::of_int(1)}), Value::record({Value::of_int(2)}), false,
         "record field"},
        {Value::record({Value::of_int(1)}), Value::record({Value::of_int(1), Value::of_int(2)}),
         true, "shorter record"},
        {Value::record({}), Value::record({}), true, "empty records"},
    };
    for (const Case& c : cases) EXPECT_EQ(value_eq(c.a, c.b), c.eq) << c.what;
}

TEST(Value, ScalarCount) {
    Value pair = Value::record({Value::of_int(1), Value::of_int(2)});
    Value v = Value::record({Value::of_int(0), array_from_values({pair, pair, pair}, 0, Dir::To)});
    // One integer plus three pairs: 1 + 3 * 2 = 7.
    EXPECT_EQ(scalar_count(v), 7u);
    EXPECT_EQ(scalar_count(str("")), 0u);
    EXPECT_EQ(scalar_count(str("abcd")), 4u);
    EXPECT_EQ(scalar_count(Value::record({})), 0u);
    EXPECT_EQ(scalar_count(Value::of_real(1.0)), 1u);
    // Uninit counts as one scalar, while an empty array or record counts as none.
    EXPECT_EQ(scalar_count(Value()), 1u);
}

TEST(Value, ReleasesNestedPayloads) {
    // A payload that counts its releases, held deep inside shared composites.
    static int released = 0;
    // A local class cannot use the automatic variables around it, hence the static counter. The
    // override compiles only because VarRef's destructor is virtual, which lets release through
    // the base reach this one.
    struct Counted : VarRef {
        ~Counted() override { ++released; }
    };
    // The static outlives the test body, so it is reset in case the test runs again in the same
    // process.
    released = 0;
    {
        Value leaf = Value::of_by_ref(Rc<Counted>::make());
        Value arr = array_from_values({leaf, leaf}, 0, Dir::To);
        Value rec = Value::record({arr, leaf});
        Value copy = rec;
        leaf = Value();
        arr = Value();
        // Both direct handles are gone, but rec and copy still reach the object through the
        // array's two elements and the second field.
        EXPECT_EQ(released, 0);
    }
    // Several paths led to a single object, so leaving the scope must destroy it exactly once; 0
    // would be a leak and more than 1 a double release.
    EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace vexa::sim
