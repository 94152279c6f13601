#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/debug_form.h"
#include "sim/lower.h"
#include "sim/predefined.h"
#include "sim/signal_bytes.h"
#include "sim/tests/value_fixtures.h"
#include "sim/text.h"
#include "sim/value.h"
#include "sim/value_parts.h"

// Integer arrays held as Words and as Vals give the same results under every array operation;
// the operations that keep integers keep the Words form.

namespace vexa::sim {
namespace {

using namespace test;

// A value's elements and bounds, whatever its storage form; records and nested arrays by parts.
std::string shape_text(const Value& v) {
    if (v.is_record()) {
        std::string out = "rec(";
        for (const Value& f : v.fields()) out += shape_text(f) + ";";
        return out + ")";
    }
    if (!v.is_array()) return debug_text(v);
    const Array& a = v.array();
    std::string out = std::to_string(a.left) + (a.dir == Dir::To ? " to [" : " downto [");
    for (uint64_t i = 0; i < a.length(); ++i) out += shape_text(array_get(a, i)) + ",";
    return out + "]";
}

std::string image_text(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) out += std::to_string(b) + ".";
    return out;
}

// The kernel image of `v` for a signal of `repr`, as a text value.
Value signal_image(kernel::SignalRepr repr, const Value& v) {
    auto k = store_signal_bytes(repr, v);
    if (!k) return string_value(k.error());
    return string_value(image_text(std::vector<uint8_t>(k->bytes().begin(), k->bytes().end())));
}

// The image `encode` gives of `v`, as a text value.
Value encoded(void (*encode)(const Value&, std::vector<uint8_t>&), const Value& v) {
    std::vector<uint8_t> image;
    encode(v, image);
    return string_value(image_text(image));
}

const int64_t kBig = int64_t{1} << 40;

struct Case {
    const char* name;
    std::function<Value(Value)> op;
    bool keeps_words;  // the result of a Words operand is Words
};

TEST(ArrayForms, WordsAndValsAgreeOnEveryOperation) {
    const Case cases[] = {
        {"index read", [](Value v) { return array_get(v, 2); }, false},
        {"index read, checked", [](Value v) { return *index_array(v, 12); }, false},
        {"integer store",
         [](Value v) {
             array_set(array_make_mut(v), 1, Value::of_int(-7));
             return v;
         },
         true},
        {"byte store",
         [](Value v) {
             array_set(array_make_mut(v), 0, Value::of_int(3));
             return v;
         },
         true},
        {"real store turns values",
         [](Value v) {
             array_set(array_make_mut(v), 3, Value::of_real(0.5));
             return v;
         },
         false},
        {"nested store", [](Value v) { const int64_t i[] = {13}; return *store_array_element(v, i, Value::of_int(kBig)); }, true},
        {"slice", [](Value v) { return array_slice_copy(as_array(v), 1, 3, 5, Dir::Downto); }, true},
        {"checked slice", [](Value v) { return *slice_array(as_array(v), 11, Dir::To, 12); }, true},
        {"empty slice", [](Value v) { return *slice_array(as_array(v), 12, Dir::To, 11); }, false},
        {"slice store of words",
         [](Value v) { return *store_array_slice(v, 11, Dir::To, 12, int_words({kBig, 9})); }, true},
        {"slice store of bytes", [](Value v) { return *store_array_slice(v, 12, Dir::To, 13, ints({1, 2})); }, true},
        {"slice store of vals", [](Value v) { return *store_array_slice(v, 10, Dir::To, 11, int_vals({4, 5})); }, true},
        {"concatenation with bytes and an element",
         [](Value v) {
             const Value b = ints({1, 2});
             const Value e = Value::of_int(-1);
             const ConcatPart parts[] = {ConcatPart::of_array(as_array(b)), ConcatPart::of_array(as_array(v)),
                                         ConcatPart::of_element(e)};
             return concat_values(0, Dir::To, parts);
         },
         true},
        {"concatenation with a real",
         [](Value v) {
             const Value e = Value::of_real(2.0);
             const ConcatPart parts[] = {ConcatPart::of_array(as_array(v)), ConcatPart::of_element(e)};
             return concat_values(0, Dir::To, parts);
         },
         false},
        {"rebounded", [](Value v) { return with_array_bounds(v, 3, Dir::Downto); }, true},
        {"conformed", [](Value v) { return *conform_array(int_vals({0, 0, 0, 0}, 7, Dir::Downto), v); }, true},
        {"in a record field, copied and changed",
         [](Value v) {
             Value r = Value::record({Value::of_int(1), v});
             Value copy = r;
             array_set(array_make_mut(record_make_mut(copy)[1]), 0, Value::of_int(kBig));
             return Value::record({r, copy});
         },
         false},
        {"words round trip",
         [](Value v) {
             std::vector<uint8_t> image;
             encode_value_words(v, image);
             uint64_t at = 0;
             return decode_value_words(v, image, at);
         },
         true},
        {"words image", [](Value v) { return encoded(encode_value_words, v); }, false},
        {"byte image", [](Value v) { return encoded(encode_value_bytes, v); }, false},
        {"logic signal image",
         [](Value v) { return signal_image(kernel::SignalRepr{kernel::ReprKind::Logic, false, 4}, v); }, false},
        {"composite signal image", [](Value v) { return signal_image(kernel::SignalRepr::bytes(32), v); }, false},
        {"scalar count", [](Value v) { return Value::of_int(static_cast<int64_t>(scalar_count(v))); }, false},
        {"text bytes", [](Value v) { return string_value(value_bytes(v)); }, false},
        {"element shape", [](Value v) { return *element_shape(v); }, false},
    };
    const int64_t xs[] = {300, kBig, 0, -5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value words = int_words({xs[0], xs[1], xs[2], xs[3]}, 10);
        Value vals = int_vals({xs[0], xs[1], xs[2], xs[3]}, 10);
        const Value kept = words;  // shared: an operation changes its own copy
        const Value w = c.op(words);
        const Value v = c.op(vals);
        EXPECT_EQ(shape_text(w), shape_text(v));
        EXPECT_TRUE(value_eq(w, v) || (!w.is_array() && !w.is_record())) << debug_text(w);
        if (c.keeps_words) {
            EXPECT_TRUE(as_array(w).elems.is_words()) << debug_text(w);
        }
        EXPECT_EQ(shape_text(kept), shape_text(int_vals({xs[0], xs[1], xs[2], xs[3]}, 10)));
        EXPECT_TRUE(as_array(kept).elems.is_words());
    }
}

TEST(ArrayForms, RelationsAcrossForms) {
    struct Row {
        Value a, b;
        int order;  // of a against b
    };
    const Row rows[] = {
        {int_words({1, kBig}), int_vals({1, kBig}), 0},
        {int_words({1, 2}), ints({1, 2}), 0},
        {int_words({1, 2}), int_words({1, 2}, 5, Dir::Downto), 0},
        {int_words({1, -2}), int_vals({1, 2}), -1},
        {int_words({3}), int_vals({2, kBig}), 1},
        {int_words({2}), ints({2, 0}), -1},
        {int_words({}), int_vals({}), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(debug_text(r.a) + " against " + debug_text(r.b));
        const std::weak_ordering c = compare_values(r.a, r.b);
        EXPECT_EQ(c < 0 ? -1 : c > 0 ? 1 : 0, r.order);
        EXPECT_EQ(compare_values(r.b, r.a) == 0, r.order == 0);
        EXPECT_EQ(value_eq(r.a, r.b), r.order == 0);
        EXPECT_EQ(value_eq(r.b, r.a), r.order == 0);
    }
    EXPECT_TRUE(same_folded_value(int_words({1, kBig}), int_vals({1, kBig})));
    EXPECT_FALSE(same_folded_value(int_words({1, kBig}), int_words({1, 2})));
}

TEST(ArrayForms, BuildersChooseWordsForLargeIntegers) {
    struct Row {
        const char* name;
        Value v;
        ArrayElems::Kind kind;
    };
    std::vector<Value> mixed = {Value::of_int(1), Value::of_real(2.0)};
    const Value big = Value::of_int(kBig);
    const ConcatPart parts[] = {ConcatPart::of_element(big)};
    Value widened = ints({1, 2});
    array_set(array_make_mut(widened), 1, Value::of_int(256));
    Value narrowed = int_words({kBig});
    array_set(array_make_mut(narrowed), 0, Value::of_int(1));
    std::vector<uint8_t> small_image;
    encode_value_words(int_words({1, 255}), small_image);
    uint64_t at = 0;
    const Row rows[] = {
        {"values", array_from_values({Value::of_int(1), Value::of_int(-1)}, 0, Dir::To), ArrayElems::Kind::Words},
        {"values with a real", array_from_values(std::move(mixed), 0, Dir::To), ArrayElems::Kind::Vals},
        {"filled", array_filled(0, Dir::To, Value::of_int(-2147483648), 3), ArrayElems::Kind::Words},
        {"concatenated", concat_values(0, Dir::To, parts), ArrayElems::Kind::Words},
        {"a byte array given a large integer", widened, ArrayElems::Kind::Words},
        {"words given a small one", narrowed, ArrayElems::Kind::Words},
        {"decoded small integers", decode_value_words(int_words({0, 0}), small_image, at), ArrayElems::Kind::Bytes},
    };
    for (const Row& r : rows) EXPECT_EQ(as_array(r.v).elems.kind, r.kind) << r.name << ": " << debug_text(r.v);
    EXPECT_EQ(debug_text(int_words({kBig, -1})), "Array(Array { left: 0, dir: To, elems: Words([1099511627776, -1]), row: None })");
}

}  // namespace
}  // namespace vexa::sim
