#include "sim/elab/overrides.h"

#include <gtest/gtest.h>

namespace vexa::sim {
namespace {

TEST(GenericOverrides, DottedNamesSplitAtTheirLastDot) {
    const GenericOverrides given = {{"WIDTH", "8"},
                                    {"Top.U1.Width", "4"},
                                    {"top.g(0).u.n", "1"},
                                    {"top.u1.", "5"},
                                    {".x", "2"}};
    const std::vector<HierGenericOverride> split = split_generic_paths(given);
    ASSERT_EQ(split.size(), 4u);
    const std::tuple<const char*, const char*, const char*> expected[] = {
        {"top.u1", "Width", "4"}, {"top.g(0).u", "n", "1"}, {"top.u1", "", "5"}, {"", "x", "2"}};
    for (size_t i = 0; i < split.size(); ++i) {
        EXPECT_EQ(split[i].path, std::get<0>(expected[i]));
        EXPECT_EQ(split[i].name, std::get<1>(expected[i]));
        EXPECT_EQ(split[i].value, std::get<2>(expected[i]));
        EXPECT_FALSE(split[i].used);
    }
}

TEST(GenericOverrides, InstancePathsBecomeLowerCaseDottedPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Top/U1", "top.u1"}, {"/top/u1/", "top.u1"}, {"//top//G(3)/u", "top.g(3).u"}, {"", ""}};
    for (const auto& [path, expected] : cases) EXPECT_EQ(override_path(path), expected) << path;
}

// The first matching override is taken and marked; later ones with the same path and name are
// reported as duplicates, overrides no instance took as missing instances.
TEST(GenericOverrides, FirstMatchWinsAndTheRestAreReported) {
    std::vector<HierGenericOverride> list =
        split_generic_paths(GenericOverrides{{"top.u1.width", "8"},
                                             {"TOP.U1.WIDTH", "9"},
                                             {"u1.width", "8"},
                                             {"top.u1.", "5"},
                                             {"top.u2.n", "1"}});
    EXPECT_EQ(take_hier_override(list, "top.u1", "Width"), &list[0]);
    EXPECT_EQ(take_hier_override(list, "top.u1", "depth"), nullptr);
    EXPECT_EQ(take_hier_override(list, "top.u1", ""), &list[3]);
    EXPECT_EQ(take_hier_override(list, "top.u1", "width"), &list[0]);  // taken again: the same
    EXPECT_EQ(
        unused_override_errors(list),
        (std::vector<std::string>{
            "-gtop.u1.WIDTH=9: generic `width` of instance `top.u1` is set twice; the first "
            "setting, -gtop.u1.width=8, is used",
            "-gu1.width: the design has no instance `u1` with a generic `width`",
            "-gtop.u2.n: the design has no instance `top.u2` with a generic `n`"}));
}

}  // namespace
}  // namespace vexa::sim
