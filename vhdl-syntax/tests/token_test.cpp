/*
 * Checks the reserved word table, its lookups, version parsing and naming, kind classification and
 * the PSL strong words. Several tests cast plain integers to TokenKind, so they hold only while
 * the enum's numbers and the keyword table stay in step. The lookup is tested from both sides:
 * each table word must find its own kind, and altered words must get the same answer as a scan of
 * the table.
 */
#include "vhdl-syntax/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::syntax {
namespace {

constexpr VhdlVersion kAllVersions[] = {VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2002,
                                        VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019};

TEST(Token, KeywordTextsAreSortedLowerCaseAndLookUpToThemselves) {
    EXPECT_EQ(keyword_text(TokenKind::KwAbs), "abs");
    EXPECT_EQ(keyword_text(TokenKind::KwXor), "xor");
    EXPECT_EQ(keyword_text(TokenKind::KwRestrictGuarantee), "restrict_guarantee");
    EXPECT_EQ(keyword_text(TokenKind::KwRestrictGuarantee).size(), 18u);
    // Identifier is 121, past the 117 words, so the answer is an empty view and not a neighbouring
    // word.
    EXPECT_EQ(keyword_text(TokenKind::Identifier), "");

    for (int k = 0; k < kReservedWordCount; ++k) {
        auto kind = static_cast<TokenKind>(k);
        std::string_view w = keyword_text(kind);
        // These bounds are what the lookup relies on: it hashes the first two and last two bytes,
        // and refuses lengths outside 2 to 18 before looking at the table.
        ASSERT_GE(w.size(), 2u) << k;
        ASSERT_LE(w.size(), 18u) << k;
        if (k > 0) {
            // Strictly less, so a duplicate word fails here as well as a misplaced one.
            EXPECT_LT(keyword_text(static_cast<TokenKind>(k - 1)), w) << k;
        }
        for (char c : w) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << w;
        EXPECT_EQ(lookup_any_reserved_word(w), kind) << w;
        EXPECT_EQ(lookup_reserved_word(w, VhdlVersion::Vhdl2019), kind) << w;
    }
}

TEST(Token, ReservedWordsByVersion) {
    struct Case {
        std::string_view word;
        VhdlVersion from;
    };
    // Holds the 20 words added after VHDL-1993 and three that were there from the start.
    const Case cases[] = {
        {"protected", VhdlVersion::Vhdl2002},
        {"property", VhdlVersion::Vhdl2008},
        {"assume", VhdlVersion::Vhdl2008},
        {"assume_guarantee", VhdlVersion::Vhdl2008},
        {"context", VhdlVersion::Vhdl2008},
        {"cover", VhdlVersion::Vhdl2008},
        {"default", VhdlVersion::Vhdl2008},
        {"fairness", VhdlVersion::Vhdl2008},
        {"force", VhdlVersion::Vhdl2008},
        {"parameter", VhdlVersion::Vhdl2008},
        {"release", VhdlVersion::Vhdl2008},
        {"restrict", VhdlVersion::Vhdl2008},
        {"restrict_guarantee", VhdlVersion::Vhdl2008},
        {"sequence", VhdlVersion::Vhdl2008},
        {"strong", VhdlVersion::Vhdl2008},
        {"vmode", VhdlVersion::Vhdl2008},
        {"vprop", VhdlVersion::Vhdl2008},
        {"vunit", VhdlVersion::Vhdl2008},
        {"private", VhdlVersion::Vhdl2019},
        {"view", VhdlVersion::Vhdl2019},
        {"abs", VhdlVersion::Vhdl1993},
        {"entity", VhdlVersion::Vhdl1993},
        {"xor", VhdlVersion::Vhdl1993},
    };
    for (const Case& c : cases) {
        auto kind = lookup_any_reserved_word(c.word);
        // Must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(kind) << c.word;
        EXPECT_EQ(keyword_version(*kind), c.from) << c.word;
        // A word stays reserved once introduced: "context" is refused for 1993 and 2002 and found
        // for 2008 and 2019.
        for (VhdlVersion v : kAllVersions)
            EXPECT_EQ(lookup_reserved_word(c.word, v).has_value(), v >= c.from) << c.word;
    }
    EXPECT_EQ(lookup_reserved_word("property", VhdlVersion::Vhdl2008), TokenKind::KwProperty);
    // Pins the number itself, because the version switch in token.cpp names words by number.
    EXPECT_EQ(kind_byte(TokenKind::KwProperty), 72);

    // 20 of the 117 are newer than VHDL-1993.
    int newer = 0;
    // Together with the cases above this shows that no other word carries a later version.
    for (int k = 0; k < kReservedWordCount; ++k)
        if (keyword_version(static_cast<TokenKind>(k)) != VhdlVersion::Vhdl1993) ++newer;
    EXPECT_EQ(newer, 20);
}

TEST(Token, LookupRefusesNonWords) {
    // Covers lengths just outside the limits (0, 1 and 19 bytes), upper case, which the lookup
    // does not fold, and bytes above 127, which must hash as unsigned values.
    for (std::string_view w : {"", "a", "ABS", "Abs", "abs ", "absx", "ab", "restrict_guarantee_",
                               "restrict_guaranteex", "\xE9tat", "in\xE9", "until_", "psl"})
        EXPECT_FALSE(lookup_any_reserved_word(w)) << w;
}

// The hashed lookup agrees with a plain search of the table on near misses of every word.
TEST(Token, LookupAgreesWithLinearSearchOnNearMisses) {
    // The reference answer compares text only, so it shares no hashing with the code under test.
    auto linear = [](std::string_view w) -> std::optional<TokenKind> {
        for (int k = 0; k < kReservedWordCount; ++k)
            if (keyword_text(static_cast<TokenKind>(k)) == w) return static_cast<TokenKind>(k);
        return std::nullopt;
    };
    size_t checked = 0;
    for (int k = 0; k < kReservedWordCount; ++k) {
        std::string w(keyword_text(static_cast<TokenKind>(k)));
        // Some variants are words themselves: "xor" without its first letter is "or", and the
        // lookup must then return KwOr.
        std::vector<std::string> variants = {
            w.substr(1), w.substr(0, w.size() - 1), w + "x", "x" + w, w + "_", w + w};
        // Changing a middle byte keeps the length and the four hashed bytes, so "siznal" lands in
        // the slot of "signal" and only the text comparison can refuse it.
        for (size_t i = 0; i < w.size(); ++i)
            for (char c : {'a', 'e', 'z', '_', '0', 'A'}) {
                std::string v = w;
                v[i] = c;
                variants.push_back(v);
            }
        for (const std::string& v : variants) {
            ASSERT_EQ(lookup_any_reserved_word(v), linear(v)) << v;
            ++checked;
        }
    }
    // Guards against the loops passing because they compared next to nothing.
    EXPECT_GT(checked, 1000u);
}

TEST(Token, ParseVhdlVersion) {
    struct Case {
        std::string_view text;
        std::optional<VhdlVersion> want;
    };
    // Only the whole text counts: surrounding blanks, a prefix or a shortened year give no
    // version.
    const Case cases[] = {
        {"1993", VhdlVersion::Vhdl1993},
        {"93", VhdlVersion::Vhdl1993},
        {"2002", VhdlVersion::Vhdl2002},
        {"02", VhdlVersion::Vhdl2002},
        {"2008", VhdlVersion::Vhdl2008},
        {"08", VhdlVersion::Vhdl2008},
        {"2019", VhdlVersion::Vhdl2019},
        {"19", VhdlVersion::Vhdl2019},
        {"8", std::nullopt},
        {"2008 ", std::nullopt},
        {" 2008", std::nullopt},
        {"VHDL-2008", std::nullopt},
        {"87", std::nullopt},
        {"1987", std::nullopt},
        {"", std::nullopt},
        {"2", std::nullopt},
        {"008", std::nullopt},
        {"2008\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_vhdl_version(c.text), c.want) << c.text;
}

TEST(Token, VersionNamesAndOrder) {
    EXPECT_EQ(version_display_name(VhdlVersion::Vhdl1993), "VHDL-1993");
    EXPECT_EQ(version_display_name(VhdlVersion::Vhdl2019), "VHDL-2019");
    EXPECT_EQ(version_year_text(VhdlVersion::Vhdl2002), "2002");
    EXPECT_EQ(version_year_text(VhdlVersion::Vhdl2008), "2008");
    EXPECT_LT(VhdlVersion::Vhdl2002, VhdlVersion::Vhdl2008);
    // The year text must parse back to the version it came from.
    for (VhdlVersion v : kAllVersions) EXPECT_EQ(parse_vhdl_version(version_year_text(v)), v);
}

TEST(Token, KindClassification) {
    // 174 is Eof, the highest kind. Kind 123 counts as reserved although it lies outside the
    // words, and it shares group 6 with them because 123 - 117 is 6.
    for (int k = 0; k <= 174; ++k) {
        auto kind = static_cast<TokenKind>(k);
        EXPECT_EQ(is_reserved_word(kind), k < 117 || k == 123) << k;
        EXPECT_EQ(is_trivia(kind), k >= 117 && k <= 120) << k;
        EXPECT_EQ(token_group(kind), k < 117 ? 6 : k - 117) << k;
    }
}

TEST(Token, PslStrongWords) {
    for (std::string_view w :
         {"eventually", "next", "next_a", "next_e", "next_event", "next_event_a", "next_event_e",
          "until", "before", "EVENTUALLY", "Next_Event_A", "Until"})
        EXPECT_TRUE(is_psl_strong_word(w)) << w;
    // "nex" and "next_event_ab" (13 bytes) fail on length alone; words such as "next_b" have a
    // fitting length and must fail on the comparison.
    for (std::string_view w : {"", "nex", "next_", "next_b", "always", "until_", "before_",
                               "eventually_", "next_event_ab", "within"})
        EXPECT_FALSE(is_psl_strong_word(w)) << w;
}

}  // namespace
}  // namespace vexa::syntax
