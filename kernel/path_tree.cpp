#include "kernel/path_tree.h"

#include <algorithm>

#include "platform/check.h"

namespace vexa::kernel {

namespace {

uint64_t text_hash(std::string_view text) {
    return platform::hash_bytes(text.data(), text.size());
}

}  // namespace

PathTree::PathTree() {
    // The root, found by the empty text, and the lead node: the empty text before a leading
    // '/', under which "/a" hangs; it is found through its children only.
    nodes_.push_back(Node{});
    nodes_[0].hash = text_hash({});
    by_hash_.try_emplace(nodes_[0].hash, 0);
    nodes_.push_back(Node{});
}

std::string_view PathTree::segment(PathId id) const {
    const Node& n = nodes_[id.value];
    return std::string_view(segments_).substr(n.begin, n.length);
}

size_t PathTree::text_size(PathId id) const {
    size_t size = 0;
    for (uint32_t i = id.value; i != 0; i = nodes_[i].parent)
        size += nodes_[i].length + (nodes_[i].parent != 0 ? 1 : 0);
    return size;
}

void PathTree::append_text(PathId id, std::string& out) const {
    const size_t start = out.size();
    out.resize(start + text_size(id));
    size_t end = out.size();
    for (uint32_t i = id.value; i != 0; i = nodes_[i].parent) {
        const Node& n = nodes_[i];
        end -= n.length;
        std::copy_n(segments_.data() + n.begin, n.length, out.data() + end);
        if (n.parent != 0) out[--end] = '/';
    }
}

std::string PathTree::text(PathId id) const {
    std::string out;
    append_text(id, out);
    return out;
}

bool PathTree::text_equals(uint32_t id, std::string_view text) const {
    for (uint32_t i = id; i != 0; i = nodes_[i].parent) {
        const Node& n = nodes_[i];
        if (text.size() < n.length) return false;
        if (text.substr(text.size() - n.length) != segment(PathId(i))) return false;
        text.remove_suffix(n.length);
        if (n.parent != 0) {
            if (text.empty() || text.back() != '/') return false;
            text.remove_suffix(1);
        }
    }
    return text.empty();
}

uint32_t PathTree::find(std::string_view text, uint64_t hash) const {
    const auto it = by_hash_.find(hash);
    if (it == by_hash_.end()) return UINT32_MAX;
    for (uint32_t i = it->second; i != UINT32_MAX; i = nodes_[i].next)
        if (text_equals(i, text)) return i;
    return UINT32_MAX;
}

uint32_t PathTree::add(uint32_t parent, std::string_view segment, uint64_t hash) {
    VEXA_CHECK(nodes_.size() < UINT32_MAX && segments_.size() + segment.size() < UINT32_MAX,
               "too many hierarchical names");
    const auto id = static_cast<uint32_t>(nodes_.size());
    Node n;
    n.parent = parent;
    n.begin = static_cast<uint32_t>(segments_.size());
    n.length = static_cast<uint32_t>(segment.size());
    n.hash = hash;
    segments_.append(segment);
    auto [it, added] = by_hash_.try_emplace(hash, id);
    if (!added) {
        n.next = it->second;
        it->second = id;
    }
    nodes_.push_back(n);
    return id;
}

PathId PathTree::intern(std::string_view text) {
    const uint64_t hash = text_hash(text);
    if (const uint32_t found = find(text, hash); found != UINT32_MAX) return PathId(found);
    // The longest prefix that has a node, then the missing nodes below it.
    std::vector<size_t> cuts;  // ends of the missing prefixes, longest first
    cuts.push_back(text.size());
    uint32_t parent = 0;
    for (;;) {
        const size_t slash = text.substr(0, cuts.back()).rfind('/');
        if (slash == std::string_view::npos) break;
        if (slash == 0) {
            parent = kLead;
            break;
        }
        const std::string_view prefix = text.substr(0, slash);
        if (const uint32_t p = find(prefix, text_hash(prefix)); p != UINT32_MAX) {
            parent = p;
            break;
        }
        cuts.push_back(slash);
    }
    for (size_t k = cuts.size(); k-- > 0;) {
        const size_t end = cuts[k];
        const size_t slash = text.substr(0, end).rfind('/');
        const size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        parent = add(parent, text.substr(begin, end - begin),
                     k == 0 ? hash : text_hash(text.substr(0, end)));
    }
    return PathId(parent);
}

PathId PathTree::child(PathId parent, std::string_view segment) {
    std::string full = text(parent);
    if (parent.value != 0) full.push_back('/');
    full.append(segment);
    const uint64_t hash = text_hash(full);
    const auto it = by_hash_.find(hash);
    if (it != by_hash_.end())
        for (uint32_t i = it->second; i != UINT32_MAX; i = nodes_[i].next)
            if (nodes_[i].parent == parent.value && this->segment(PathId(i)) == segment)
                return PathId(i);
    return PathId(add(parent.value, segment, hash));
}

}  // namespace vexa::kernel
