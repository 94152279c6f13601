#include <gtest/gtest.h>

#include "sim/interp/value_text.h"

namespace vexa::sim {
namespace {

TEST(ParseValueText, SplitsAtTopLevelCommas) {
    using Parts = std::optional<std::vector<std::string_view>>;
    const std::pair<const char*, Parts> cases[] = {
        {"( 1, 2 ,3 )", Parts{{"1", "2", "3"}}},
        {"  (a)\t", Parts{{"a"}}},
        {"()", Parts{std::vector<std::string_view>{}}},
        {"( )", Parts{std::vector<std::string_view>{}}},
        {"(,)", Parts{{"", ""}}},
        {"(a,)", Parts{{"a", ""}}},
        {"(,a)", Parts{{"", "a"}}},
        {"(1, (2, 3), \"x,y\", ',')", Parts{{"1", "(2, 3)", "\"x,y\"", "','"}}},
        {"(a, (b, c), \"d,e\")", Parts{{"a", "(b, c)", "\"d,e\""}}},
        {"('(', ')', x)", Parts{{"'('", "')'", "x"}}},
        {"(\"a\"\",b\", c)", Parts{{"\"a\"\",b\"", "c"}}},
        {"12", std::nullopt},
        {"\"(a)\"", std::nullopt},
        {"1, 2", std::nullopt},
        {"(", std::nullopt},
        {")", std::nullopt},
    };
    for (const auto& [text, parts] : cases) EXPECT_EQ(parse_value_text(text), parts) << text;
}

}  // namespace
}  // namespace vexa::sim
