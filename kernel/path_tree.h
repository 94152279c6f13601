#pragma once
// Hierarchical names ("/top/u/s") kept as a tree of segments shared by every name below them:
// a node is its parent and the text after the parent's, so a hierarchy D levels deep keeps its
// names in space linear in D. The full text is made only where a name is printed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adt.h"
#include "platform/hash_map.h"

namespace vexa::kernel {

struct PathTag {};
using PathId = platform::Id32<PathTag>;

class PathTree {
public:
    // The root: the empty name. A node's text is its parent's, a '/' unless the parent is the
    // root, and its segment: "a/b" is root, "a", "b"; "/a/b" is root, the lead node, "a", "b".
    static constexpr PathId kRoot{0};
    // The lead node: the empty text before a leading separator; "/a" is its child "a".
    static constexpr PathId kLeadNode{1};

    // `separator` joins the segments: '/' for paths, ':' for path-name forms.
    PathTree() : PathTree('/') {}
    explicit PathTree(char separator);

    // The node of a whole name, made with the nodes of its prefixes when missing.
    PathId intern(std::string_view text);
    // Separators inside an extended identifier (\a/b\) split nothing.
    // The node `segment` below `parent` (the segment may hold a '/'; its text then does too).
    PathId child(PathId parent, std::string_view segment);
    // The node of the parent's text, a separator and `text`, as `intern` makes it: a node per
    // piece of `text` between separators.
    PathId below(PathId parent, std::string_view text);

    std::string text(PathId id) const;
    void append_text(PathId id, std::string& out) const;
    size_t text_size(PathId id) const;
    PathId parent(PathId id) const { return PathId(nodes_[id.value].parent); }
    std::string_view segment(PathId id) const;
    uint32_t size() const { return static_cast<uint32_t>(nodes_.size()); }
    char separator() const { return separator_; }

private:
    static constexpr uint32_t kLead = 1;
    struct Node {
        uint32_t parent = 0;
        uint32_t begin = 0;  // the segment in `segments_`
        uint32_t length = 0;
        uint32_t next = UINT32_MAX;  // the next node with the same hash
        uint64_t hash = 0;           // of the whole text
    };
    char separator_ = '/';
    std::vector<Node> nodes_;
    std::string segments_;
    platform::HashMap<uint64_t, uint32_t> by_hash_;  // hash of a whole text -> first node

    bool text_equals(uint32_t id, std::string_view text) const;
    uint32_t find(std::string_view text, uint64_t hash) const;
    uint32_t add(uint32_t parent, std::string_view segment, uint64_t hash);
};

}  // namespace vexa::kernel
