#include "vhdl-sema/name_references.h"

#include <algorithm>

#include "platform/check.h"

namespace vexa::sema {

namespace {

constexpr uint32_t kFirstBlock = 256;
constexpr uint32_t kLargestBlock = 16 * 1024;
constexpr uint32_t kLongestEntry = 15;  // three numbers of at most five bytes

uint8_t* put(uint8_t* out, uint32_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<uint8_t>(v);
    return out;
}

uint32_t get(const uint8_t* bytes, uint32_t& offset) {
    uint32_t v = 0;
    for (uint32_t shift = 0;; shift += 7) {
        const uint8_t b = bytes[offset++];
        v |= uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
}

// A change of declaration as an unsigned number: small either way, small in the encoding.
uint32_t zigzag(uint32_t from, uint32_t to) {
    const auto d = static_cast<int32_t>(to - from);
    return (static_cast<uint32_t>(d) << 1) ^ static_cast<uint32_t>(d >> 31);
}

uint32_t unzigzag(uint32_t from, uint32_t z) {
    return from + ((z >> 1) ^ (0u - (z & 1)));
}

}  // namespace

NameReferences::NameReferences(std::initializer_list<NameReference> refs) {
    for (const NameReference& r : refs) push_back(r);
}

NameReferences::NameReferences(const NameReferences& o) {
    for (const NameReference& r : o) push_back(r);
}

NameReferences& NameReferences::operator=(const NameReferences& o) {
    if (this != &o) {
        NameReferences copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void NameReferences::push_back(const NameReference& r) {
    VEXA_CHECK(fits_after(r.start) && r.end >= r.start,
               "name references are appended in the order of their starts");
    uint8_t entry[kLongestEntry];
    const NameReference before = size_ == 0 ? NameReference{} : last_;
    uint8_t* end = put(entry, r.start - before.start);
    end = put(end, r.end - r.start);
    end = put(end, zigzag(before.decl.value, r.decl.value));
    const auto length = static_cast<uint32_t>(end - entry);
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < length) {
        const uint32_t capacity =
            blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, blocks_.back().capacity * 2);
        blocks_.push_back(Block{std::make_unique<uint8_t[]>(capacity), 0, capacity, before, r.start});
    }
    Block& b = blocks_.back();
    std::copy(entry, end, b.bytes.get() + b.used);
    b.used += length;
    last_ = r;
    ++size_;
}

std::optional<NameReference> NameReferences::find(uint32_t offset) const {
    auto after = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                  [](uint32_t o, const Block& b) { return o < b.first_start; });
    if (after == blocks_.begin()) return std::nullopt;
    const Block& b = *std::prev(after);
    NameReference at = b.before;
    std::optional<NameReference> last;
    for (uint32_t pos = 0; pos < b.used;) {
        const uint32_t start = at.start + get(b.bytes.get(), pos);
        const uint32_t length = get(b.bytes.get(), pos);
        at = NameReference{start, start + length, DeclId(unzigzag(at.decl.value, get(b.bytes.get(), pos)))};
        if (start > offset) break;
        last = at;
    }
    if (last && last->end > offset) return last;
    return std::nullopt;
}

size_t NameReferences::memory_bytes() const {
    size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& b : blocks_) bytes += b.capacity;
    return bytes;
}

NameReferences::const_iterator::const_iterator(const NameReferences* list, uint32_t index)
    : list_(list), index_(index) {
    if (index_ == 0 && list_->size_ > 0) read();
}

void NameReferences::const_iterator::read() {
    while (offset_ == list_->blocks_[block_].used) {
        ++block_;
        offset_ = 0;
    }
    const uint8_t* bytes = list_->blocks_[block_].bytes.get();
    const uint32_t start = ref_.start + get(bytes, offset_);
    const uint32_t length = get(bytes, offset_);
    const uint32_t decl = unzigzag(ref_.decl.value, get(bytes, offset_));
    ref_ = NameReference{start, start + length, DeclId(decl)};
}

namespace {
// In start order, of each start the one that came last.
std::vector<NameReference> sorted_last_of_each(std::vector<NameReference> refs) {
    std::reverse(refs.begin(), refs.end());
    std::stable_sort(refs.begin(), refs.end(),
                     [](const NameReference& a, const NameReference& b) { return a.start < b.start; });
    refs.erase(std::unique(refs.begin(), refs.end(),
                           [](const NameReference& a, const NameReference& b) {
                               return a.start == b.start;
                           }),
               refs.end());
    return refs;
}
}  // namespace

void NameReferenceCollector::add(std::span<const NameReference> refs) {
    if (refs.empty()) return;
    const bool ascending =
        std::adjacent_find(refs.begin(), refs.end(), [](const NameReference& a, const NameReference& b) {
            return a.start >= b.start;
        }) == refs.end();
    std::vector<NameReference> sorted;
    if (!ascending) {
        sorted = sorted_last_of_each(std::vector<NameReference>(refs.begin(), refs.end()));
        refs = sorted;
    }
    if (late_.empty() && (list_.empty() || refs.front().start > list_.back().start)) {
        for (const NameReference& r : refs) list_.push_back(r);
        return;
    }
    late_.insert(late_.end(), refs.begin(), refs.end());
}

NameReferences NameReferenceCollector::take() {
    if (late_.empty()) return std::move(list_);
    std::vector<NameReference> all(list_.begin(), list_.end());
    all.insert(all.end(), late_.begin(), late_.end());
    list_.clear();
    late_ = {};
    NameReferences out;
    for (const NameReference& r : sorted_last_of_each(std::move(all))) out.push_back(r);
    return out;
}

bool operator==(const NameReferences& a, const NameReferences& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace vexa::sema
