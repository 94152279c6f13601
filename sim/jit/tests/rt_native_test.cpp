// The native shortcut of TO_UNSIGNED and TO_SIGNED in compiled code: which calls it takes and
// the codes it gives; everything else goes to the native implementation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit/rt_context.h"
#include "sim/interp/interp.h"
#include "sim/jit/rt_native.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/units.h"

extern "C" uint64_t vexa_rt_native(vexa::jit::RtContext* ctx, uint64_t site, uint64_t words, uint64_t count,
                                   uint64_t results) noexcept;

namespace vexa::sim {
namespace {

NativeKind kind(NativeKind::Tag t) {
    NativeKind k;
    k.tag = t;
    return k;
}

// The codes as '0'/'1' text, or "-" when the shortcut does not take the call.
std::string fast(NativeKind::Tag t, int64_t v, int64_t c, uint64_t count = 2) {
    const uint64_t words[2] = {static_cast<uint64_t>(v), static_cast<uint64_t>(c)};
    uint8_t out[kFastNativeMax];
    std::optional<uint32_t> n = native_call_fast(kind(t), words, count, out);
    if (!n) return "-";
    std::string s;
    for (uint32_t i = 0; i < *n; ++i) s += out[i] == 3 ? '1' : out[i] == 2 ? '0' : '?';
    return s;
}

TEST(NativeShortcut, WhichCallsItTakes) {
    using T = NativeKind::Tag;
    struct Case {
        T tag;
        int64_t v, c;
        std::string want;
    };
    const Case cases[] = {
        {T::ToUnsigned, 5, 3, "101"},
        {T::ToUnsigned, 5, 8, "00000101"},
        {T::ToUnsigned, 7, 3, "111"},
        {T::ToUnsigned, 8, 3, "-"},   // does not fit
        {T::ToUnsigned, -1, 8, "-"},  // negative
        {T::ToUnsigned, 5, 0, "-"},   // null result: the native implementation's
        {T::ToUnsigned, 5, 121, "-"},
        {T::ToUnsigned, 0, 1, "0"},
        {T::ToSigned, -1, 4, "1111"},
        {T::ToSigned, -4, 3, "100"},  // -2^(c-1) fits
        {T::ToSigned, -5, 3, "-"},    // one below does not
        {T::ToSigned, 3, 3, "011"},
        {T::ToSigned, 4, 3, "-"},
        {T::ToSigned, 1, 0, "-"},
        {T::ToSigned, 1, -1, "-"},
        {T::ToIntegerU, 5, 3, "-"},  // another kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.tag) << " " << c.v << " " << c.c);
        EXPECT_EQ(fast(c.tag, c.v, c.c), c.want);
    }
    EXPECT_EQ(fast(T::ToUnsigned, 5, 3, 3), "-");  // not two words
    // Beyond 64 bits the sign is copied.
    EXPECT_EQ(fast(T::ToSigned, -1, 120), std::string(120, '1'));
    EXPECT_EQ(fast(T::ToSigned, INT32_MIN, 120), std::string(89, '1') + std::string(31, '0'));
    EXPECT_EQ(fast(T::ToUnsigned, INT32_MAX, 120), std::string(89, '0') + std::string(31, '1'));
    EXPECT_EQ(fast(T::ToSigned, INT32_MIN, 32), "1" + std::string(31, '0'));
    EXPECT_EQ(fast(T::ToSigned, INT32_MIN, 31), "-");
    // Outside 32 bits the actual may lie outside the formal's subtype (NATURAL, INTEGER): the
    // body's parameter check decides, even where the value fits the size.
    EXPECT_EQ(fast(T::ToUnsigned, int64_t{INT32_MAX} + 1, 40), "-");
    EXPECT_EQ(fast(T::ToUnsigned, 4886718345, 40), "-");
    EXPECT_EQ(fast(T::ToSigned, int64_t{INT32_MIN} - 1, 40), "-");
    EXPECT_EQ(fast(T::ToSigned, INT64_MIN, 120), "-");
    EXPECT_EQ(fast(T::ToUnsigned, INT64_MAX, 120), "-");
}

TEST(NativeShortcut, TheResultInTheArena) {
    std::vector<uint8_t> bytes(24);
    jit::ByteArena arena{bytes.data(), bytes.data() + bytes.size()};
    const uint8_t codes[3] = {3, 2, 3};
    uint64_t r[4] = {};
    ASSERT_TRUE(place_native_result(arena, codes, 3, r));
    EXPECT_EQ(r[0], reinterpret_cast<uint64_t>(bytes.data()));
    EXPECT_EQ(r[1], 2u);  // 2 downto 0
    EXPECT_EQ(r[2], 3u);
    EXPECT_EQ(r[3], 0u);
    EXPECT_EQ(arena.cur, bytes.data() + 8);  // rounded up to 8
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), std::vector<uint8_t>({3, 2, 3}));
    const uint8_t many[kFastNativeMax] = {};
    EXPECT_FALSE(place_native_result(arena, many, 17, r));  // 24 bytes do not fit in 16
    EXPECT_EQ(arena.cur, bytes.data() + 8);
    EXPECT_EQ(byte_arena_full_message(), "the byte arrays of compiled code take more than 64 MB at once (please report)");
}

// Direct call sites served by `vexa_rt_native`: the shortcut, the native implementation on
// values (byte arrays in and out), and the calls it leaves to the callee's body with nothing
// written.
class NativeSites : public testing::JitFixture {};

TEST_F(NativeSites, StatusAndResultWords) {
    using T = NativeKind::Tag;
    using W = WordKind;
    build_top("  p: process begin wait; end process;\n", {"p"});
    ExecCtx ctx{kernel_->state, *interp_, states_[0]->info};
    interp_->jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *interp_->jit_units;
    auto site = [&](T t, std::vector<W> params, W result) {
        DirectSiteEntry e;
        e.native = kind(t);
        e.params = std::move(params);
        e.result = result;
        return register_direct_site(units, std::move(e));
    };
    const uint32_t to_signed = site(T::ToSigned, {W::Int, W::Int}, W::Bytes);
    const uint32_t to_unsigned = site(T::ToUnsigned, {W::Int, W::Int}, W::Bytes);
    const uint32_t none = site(T::None, {W::Int, W::Int}, W::Bytes);
    const uint32_t resize = site(T::ResizeU, {W::Bytes, W::Int}, W::Bytes);
    NativeKind and_kind = kind(T::Logic);
    and_kind.b1 = static_cast<uint8_t>(LogicOp::And);
    const uint32_t logic_and = register_direct_site(units, {{}, {}, and_kind, {}, {W::Int, W::Int}, W::Int});
    const std::vector<uint8_t> u4 = {2, 3, 2, 3};  // "0101", 3 downto 0
    struct Case {
        const char* name;
        uint32_t site;
        std::vector<uint64_t> words;
        uint64_t status;
        std::string bits;  // the result's elements as '0'/'1'; an integer result as its decimal
        int64_t left = 0;
        size_t arena = 256;  // the bytes the arena has
    };
    const Case cases[] = {
        {"to_signed(-1, 120) by the shortcut", to_signed, {static_cast<uint64_t>(-1), 120}, 0, std::string(120, '1'), 119},
        {"to_unsigned(5, 3)", to_unsigned, {5, 3}, 0, "101", 2},
        {"to_unsigned(5, 0) is the body's", to_unsigned, {5, 0}, 2, ""},
        {"to_unsigned(-1, 8) is the body's", to_unsigned, {static_cast<uint64_t>(-1), 8}, 2, ""},
        // Actuals outside NATURAL or INTEGER that fit the size: the body reports them.
        {"to_unsigned(2**31, 40) is the body's", to_unsigned, {uint64_t{1} << 31, 40}, 2, ""},
        {"to_unsigned(4886718345, 40) is the body's", to_unsigned, {4886718345, 40}, 2, ""},
        {"to_signed(-2**31 - 1, 40) is the body's", to_signed, {static_cast<uint64_t>(-(int64_t{1} << 31) - 1), 40}, 2, ""},
        {"to_signed(-2**31, 33)", to_signed, {static_cast<uint64_t>(-(int64_t{1} << 31)), 33}, 0, "11" + std::string(31, '0'), 32},
        {"no native implementation", none, {5, 3}, 2, ""},
        {"a site outside the list", 99, {5, 3}, 2, ""},
        {"too few words", to_unsigned, {5}, 2, ""},
        {"resize on values", resize, {reinterpret_cast<uint64_t>(u4.data()), 3, 4, 0, 8}, 0, "00000101", 7},
        {"an integer result", logic_and, {3, 2}, 0, "2"},
        // Compiled code gives up and the interpreter makes the call.
        {"a full arena", to_signed, {static_cast<uint64_t>(-1), 120}, 1, "", 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> mem(c.arena);
        jit::ByteArena arena{mem.data(), mem.data() + mem.size()};
        RtState st;
        st.exec = &ctx;
        st.frame = &states_[0]->frames.front();
        jit::RtContext rc;
        rc.state = &st;
        rc.arena = &arena;
        uint64_t out[4] = {7, 7, 7, 7};
        const uint64_t status = vexa_rt_native(&rc, c.site, reinterpret_cast<uint64_t>(c.words.data()),
                                               c.words.size(), reinterpret_cast<uint64_t>(out));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(rc.bail_out, c.status == 1 ? 1 : 0);
        EXPECT_FALSE(st.fault);
        if (c.status != 0) {
            EXPECT_EQ(out[0], 7u);  // nothing written
            EXPECT_EQ(arena.cur, mem.data());
            continue;
        }
        if (c.site == logic_and) {
            EXPECT_EQ(std::to_string(out[0]), c.bits);
            continue;
        }
        std::string bits;
        for (uint64_t i = 0; i < out[2]; ++i) bits += reinterpret_cast<const uint8_t*>(out[0])[i] == 3 ? '1' : '0';
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(static_cast<int64_t>(out[1]), c.left);
        EXPECT_EQ(out[3], 0u);  // results of these kinds descend
        EXPECT_EQ(out[0], reinterpret_cast<uint64_t>(mem.data()));
    }
}

}  // namespace
}  // namespace vexa::sim
