#include "kernel/path_tree.h"

#include <algorithm>

#include "platform/check.h"
#include "wave/paths.h"

namespace vexa::kernel {

namespace {

// A text's hash chains the hashes of its pieces between separators, so that a child's hash
// follows from its parent's and its segment alone.
constexpr uint64_t kSeed = 0x9e3779b97f4a7c15ull;

uint64_t chain(uint64_t h, std::string_view piece) {
    return platform::hash_combine(h, platform::hash_bytes(piece.data(), piece.size()));
}

uint64_t chain_pieces(uint64_t h, std::string_view text, char separator) {
    for (;;) {
        const size_t cut = wave::find_path_separator(text, separator);
        h = chain(h, text.substr(0, cut));
        if (cut == std::string_view::npos) return h;
        text.remove_prefix(cut + 1);
    }
}

}  // namespace

PathTree::PathTree(char separator) : separator_(separator) {
    // The root, found by the empty text, and the lead node: the empty text before a leading
    // separator, under which "/a" hangs; it is found through its children only.
    nodes_.push_back(Node{});
    nodes_[0].hash = chain(kSeed, {});
    by_hash_.try_emplace(nodes_[0].hash, 0);
    nodes_.push_back(Node{});
    nodes_[1].hash = nodes_[0].hash;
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
        if (n.parent != 0) out[--end] = separator_;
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
            if (text.empty() || text.back() != separator_) return false;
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
    // The ends of the prefixes that end before a separator, and the whole text, with hashes.
    struct Prefix {
        size_t end;
        uint64_t hash;
    };
    std::vector<Prefix> prefixes;
    uint64_t h = kSeed;
    for (size_t begin = 0;;) {
        const size_t cut = wave::find_path_separator(text, separator_, begin);
        const size_t end = cut == std::string_view::npos ? text.size() : cut;
        h = chain(h, text.substr(begin, end - begin));
        prefixes.push_back(Prefix{end, h});
        if (cut == std::string_view::npos) break;
        begin = cut + 1;
    }
    if (const uint32_t found = find(text, h); found != UINT32_MAX) return PathId(found);
    // The longest prefix that has a node, then the missing nodes below it.
    size_t k = prefixes.size() - 1;  // prefixes [k, size) are missing
    uint32_t parent = 0;
    while (k > 0) {
        const Prefix& p = prefixes[k - 1];
        if (p.end == 0) {
            parent = kLead;
            break;
        }
        if (const uint32_t at = find(text.substr(0, p.end), p.hash); at != UINT32_MAX) {
            parent = at;
            break;
        }
        --k;
    }
    for (; k < prefixes.size(); ++k) {
        const size_t begin = k == 0 ? 0 : prefixes[k - 1].end + 1;
        parent = add(parent, text.substr(begin, prefixes[k].end - begin), prefixes[k].hash);
    }
    return PathId(parent);
}

PathId PathTree::child(PathId parent, std::string_view segment) {
    const uint64_t hash =
        chain_pieces(parent.value == 0 ? kSeed : nodes_[parent.value].hash, segment, separator_);
    const auto it = by_hash_.find(hash);
    if (it != by_hash_.end())
        for (uint32_t i = it->second; i != UINT32_MAX; i = nodes_[i].next)
            if (nodes_[i].parent == parent.value && this->segment(PathId(i)) == segment)
                return PathId(i);
    return PathId(add(parent.value, segment, hash));
}

PathId PathTree::below(PathId parent, std::string_view text) {
    if (parent == kRoot) return intern(text);
    for (;;) {
        const size_t cut = wave::find_path_separator(text, separator_);
        parent = child(parent, text.substr(0, cut));
        if (cut == std::string_view::npos) return parent;
        text.remove_prefix(cut + 1);
    }
}

}  // namespace vexa::kernel
