/*
 * Interns separated names into path trees and compares node ids, texts, parents and segments. The
 * checks treat an id as the identity of a text: the same text must give the same id whether it is
 * reached by intern, child or below, and different texts must give different ids. Names with a
 * common prefix must share that prefix's nodes, which the last test turns into a bound on the
 * tree's size. Names with a leading separator hang below kLeadNode, the others below kRoot.
 */
#include "kernel/path_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::kernel {
namespace {

TEST(PathTree, NamesComeBackAsTheyWereGiven) {
    // Several entries differ from another only in an empty segment, a leading separator or letter
    // case, such as "/top/u", "/top/u/" and "top/u", so a lookup that normalised one of these
    // would give two texts one id.
    const std::vector<std::string> names = {
        "",     "/",      "//",       "a",     "a/b",    "/top",   "/top/u/s", "/top/u",
        "/top/u/s'quiet", "/top//x", "/top/u/", "top/u", "/top/g(3)/q", "/TOP/u/s", "/a.b/c",
    };
    for (const char separator : {'/', ':'}) {
        PathTree tree(separator);
        std::vector<std::string> texts;
        std::vector<PathId> ids;
        for (std::string n : names) {
            for (char& c : n)
                if (c == '/') c = separator;
            texts.push_back(n);
            ids.push_back(tree.intern(n));
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(tree.text(ids[i]), texts[i]) << i;
            EXPECT_EQ(tree.text_size(ids[i]), texts[i].size()) << texts[i];
            EXPECT_EQ(tree.intern(texts[i]), ids[i]) << texts[i];  // the same node again
            for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << texts[i] << " " << texts[j];
        }
        EXPECT_EQ(tree.intern(""), PathTree::kRoot);
        // The other separator is a segment's own text.
        const PathId other = tree.intern(separator == '/' ? "/a:b" : ":a/b");
        EXPECT_EQ(tree.segment(other), separator == '/' ? "a:b" : "a/b");
    }
}

TEST(PathTree, PrefixesAreSharedNodes) {
    PathTree tree;
    const PathId s = tree.intern("/top/u/v/s");
    const PathId v = tree.parent(s);
    EXPECT_EQ(tree.text(v), "/top/u/v");
    EXPECT_EQ(tree.intern("/top/u/v"), v);
    EXPECT_EQ(tree.segment(s), "s");
    const uint32_t before = tree.size();
    const PathId t = tree.intern("/top/u/v/t");
    // The prefix nodes exist by now, so just the last segment adds a node.
    EXPECT_EQ(tree.size(), before + 1);
    EXPECT_EQ(tree.parent(t), v);
    EXPECT_EQ(tree.child(v, "t"), t);
    const PathId w = tree.child(v, "w");
    EXPECT_EQ(tree.text(w), "/top/u/v/w");
    EXPECT_EQ(tree.intern("/top/u/v/w"), w);
    EXPECT_EQ(tree.text(tree.child(PathTree::kRoot, "x")), "x");
    EXPECT_EQ(tree.parent(tree.intern("/top")), PathTree::kLeadNode);
}

TEST(PathTree, BelowANodeIsTheNodeOfTheWholeText) {
    // A name below a parent is the node its whole text interns to, however its text is cut.
    struct Case {
        std::string_view parent, text;
    };
    // An empty text still adds a segment: below "/top/u" it stands for "/top/u/", a different node
    // from the parent.
    const Case cases[] = {
        {"/top/u", "s"},    {"/top/u", "s.f"},  {"/top/u", "s(3)"},  {"/top/u", "a/b"},
        {"/top/u", ""},     {"/top/u", "a//b"}, {"/top/u", "a/"},    {"/top", "x'default"},
        {"", "s"},          {"", "/s"},         {"", "a/b"},         {"top", "u/s"},
        {"/top", R"(\my/sig\)"}, {"/top", R"(\a\\/b\/c)"}, {"/top", R"(\a/b)"},
    };
    // Both orders run because the first call creates whatever nodes are missing and the second has
    // to find them; each order starts from an empty tree.
    for (const bool interned_first : {false, true}) {
        PathTree tree;
        for (const Case& c : cases) {
            const std::string whole =
                c.parent.empty() ? std::string(c.text) : std::string(c.parent) + "/" + std::string(c.text);
            const PathId parent = tree.intern(c.parent);
            const PathId first = interned_first ? tree.intern(whole) : tree.below(parent, c.text);
            const PathId second = interned_first ? tree.below(parent, c.text) : tree.intern(whole);
            EXPECT_EQ(first, second) << whole;
            EXPECT_EQ(tree.text(first), whole);
        }
    }
    // An extended identifier is one node, whatever it holds.
    PathTree tree;
    const PathId ext = tree.intern(R"(/top/\my/sig\)");
    EXPECT_EQ(tree.segment(ext), R"(\my/sig\)");
    EXPECT_EQ(tree.text(tree.parent(ext)), "/top");
    // The lead node's children are the names with a leading separator.
    EXPECT_EQ(tree.below(PathTree::kLeadNode, "t/s"), tree.intern("/t/s"));
}

TEST(PathTree, DeepChainsAreLinear) {
    PathTree tree;
    std::string name;
    PathId last = PathTree::kRoot;
    for (int d = 0; d < 3000; ++d) {
        name += "/u";
        last = tree.intern(name + "/s");
        EXPECT_EQ(tree.parent(last), tree.intern(name));
    }
    EXPECT_EQ(tree.text(last), name + "/s");
    // Root and lead node make 2, and each depth adds one "u" and one "s" node, so 3000 depths
    // allow 6002 nodes. Storing the prefixes afresh for each name would go far past that.
    EXPECT_LE(tree.size(), 2u + 2 * 3000);
}

}  // namespace
}  // namespace vexa::kernel
