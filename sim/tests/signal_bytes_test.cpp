// Signal value encoding: store checks, both forms, and decoding against shapes and types.

#include "sim/signal_bytes.h"

#include <gtest/gtest.h>

#include <bit>

#include "sim/tests/std_types.h"
#include "sim/tests/value_fixtures.h"

namespace vexa::sim {
namespace {

using kernel::SignalRepr;
using test::elements;
using test::int_vals;
using test::ints;

std::vector<uint8_t> bytes_of(const KernelValue& k) {
    return {k.bytes().begin(), k.bytes().end()};
}

std::string store_error(SignalRepr repr, const Value& v) {
    auto r = store_signal_bytes(repr, v);
    EXPECT_FALSE(r.has_value());
    return r ? std::string() : r.error();
}

std::vector<uint8_t> word(uint64_t w) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

TEST(SignalBytes, StdLogicVectorIsStoredLeftElementFirst) {
    // "10ZX0110" as std_logic_vector(7 downto 0).
    const Value v = ints({3, 2, 4, 1, 2, 3, 3, 2}, 7, Dir::Downto);
    auto k = store_signal_bytes(SignalRepr::logic(8), v);
    ASSERT_TRUE(k.has_value());
    EXPECT_TRUE(k->is_inline());
    EXPECT_EQ(bytes_of(*k), (std::vector<uint8_t>{3, 2, 4, 1, 2, 3, 3, 2}));
    // The same elements held as values encode the same.
    auto kv = store_signal_bytes(SignalRepr::logic(8), int_vals({3, 2, 4, 1, 2, 3, 3, 2}, 7, Dir::Downto));
    ASSERT_TRUE(kv.has_value());
    EXPECT_EQ(*kv, *k);
}

TEST(SignalBytes, ValuesAbove32BytesGoToTheHeap) {
    for (uint32_t n : {32u, 33u}) {
        auto k = store_signal_bytes(SignalRepr::logic(n), array_filled(0, Dir::To, Value::of_int(2), n));
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->size(), n);
        EXPECT_EQ(k->is_inline(), n <= 32) << n;
    }
    auto empty = store_signal_bytes(SignalRepr::logic(0), ints({}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->is_inline());
    EXPECT_EQ(empty->size(), 0u);
}

TEST(SignalBytes, StoreChecks) {
    const Value rec = Value::record({Value::of_int(5), Value::of_real(1.5)});
    struct Case {
        SignalRepr repr;
        Value v;
        std::string message;
    };
    const Case cases[] = {
        {SignalRepr::logic(8), ints({1, 2, 3, 4, 5, 6, 7}),
         "a value of length 7 is assigned to a signal of length 8"},
        {SignalRepr::logic(1), Value::of_real(1.0),
         "cannot store Real(1.0) in a signal of kind Logic { width: 1, resolved: false }"},
        {SignalRepr::integer(), rec,
         "cannot store Record([Int(5), Real(1.5)]) in a signal of kind Int"},
        {SignalRepr::bytes(24), rec,
         "a value of 2 elements is assigned to a composite signal of 3 elements (length mismatch)"},
        {SignalRepr::logic(3), Value::record({Value::of_int(1), ints({2, 3, 4})}),
         "a value with 4 elements for a signal with 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(store_error(c.repr, c.v), c.message);

    // A real element of a scalar vector is refused; inside a record it is truncated.
    Value reals = int_vals({2, 3});
    array_set(array_make_mut(reals), 1, Value::of_real(3.7));
    EXPECT_EQ(store_error(SignalRepr::logic(2), reals),
              "cannot store Real(3.7) in an element of a std_logic vector");
    auto in_record = store_signal_bytes(SignalRepr::logic(2), Value::record({Value::of_int(2), Value::of_real(3.7)}));
    ASSERT_TRUE(in_record.has_value());
    EXPECT_EQ(bytes_of(*in_record), (std::vector<uint8_t>{2, 3}));
}

TEST(SignalBytes, ScalarsOfEachRepresentation) {
    auto b = store_signal_bytes(SignalRepr::logic(1), Value::of_int(300));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(bytes_of(*b), (std::vector<uint8_t>{44}));

    auto i = store_signal_bytes(SignalRepr::integer(), Value::of_int(-2));
    ASSERT_TRUE(i.has_value());
    EXPECT_EQ(bytes_of(*i), word(static_cast<uint64_t>(-2)));
    auto r = store_signal_bytes(SignalRepr::integer(), Value::of_real(2.5));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(bytes_of(*r), word(std::bit_cast<uint64_t>(2.5)));

    auto rec = store_signal_bytes(SignalRepr::bytes(16),
                                  Value::record({Value::of_int(7), Value::of_real(-1.0)}));
    ASSERT_TRUE(rec.has_value());
    std::vector<uint8_t> expect = word(7);
    const std::vector<uint8_t> second = word(std::bit_cast<uint64_t>(-1.0));
    expect.insert(expect.end(), second.begin(), second.end());
    EXPECT_EQ(bytes_of(*rec), expect);
}

TEST(SignalBytes, WordFormOfOtherLeaves) {
    std::vector<uint8_t> out;
    encode_value_words(Value::access(std::nullopt), out);
    encode_value_words(Value::access(5), out);
    encode_value_words(Value(), out);
    std::vector<uint8_t> expect = word(~uint64_t{0});
    for (uint64_t w : {uint64_t{5}, uint64_t{0}}) {
        const std::vector<uint8_t> x = word(w);
        expect.insert(expect.end(), x.begin(), x.end());
    }
    EXPECT_EQ(out, expect);

    uint64_t off = 0;
    EXPECT_FALSE(decode_value_words(Value::access(1), out, off).access_id().has_value());
    EXPECT_EQ(decode_value_words(Value::access(1), out, off).access_id(), std::optional<uint32_t>(5));
    EXPECT_EQ(off, 16u);
    EXPECT_TRUE(decode_value_words(Value(), out, off).is_uninit());
    EXPECT_EQ(off, 16u);
}

TEST(SignalBytes, RoundTripsThroughShapes) {
    const Value logic_shape = Value::record({ints({0, 0, 0}, 2, Dir::Downto), Value::of_int(0),
                                             array_from_values({ints({0, 0}), ints({0, 0})}, 1, Dir::To)});
    const Value logic_value = Value::record({ints({3, 2, 3}, 2, Dir::Downto), Value::of_int(1),
                                             array_from_values({ints({4, 5}), ints({6, 7})}, 1, Dir::To)});
    std::vector<uint8_t> bytes;
    encode_value(SignalRepr::logic(8), logic_value, bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 2, 3, 1, 4, 5, 6, 7}));
    uint64_t off = 0;
    const Value back = decode_logic_value(logic_shape, bytes, off);
    EXPECT_EQ(off, 8u);
    EXPECT_TRUE(value_eq(back, logic_value));
    EXPECT_EQ(back.fields()[0].array().left, 2);
    EXPECT_EQ(back.fields()[0].array().dir, Dir::Downto);

    const Value word_shape = Value::record({Value::of_int(0), Value::of_real(0), int_vals({0, 0}, 4, Dir::Downto)});
    const Value word_value = Value::record({Value::of_int(-9), Value::of_real(0.25), int_vals({300, -1}, 4, Dir::Downto)});
    std::vector<uint8_t> words;
    encode_value(SignalRepr::bytes(32), word_value, words);
    ASSERT_EQ(words.size(), 32u);
    off = 0;
    const Value wback = decode_value_words(word_shape, words, off);
    EXPECT_EQ(off, 32u);
    EXPECT_TRUE(value_eq(wback, word_value));
    EXPECT_TRUE(wback.fields()[1].is_real());
    EXPECT_EQ(wback.fields()[2].array().left, 4);
}

TEST(SignalBytes, MissingBytesDecodeAsZero) {
    const std::vector<uint8_t> three{3, 2, 4};
    uint64_t off = 0;
    const Value v = decode_logic_value(ints({0, 0, 0, 0}, 3, Dir::Downto), three, off);
    EXPECT_EQ(elements(v), (std::vector<int64_t>{3, 2, 4, 0}));
    EXPECT_EQ(v.array().left, 3);
    EXPECT_EQ(off, 4u);

    // A record of an integer and a real whose second word lies past the end.
    const std::vector<uint8_t> one = word(12);
    off = 0;
    const Value r = decode_value_words(Value::record({Value::of_int(0), Value::of_real(9.0)}), one, off);
    EXPECT_EQ(r.fields()[0].int_value(), 12);
    ASSERT_TRUE(r.fields()[1].is_real());
    EXPECT_EQ(r.fields()[1].real_value(), 0.0);
    EXPECT_EQ(off, 16u);
}

TEST(SignalBytes, DecodeByType) {
    const auto& t = testing::std_types();
    const RunTypes types = lower_types(t.db());
    const std::vector<uint8_t> w = word(std::bit_cast<uint64_t>(1.25));
    const Value real = decode_signal_by_type(types[t.real], SignalRepr::integer(), w, 0, Dir::To);
    ASSERT_TRUE(real.is_real());
    EXPECT_EQ(real.real_value(), 1.25);
    const Value integer = decode_signal_by_type(types[t.integer], SignalRepr::integer(), word(42), 0, Dir::To);
    EXPECT_EQ(integer.int_value(), 42);
    const std::vector<uint8_t> short_word{1, 2};
    EXPECT_EQ(decode_signal_by_type(types[t.integer], SignalRepr::integer(), short_word, 0, Dir::To).int_value(), 0);

    const std::vector<uint8_t> one{3};
    EXPECT_EQ(decode_signal_by_type(types[t.std_ulogic], SignalRepr::logic(1), one, 0, Dir::To).int_value(), 3);
    // A one-element vector stays an array.
    const Value vec1 = decode_signal_by_type(types[t.std_ulogic_vector], SignalRepr::logic(1), one, 5, Dir::Downto);
    ASSERT_TRUE(vec1.is_array());
    EXPECT_EQ(vec1.array().left, 5);
    const std::vector<uint8_t> four{2, 3, 4, 5};
    const Value vec = decode_signal_by_type(types[t.std_ulogic_vector], SignalRepr::logic(4), four, 3, Dir::Downto);
    EXPECT_EQ(elements(vec), (std::vector<int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(vec.array().dir, Dir::Downto);
    EXPECT_TRUE(decode_signal_by_type(types[t.rec], SignalRepr::bytes(16), word(1), 0, Dir::To).is_uninit());
}

}  // namespace
}  // namespace vexa::sim
