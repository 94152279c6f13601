// The byte-array runtime functions on raw bytes: the two-valued and table paths of the logic
// maps, NOT, reductions, the numeric_std sites (relations, additions, conversions), the byte
// utilities, and that a function that cannot decide leaves its destination untouched.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "jit/rt_context.h"
#include "sim/interp/native.h"
#include "sim/jit/bytes_rt.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"

namespace vexa::sim {
namespace {

// std_ulogic text ("01XZ...") to codes and back.
std::vector<uint8_t> codes(const std::string& s) {
    // A letter's index here is its code: 'U' is 0, 'X' 1, '0' 2, '1' 3, on to '-' at 8. The
    // expected numbers of the reduction test are these codes, and the string must stay equal to
    // the one in `text` or round trips break.
    static const std::string kLetters = "UX01ZWLH-";
    std::vector<uint8_t> out;
    for (char c : s) {
        const size_t k = kLetters.find(c);
        // Letters outside the nine make bytes that are no std_ulogic value: 'a' gives 9, the first
        // past the table, and 'j' gives 18. The cases that must bail out on a bad byte are written
        // with them.
        out.push_back(k == std::string::npos ? static_cast<uint8_t>(c - 'a' + 9) : static_cast<uint8_t>(k));
    }
    return out;
}
// A byte of 9 or more prints as '?', which no expected text contains, so a destination byte left
// at its 0xEE filler shows up as a mismatch instead of passing for a result.
std::string text(const std::vector<uint8_t>& v) {
    static const std::string kLetters = "UX01ZWLH-";
    std::string s;
    for (uint8_t b : v) s += b < 9 ? kLetters[b] : '?';
    return s;
}
// The runtime functions take every argument as a 64-bit word, addresses included. The word is good
// only while the vector lives and is not resized.
uint64_t addr(const std::vector<uint8_t>& v) { return reinterpret_cast<uint64_t>(v.data()); }
uint64_t addr(std::vector<uint8_t>& v) { return reinterpret_cast<uint64_t>(v.data()); }

// One entry's context and state around a unit that holds the byte sites.
struct Entry {
    RtState st;
    jit::RtContext rc;
    ProcessUnit unit;
    // The context points to `st` and `st` to `unit`, all inside this object, so an Entry has to
    // stay where it was built: a copy would still point into the old one.
    Entry() {
        st.unit = &unit;
        rc.state = &st;
    }
    // Reads the flag and clears it, so one Entry can serve several calls in a row. A second query
    // after the same call answers false, so code that needs the flag twice must look at
    // `rc.bail_out` first.
    bool bailed() {
        const bool b = rc.bail_out != 0;
        rc.bail_out = 0;
        return b;
    }
};

// Filler for destinations before a call. It is past the nine codes, so no logic result can equal
// it and a single stray write is visible.
constexpr uint8_t kEffectUnchanged = 0xEE;

// Each row gets a fresh Entry, so a bail-out in one cannot colour the next. Operator 6 goes to the
// NOT function and the rest to the two-operand map, which takes the operator number as an
// argument.
TEST(ByteRuntime, LogicMapsAndNot) {
    struct Case {
        const char* name;
        uint64_t op;  // 0 and ... 5 xnor; 6: not8
        std::string a, b, want;  // want "" : bails out, destination untouched
    };
    // 40 elements are one block of 32 and a rest of 8, and `mix40` changes value at element 20,
    // inside the block. '1' xor '0' is '1' and '1' xor 'H' is '0', hence 20 ones and then 20
    // zeros.
    const std::string ones40(40, '1'), mix40 = std::string(20, '0') + std::string(20, 'H');
    // Weak values count as strong ones but results are strong: "LHLH" and "HHLL" is 0101 and 1100,
    // giving "0100". In the table row a '0' on either side wins even over 'U', so 'U' and '0' is
    // '0', while 'U' and '1' stays 'U' and 'Z' and '-' gives 'X'.
    const Case cases[] = {
        {"and", 0, "0011", "0101", "0001"},
        {"or", 1, "0011", "0101", "0111"},
        {"xor", 2, "0011", "0101", "0110"},
        {"nand", 3, "0011", "0101", "1110"},
        {"nor", 4, "0011", "0101", "1000"},
        {"xnor", 5, "0011", "0101", "1001"},
        {"operator 9 as xnor", 9, "0011", "0101", "1001"},
        {"L and H as 0 and 1", 0, "LHLH", "HHLL", "0100"},
        {"past 32 bytes at a time", 2, ones40, mix40, std::string(20, '1') + std::string(20, '0')},
        {"the table path", 0, "X0U1ZU", "1100-1", "X000XU"},
        {"a byte 9 bails out", 1, "01j0", "0000", ""},
        {"not", 6, "01LHUXZW-", "", "1010UXXXX"},
        {"not of Z", 6, "ZZ", "", "XX"},
        {"not of a byte 9", 6, "0j", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry e;
        // NOT has no second operand; `a` stands in for it so that `b` is never empty where a row
        // gives no text.
        const std::vector<uint8_t> a = codes(c.a), b = codes(c.b.empty() ? c.a : c.b);
        std::vector<uint8_t> out(a.size(), kEffectUnchanged);
        if (c.op == 6) vexa_rt_not8(&e.rc, addr(out), addr(a), a.size(), 0, 0, 0);
        else vexa_rt_map8(&e.rc, c.op, addr(out), addr(a), addr(b), a.size(), 0);
        // A bail-out hands the operation to the general path, which does it from the start. That
        // works only if nothing has happened yet: the effect flag is still clear and every
        // destination byte still holds the filler.
        if (c.want.empty()) {
            EXPECT_TRUE(e.bailed());
            EXPECT_FALSE(e.st.effect);
            EXPECT_EQ(out, std::vector<uint8_t>(a.size(), kEffectUnchanged));
        } else {
            EXPECT_FALSE(e.bailed());
            EXPECT_EQ(text(out), c.want);
        }
    }
    // A negative length bails out; length 0 writes nothing.
    Entry e;
    // The addresses are 0, so the length has to be judged before any memory is touched. It arrives
    // as an unsigned word with all bits set and must be taken as -1, not as a huge count.
    vexa_rt_not8(&e.rc, 0, 0, static_cast<uint64_t>(-1), 0, 0, 0);
    EXPECT_TRUE(e.bailed());
    EXPECT_EQ(vexa_rt_map8(&e.rc, 0, 0, 0, 0, 0, 0), 0u);
    EXPECT_FALSE(e.bailed());
}

TEST(ByteRuntime, Reductions) {
    struct Case {
        uint64_t op;
        std::string v;
        int want;  // a code, or -1: bails out
    };
    // An empty operand gives the operator's neutral value, inverted for the negated forms: "and"
    // gives '1' (3), "or" and "xor" give '0' (2), "nand" '0', "nor" and "xnor" '1'. Operator 7
    // gives the same as 5. "0111" has three ones, an odd count, so "xor" is '1' and "xnor" '0'.
    // For "and", "1X11" is 'X' (1), but "1X01" is '0' since one '0' settles it.
    const Case cases[] = {
        {0, "", 3}, {1, "", 2}, {2, "", 2}, {3, "", 2}, {4, "", 3}, {5, "", 3}, {7, "", 3},
        {0, "1111", 3}, {0, "1101", 2}, {1, "0000", 2}, {1, "0010", 3}, {2, "0111", 3}, {5, "0111", 2},
        {0, "1X11", 1}, {0, "1X01", 2}, {1, "1j", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.v);
        Entry e;
        const std::vector<uint8_t> v = codes(c.v);
        const uint64_t r = vexa_rt_reduce8(&e.rc, c.op, addr(v), v.size(), 0, 0, 0);
        // After a bail-out the returned word means nothing, so only the flag is checked.
        if (c.want < 0) {
            EXPECT_TRUE(e.bailed());
        } else {
            EXPECT_FALSE(e.bailed());
            EXPECT_EQ(r, static_cast<uint64_t>(c.want));
        }
    }
}

// `int_at` is the side of the integer operand: 0 left, 1 right, -1 for two vectors. With -1 both
// `b1` and `b2` are 0, so `b1` has to be read before `b2`. Signedness is in the tag here, whereas
// the additions below carry it in `b1`.
NativeKind compare_kind(bool is_signed, Rel rel, int int_at) {
    NativeKind k;
    k.tag = is_signed ? NativeKind::CompareS : NativeKind::CompareU;
    k.b1 = int_at >= 0 ? 1 : 0;
    k.b2 = static_cast<uint8_t>(int_at < 0 ? 0 : int_at);
    k.b3 = static_cast<uint8_t>(rel);
    return k;
}

std::string rep(char c, size_t n) { return std::string(n, c); }

// Each row becomes one byte site, number 0 of a new unit, and the kind's tag picks the runtime
// function that is called with that number. Results of all three functions are turned into text so
// one comparison serves them all.
TEST(ByteRuntime, NumericSites) {
    // Operands: a vector's text, or an integer when `vector` is empty.
    struct Operand {
        std::string vector;
        int64_t value = 0;
    };
    struct Case {
        const char* name;
        NativeKind kind;
        Operand l, r;
        uint32_t dest_len;  // arithmetic: the result's length
        // Used by the conversions to integer alone. Left empty, the site has no range and the
        // conversion must bail out, even for a value such as 10 that any integer could hold.
        std::optional<std::pair<int64_t, int64_t>> range;
        std::string want;  // a vector's text, an integer's decimal, or "bail"
    };
    NativeKind addv;
    addv.tag = NativeKind::AddV;
    NativeKind subv = addv;
    // `b2` set turns an addition into a subtraction.
    subv.b2 = 1;
    NativeKind addi;
    addi.tag = NativeKind::AddI;
    NativeKind addi_left = addi;
    // `b3` set puts the integer on the left. Together with `b2` it is integer minus vector: 9 -
    // "0011" is 6, "0110".
    addi_left.b3 = 1;
    NativeKind to_u, to_s, from_u, from_s;
    to_u.tag = NativeKind::ToIntegerU;
    to_s.tag = NativeKind::ToIntegerS;
    from_u.tag = NativeKind::ToUnsigned;
    from_s.tag = NativeKind::ToSigned;
    const std::pair<int64_t, int64_t> natural{0, INT32_MAX}, integer{INT32_MIN, INT32_MAX};
    // Sums keep the low bits of the result's length: 15 + 1 in 4 bits is 16, so "0000". That
    // length must be the longer operand's; two 4-element operands with a result of 5 bail out.
    // Relations have no such tie, so "0011" equals "11". Signed "1000" is -8, and `to_signed` in 4
    // bits takes -8 to 7, so 8 bails out, as does 16 for `to_unsigned`. The check that an integer
    // fits comes before the metavalue's all-'X' result.
    const Case cases[] = {
        {"unsigned 1000 < 7", compare_kind(false, Rel::Lt, 1), {"1000"}, {"", 7}, 0, {}, "0"},
        {"unsigned 0110 < 7", compare_kind(false, Rel::Lt, 1), {"0110"}, {"", 7}, 0, {}, "1"},
        {"signed 1000 < 0", compare_kind(true, Rel::Lt, 1), {"1000"}, {"", 0}, 0, {}, "1"},
        {"two vectors of different lengths", compare_kind(false, Rel::Eq, -1), {"0011"}, {"11"}, 0, {}, "1"},
        {"integer on the left", compare_kind(false, Rel::Ge, 0), {"", 9}, {"1001"}, 0, {}, "1"},
        {"a natural below zero", compare_kind(false, Rel::Lt, 1), {"0001"}, {"", -1}, 0, {}, "bail"},
        {"a metavalue", compare_kind(false, Rel::Eq, -1), {"00X1"}, {"0001"}, 0, {}, "bail"},
        {"a null vector", compare_kind(false, Rel::Eq, -1), {""}, {"0001"}, 0, {}, "bail"},
        {"addition", addv, {"0011"}, {"0001"}, 4, {}, "0100"},
        {"addition wraps", addv, {"1111"}, {"0001"}, 4, {}, "0000"},
        {"subtraction", subv, {"0100"}, {"0001"}, 4, {}, "0011"},
        {"the longer length", addv, {"000011"}, {"01"}, 6, {}, "000100"},
        {"a width mismatch takes the general path", addv, {"0011"}, {"0001"}, 5, {}, "bail"},
        {"vector plus integer", addi, {"0110"}, {"", 3}, 4, {}, "1001"},
        {"integer minus vector", [&] { NativeKind k = addi_left; k.b2 = 1; return k; }(), {"", 9}, {"0011"}, 4, {},
         "0110"},
        // A metavalue gives the body's silent all 'X'; an integer that does not fit is the
        // conversion's warning, and a byte past the nine codes is no std_ulogic.
        {"a metavalue in an addition", addv, {"0U11"}, {"0001"}, 4, {}, "XXXX"},
        {"a metavalue in the shorter operand", subv, {"000011"}, {"Z1"}, 6, {}, "XXXXXX"},
        {"a metavalue beside an integer", addi, {"0-10"}, {"", 15}, 4, {}, "XXXX"},
        {"a metavalue beside an integer that does not fit", addi, {"0-10"}, {"", 16}, 4, {}, "bail"},
        {"a metavalue beside a natural below zero", addi_left, {"", -1}, {"0W10"}, 4, {}, "bail"},
        {"a metavalue beside a signed integer", [&] { NativeKind k = addi; k.b1 = 1; return k; }(), {"X110"},
         {"", -8}, 4, {}, "XXXX"},
        {"a byte past the nine codes", addv, {"0X1a"}, {"0001"}, 4, {}, "bail"},
        {"an addition of 20 bits", addv, {"01111111111111111111"}, {"00000000000000000001"}, 20, {},
         "10000000000000000000"},
        {"to_unsigned", from_u, {"", 5}, {"", 0}, 4, {}, "0101"},
        {"to_unsigned over whole bytes and a rest", from_u, {"", 0xABC}, {"", 0}, 12, {}, "101010111100"},
        {"to_unsigned that does not fit", from_u, {"", 16}, {"", 0}, 4, {}, "bail"},
        {"to_unsigned of a negative", from_u, {"", -1}, {"", 0}, 4, {}, "bail"},
        {"to_signed", from_s, {"", -3}, {"", 0}, 4, {}, "1101"},
        {"to_signed of the lowest", from_s, {"", -8}, {"", 0}, 4, {}, "1000"},
        {"to_signed that does not fit", from_s, {"", 8}, {"", 0}, 4, {}, "bail"},
        {"to_integer unsigned", to_u, {"1010"}, {""}, 0, natural, "10"},
        {"to_integer signed", to_s, {"1010"}, {""}, 0, integer, "-6"},
        {"a signed single 1", to_s, {"1"}, {""}, 0, integer, "bail"},
        {"outside the result range", to_u, {"1010"}, {""}, 0, std::pair<int64_t, int64_t>{0, 9}, "bail"},
        {"without a result range", to_u, {"1010"}, {""}, 0, {}, "bail"},
        // Past the 120 bits the packed kernels take: limbs, carries and borrows across them.
        {"130 bits, a carry through every limb", addv, {"0" + rep('1', 129)}, {rep('0', 129) + "1"}, 130, {},
         "1" + rep('0', 129)},
        {"130 bits, a borrow through every limb", subv, {"1" + rep('0', 129)}, {rep('0', 129) + "1"}, 130, {},
         "0" + rep('1', 129)},
        {"130 bits signed plus a 2-bit 1", [&] { NativeKind k = addv; k.b1 = 1; return k; }(), {rep('1', 130)},
         {"01"}, 130, {}, rep('0', 130)},
        {"130 bits of 'L' and 'H'", addv, {"L" + rep('H', 129)}, {rep('L', 129) + "H"}, 130, {},
         "1" + rep('0', 129)},
        {"130 bits plus an integer", addi, {rep('0', 130)}, {"", 5}, 130, {}, rep('0', 127) + "101"},
        {"an integer minus 130 bits", [&] { NativeKind k = addi_left; k.b2 = 1; return k; }(), {"", 0},
         {rep('0', 129) + "1"}, 130, {}, rep('1', 130)},
        {"130 bits signed plus -1", [&] { NativeKind k = addi; k.b1 = 1; return k; }(), {rep('0', 130)}, {"", -1},
         130, {}, rep('1', 130)},
        {"130 bits plus a natural below zero", addi, {rep('0', 130)}, {"", -1}, 130, {}, "bail"},
        {"a metavalue in 130 bits", addv, {rep('0', 64) + "X" + rep('0', 65)}, {rep('0', 130)}, 130, {},
         rep('X', 130)},
        {"a byte past the codes in 130 bits", addv, {rep('0', 129) + "a"}, {rep('0', 130)}, 130, {}, "bail"},
        // The byte kernels: a decline after some groups writes nothing.
        {"a byte past the codes mid-way in 40 bits", addv, {rep('0', 10) + "a" + rep('0', 29)}, {rep('1', 40)}, 40,
         {}, "bail"},
        {"a byte past the codes mid-way in 130 bits", addv, {rep('0', 60) + "a" + rep('0', 69)}, {rep('1', 130)},
         130, {}, "bail"},
        {"a byte past the codes left of 130 bits plus an integer", addi, {"a" + rep('0', 129)}, {"", 5}, 130, {},
         "bail"},
        {"70 bits, a carry through every group", addv, {"0" + rep('1', 69)}, {rep('0', 69) + "1"}, 70, {},
         "1" + rep('0', 69)},
        {"an integer minus 70 bits", [&] { NativeKind k = addi_left; k.b2 = 1; return k; }(), {"", 0},
         {rep('0', 69) + "1"}, 70, {}, rep('1', 70)},
        {"70 bits signed minus a 3-bit -1", [&] { NativeKind k = subv; k.b1 = 1; return k; }(), {rep('0', 70)},
         {"111"}, 70, {}, rep('0', 69) + "1"},
        {"130 bits greater past 120", compare_kind(false, Rel::Gt, -1), {"1" + rep('0', 129)}, {"0" + rep('1', 129)},
         0, {}, "1"},
        {"130 bits signed, a negative below zero", compare_kind(true, Rel::Lt, -1), {"1" + rep('0', 129)},
         {rep('0', 130)}, 0, {}, "1"},
        {"130 bits signed against 2 bits", compare_kind(true, Rel::Gt, -1), {"0" + rep('1', 129)}, {"10"}, 0, {},
         "1"},
        {"130 bits above the largest integer", compare_kind(false, Rel::Gt, 1), {"1" + rep('0', 129)},
         {"", INT32_MAX}, 0, {}, "1"},
        {"130 bits equal to an integer", compare_kind(false, Rel::Eq, 1), {rep('0', 129) + "1"}, {"", 1}, 0, {}, "1"},
        {"leading zeros of 130 bits", compare_kind(false, Rel::Eq, -1), {rep('0', 10) + rep('1', 120)},
         {rep('1', 120)}, 0, {}, "1"},
        {"a metavalue in 130 bits of a relation", compare_kind(false, Rel::Eq, -1), {"U" + rep('0', 129)},
         {rep('0', 130)}, 0, {}, "bail"},
        {"to_integer of 130 bits", to_u, {rep('0', 126) + "1010"}, {""}, 0, natural, "10"},
        {"to_integer of 130 signed ones", to_s, {rep('1', 130)}, {""}, 0, integer, "-1"},
        {"to_integer of 130 bits past the range", to_u, {"1" + rep('0', 129)}, {""}, 0, natural, "bail"},
        {"to_unsigned of 130 bits", from_u, {"", 5}, {"", 0}, 130, {}, rep('0', 127) + "101"},
        {"to_signed of 130 bits", from_s, {"", -3}, {"", 0}, 130, {}, rep('1', 128) + "01"},
        {"to_unsigned of 130 bits of a negative", from_u, {"", -1}, {"", 0}, 130, {}, "bail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry e;
        ByteSite site;
        site.native = c.kind.word();
        // Turns one operand into the word passed to the runtime function and fills in its side of
        // the site. `keep` owns the bytes behind a returned address, so it is declared outside and
        // outlives the call.
        auto operand = [&](const Operand& o, uint32_t& len, uint8_t& kind, std::vector<uint8_t>& keep) {
            const bool from_int = c.kind.tag == NativeKind::ToUnsigned || c.kind.tag == NativeKind::ToSigned;
            // An empty text is an integer only where the kind has one: a relation with `b1` set,
            // an addition with an integer, or a conversion from one. In "a null vector" `b1` is 0,
            // so the operand stays a vector of length 0.
            if (o.vector.empty() && (c.kind.b1 != 0 || c.kind.tag == NativeKind::AddI || from_int)) {
                kind = kByteOperandInt;
                return static_cast<uint64_t>(o.value);
            }
            keep = codes(o.vector);
            len = static_cast<uint32_t>(keep.size());
            // An empty vector's `data()` may be null, so a fixed address that is not null is
            // passed. Nothing can be read there: the function has to decide by the length alone.
            return keep.empty() ? uint64_t{1} : addr(keep);
        };
        std::vector<uint8_t> lk, rk;
        const uint64_t lw = operand(c.l, site.left_len, site.left_kind, lk);
        const uint64_t rw = operand(c.r, site.right_len, site.right_kind, rk);
        site.dest_len = c.dest_len;
        if (c.range) {
            site.has_range = true;
            site.range_lo = c.range->first;
            site.range_hi = c.range->second;
        }
        // The unit gets a copy of the site, so lengths, kinds and range must all be set by now;
        // later changes to `site` would not reach the call.
        e.unit.byte_sites.push_back(site);
        std::string got;
        // Relations return 0 or 1 and the arithmetic kinds write to a destination, while
        // conversions to integer return the value as a word, read back as signed so that "1010"
        // can come out as -6.
        if (c.kind.is_compare()) {
            got = std::to_string(vexa_rt_cmp8(&e.rc, 0, lw, rw, 0, 0, 0));
        } else if (c.kind.tag == NativeKind::AddV || c.kind.tag == NativeKind::AddI ||
                   c.kind.tag == NativeKind::ToUnsigned || c.kind.tag == NativeKind::ToSigned) {
            std::vector<uint8_t> out(c.dest_len, kEffectUnchanged);
            vexa_rt_arith8(&e.rc, 0, addr(out), lw, rw, 0, 0);
            // The flag is read directly here because `bailed()` would clear it, and the check
            // after the branches still needs it to set "bail".
            got = e.rc.bail_out ? "" : text(out);
            if (e.rc.bail_out) {
                EXPECT_EQ(out, std::vector<uint8_t>(c.dest_len, kEffectUnchanged));
            }
        } else {
            got = std::to_string(static_cast<int64_t>(vexa_rt_to_int8(&e.rc, 0, lw, 0, 0, 0, 0)));
        }
        if (e.bailed()) got = "bail";
        EXPECT_EQ(got, c.want);
    }
    // A site number past the unit's sites bails out.
    Entry e;
    // This unit has no sites and the operand words are 0, so the site number must be checked
    // before either the site or an operand is read.
    vexa_rt_cmp8(&e.rc, 3, 0, 0, 0, 0, 0);
    EXPECT_TRUE(e.bailed());
}

// numeric_std "*" sites: every pair of 4- and 3-element operands against integer products, then
// wide and odd widths, metavalues (all 'X', as the package body gives them), 'L' and 'H', and a
// byte that is no std_ulogic.
TEST(ByteRuntime, ProductSites) {
    // The low `n` bits of `v`, highest first, as a vector's text runs: `bits(5, 4)` is "0101". `n`
    // may be at most 64, since a larger shift is undefined.
    auto bits = [](uint64_t v, uint32_t n) {
        std::string s;
        for (uint32_t i = n; i-- > 0;) s += (v >> i) & 1 ? '1' : '0';
        return s;
    };
    // Multiplies two vectors through a product site, where `product` is 1 for unsigned and 2 for
    // signed, and gives the result's text, or "bail" once the destination is seen to be untouched.
    auto run = [](bool is_signed, const std::string& l, const std::string& r, bool in_place = false) {
        Entry e;
        ByteSite site;
        site.product = is_signed ? 2 : 1;
        site.native = 255;
        std::vector<uint8_t> a = codes(l), b = codes(r);
        site.left_len = static_cast<uint32_t>(a.size());
        site.right_len = static_cast<uint32_t>(b.size());
        // A product has as many elements as both operands together, so it cannot overflow: 4 by 3
        // elements give 7.
        site.dest_len = site.left_len + site.right_len;
        e.unit.byte_sites.push_back(site);
        std::vector<uint8_t> out(site.dest_len, kEffectUnchanged);
        // The vector grows to the result's length before its address is taken, because resizing
        // may move the bytes. Writing then runs over the left operand, which gives a right product
        // only if the operand was taken in before the first write.
        if (in_place) {
            // The destination over the left operand.
            a.resize(site.dest_len, kEffectUnchanged);
            vexa_rt_arith8(&e.rc, 0, addr(a), addr(a), addr(b), 0, 0);
            out = a;
        } else {
            vexa_rt_arith8(&e.rc, 0, addr(out), addr(a), addr(b), 0, 0);
        }
        if (e.bailed()) {
            EXPECT_EQ(out, std::vector<uint8_t>(site.dest_len, kEffectUnchanged));
            return std::string("bail");
        }
        return text(out);
    };
    for (uint64_t x = 0; x < 16; ++x) {
        for (uint64_t y = 0; y < 8; ++y) {
            SCOPED_TRACE(std::to_string(x) + " * " + std::to_string(y));
            EXPECT_EQ(run(false, bits(x, 4), bits(y, 3)), bits(x * y, 7));
            // Reads the same bits as two's complement: `x` 15 is -1 in 4 bits, and `y` 4 is -4 in
            // 3 bits.
            const int64_t sx = x >= 8 ? int64_t(x) - 16 : int64_t(x), sy = y >= 4 ? int64_t(y) - 8 : int64_t(y);
            // The mask keeps the 7 result bits of a negative product: -8 * 3 is -24, whose low 7
            // bits are 104, "1101000".
            EXPECT_EQ(run(true, bits(x, 4), bits(y, 3)), bits(static_cast<uint64_t>(sx * sy) & 0x7F, 7));
        }
    }
    // `ones64` is 2^64 - 1 unsigned but -1 signed, and `min64` is -2^63 signed. The lowest value
    // times -1 is therefore +2^63, which needs the double-length result, and its square is 2^126,
    // "01" and 126 zeros.
    const std::string ones64(64, '1'), min64 = "1" + std::string(63, '0');
    struct Case {
        const char* name;
        bool is_signed;
        std::string l, r, want;
    };
    const Case cases[] = {
        {"one element each", false, "1", "1", "01"},
        {"signed one element each", true, "1", "1", "01"},
        {"64 by 64 unsigned", false, ones64, ones64, std::string(63, '1') + "0" + std::string(63, '0') + "1"},
        {"the lowest signed by -1", true, min64, ones64, std::string(64, '0') + "1" + std::string(63, '0')},
        {"the lowest signed squared", true, min64, min64, "01" + std::string(126, '0')},
        {"33 by 33 signed", true, "1" + std::string(32, '0'), "1" + std::string(32, '0'),
         "01" + std::string(64, '0')},
        {"1 by 64 signed", true, "1", "0" + std::string(62, '0') + "1", std::string(65, '1')},
        {"L and H", false, "HL", "H1", "0110"},
        {"an X", false, "0X", "11", "XXXX"},
        {"a U on the right", true, "01", "U", "XXX"},
        {"a Z", false, "Z0", "1", "XXX"},
        {"a don't care", false, "1", "-1", "XXX"},
        {"a W", true, "W1", "11", "XXXX"},
        {"a byte outside std_ulogic", false, "1a", "1", "bail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.is_signed, c.l, c.r), c.want);
    }
    // In place: 11 * 6 is 66, and the same bits signed are -5 * -2, which is 10.
    EXPECT_EQ(run(false, "1011", "110", true), "1000010");
    EXPECT_EQ(run(true, "1011", "110", true), "0001010");
    // An integer operand takes the vector's length; one that does not fit it bails out.
    struct IntCase {
        const char* name;
        bool is_signed, int_left;
        std::string v;
        int64_t i;
        std::string want;
    };
    // "1011" is 11 unsigned and -5 signed, so times 3 it is 33 and times -2 it is 10. In 4
    // elements a natural may reach 15 and a signed integer runs from -8 to 7, so 17 and 8 bail
    // out, while 3 * -8 gives -24, "11101000".
    const IntCase int_cases[] = {
        {"vector times natural", false, false, "1011", 3, "00100001"},
        {"natural times vector", false, true, "0101", 3, "00001111"},
        {"a natural that does not fit", false, false, "1011", 17, "bail"},
        {"a natural below zero", false, true, "1011", -1, "bail"},
        {"signed times a negative", true, false, "1011", -2, "00001010"},
        {"the lowest that fits", true, true, "0011", -8, "11101000"},
        {"an integer that does not fit", true, false, "0011", 8, "bail"},
        {"a metavalue beside an integer", false, false, "1X", 1, "XXXX"},
        {"64 elements times -1", true, false, std::string(63, '0') + "1", -1, std::string(128, '1')},
    };
    for (const IntCase& c : int_cases) {
        SCOPED_TRACE(c.name);
        Entry e;
        ByteSite site;
        site.product = c.is_signed ? 2 : 1;
        site.native = 255;
        const std::vector<uint8_t> v = codes(c.v);
        const auto n = static_cast<uint32_t>(v.size());
        // The integer's side carries the vector's length as well; that is the width the integer
        // must fit.
        site.left_len = site.right_len = n;
        (c.int_left ? site.left_kind : site.right_kind) = kByteOperandInt;
        site.dest_len = 2 * n;
        e.unit.byte_sites.push_back(site);
        std::vector<uint8_t> out(2 * n, kEffectUnchanged);
        const auto iw = static_cast<uint64_t>(c.i);
        // The integer goes by value in the argument word of its own side, where the vector would
        // have its address.
        vexa_rt_arith8(&e.rc, 0, addr(out), c.int_left ? iw : addr(v), c.int_left ? addr(v) : iw, 0, 0);
        const std::string got = e.bailed() ? "bail" : text(out);
        EXPECT_EQ(got, c.want);
        // `bailed()` has already cleared the flag, so the text tells which way the call went.
        if (got == "bail") EXPECT_EQ(out, std::vector<uint8_t>(2 * n, kEffectUnchanged));
    }
}

TEST(ByteRuntime, CopiesFillsComparisonsAndImages) {
    Entry e;
    // A reversing copy in place.
    std::vector<uint8_t> v = {1, 2, 3, 4, 5};
    // Source and destination are the same bytes, so the two ends must be exchanged; copying one by
    // one from the far end would give 5, 4, 3, 4, 5.
    vexa_rt_slice_copy(&e.rc, addr(v), addr(v), v.size(), 1, 0, 0);
    EXPECT_EQ(v, (std::vector<uint8_t>{5, 4, 3, 2, 1}));
    // The ranges overlap with the destination one byte further on. A plain ascending byte loop
    // would spread the first 5 over all three places instead of moving 5, 4, 3.
    vexa_rt_slice_copy(&e.rc, addr(v) + 1, addr(v), 3, 0, 0, 0);
    EXPECT_EQ(v, (std::vector<uint8_t>{5, 5, 4, 3, 1}));
    vexa_rt_slice_copy(&e.rc, addr(v), 0, static_cast<uint64_t>(-4), 1, 0, 0);  // nothing
    std::vector<uint8_t> dst(3, 0);
    vexa_rt_copy8(&e.rc, addr(dst), addr(v), 3, 0, 0, 0);
    EXPECT_EQ(dst, (std::vector<uint8_t>{5, 5, 4}));
    // The count is in 64-bit words, not bytes; the third word stays 7 to show that the fill stops
    // after two.
    uint64_t words[3] = {7, 7, 7};
    vexa_rt_fill64(&e.rc, reinterpret_cast<uint64_t>(words), 2, 0x0303030303030303ull, 0, 0, 0);
    EXPECT_EQ(words[0], 0x0303030303030303ull);
    EXPECT_EQ(words[1], 0x0303030303030303ull);
    EXPECT_EQ(words[2], 7u);
    EXPECT_FALSE(e.bailed());

    struct Cmp {
        std::string a, b;
        int64_t want;
    };
    // The first differing byte decides before length does, so "b" is above "abc"; if one is a
    // prefix of the other, the shorter is less. Bytes compare as unsigned, which puts 0xff above
    // 'a'. The result is exactly -1, 0 or 1.
    const Cmp cmps[] = {{"ab", "abc", -1}, {"", "", 0}, {"abc", "ab", 1}, {"b", "abc", 1}, {"ab", "ab", 0},
                        {"\xff", "a", 1}};
    for (const Cmp& c : cmps) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(static_cast<int64_t>(vexa_rt_bytes_cmp(&e.rc, reinterpret_cast<uint64_t>(c.a.data()), c.a.size(),
                                                         reinterpret_cast<uint64_t>(c.b.data()), c.b.size(), 0, 0)),
                  c.want);
    }
    // A length of 0 or less is empty and its address is not read.
    EXPECT_EQ(static_cast<int64_t>(vexa_rt_bytes_cmp(&e.rc, 0, static_cast<uint64_t>(-3), 0, 0, 0, 0)), 0);

    struct Image {
        int64_t v;
        std::string want;
    };
    const Image images[] = {{0, "0"}, {-7, "-7"}, {INT64_MAX, "9223372036854775807"},
                            {INT64_MIN, "-9223372036854775808"}};
    for (const Image& c : images) {
        // The longest image, that of INT64_MIN, takes 20 characters. The string is built from the
        // returned count, not from a terminator.
        char out[24] = {};
        const uint64_t n = vexa_rt_image_int(&e.rc, reinterpret_cast<uint64_t>(out), static_cast<uint64_t>(c.v), 0, 0, 0, 0);
        EXPECT_EQ(std::string(out, n), c.want);
    }
    // TO_STRING (time, unit) numbers: whole, not whole, negative, the longest, a unit of 0 or -1.
    struct TimeImage {
        int64_t v, unit;
        std::string want;
    };
    // Whole quotients print without a point, others with up to 15 significant digits, though never
    // fewer than the whole part has: INT64_MAX / 1000 rounds to the 16 digits ending in 776.
    // INT64_MIN / -1 is 2^63, one more than a signed 64-bit word holds, so it cannot be divided as
    // such. A unit of 0 prints the value undivided.
    const TimeImage times[] = {{5000000, 1000000, "5"},
                               {-2500, 1000, "-2.5"},
                               {1, 3600000000000000000, "0.000000000000000000277777777777778"},
                               {INT64_MIN, -1, "9223372036854775808"},
                               {INT64_MAX, 1000, "9223372036854776"},
                               {-7, 0, "-7"}};
    for (const TimeImage& c : times) {
        char out[kTimeImageMax] = {};
        const uint64_t n = vexa_rt_time_image(&e.rc, reinterpret_cast<uint64_t>(out), static_cast<uint64_t>(c.v),
                                              static_cast<uint64_t>(c.unit), 0, 0, 0);
        EXPECT_EQ(std::string(out, n), c.want) << c.v << " / " << c.unit;
    }
    EXPECT_FALSE(e.bailed());
}

TEST(ByteRuntime, AnInjectedFaultBailsOutBeforeAnyWrite) {
    Entry e;
    // The number counts runtime calls on this state: the first one, the map, runs normally and the
    // second, the NOT, bails out.
    e.st.fault_at = 2;
    const std::vector<uint8_t> a = codes("0011"), b = codes("0101");
    std::vector<uint8_t> out(4, kEffectUnchanged);
    vexa_rt_map8(&e.rc, 0, addr(out), addr(a), addr(b), 4, 0);
    EXPECT_FALSE(e.bailed());
    // Cleared by hand so that nothing the map may have recorded carries over into the call under
    // test.
    e.st.effect = false;
    vexa_rt_not8(&e.rc, addr(out), addr(a), 4, 0, 0, 0);
    EXPECT_TRUE(e.bailed());
    // Still the map's "0011" and "0101"; a NOT that had written would have left "1100".
    EXPECT_EQ(text(out), "0001");
    // An image function bails out without writing.
    e.st.effect = false;
    // Relative to the calls counted so far, so the very next one fails however many came before.
    e.st.fault_at = e.st.calls + 1;
    EXPECT_EQ(vexa_rt_time_image(&e.rc, addr(out), 5, 1, 0, 0, 0), 0u);
    EXPECT_TRUE(e.bailed());
    EXPECT_EQ(text(out), "0001");
}

}  // namespace
}  // namespace vexa::sim
