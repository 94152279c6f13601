#pragma once
// The names of a file that analysis resolved, as a compact list in source order.

#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sema {

// A name in a source file and the declaration it denotes.
struct NameReference {
    uint32_t start = 0;
    uint32_t end = 0;
    DeclId decl;
    friend bool operator==(const NameReference&, const NameReference&) = default;
};

// A record element named in a file (`r.min`, or the choice `min =>` of a record aggregate) and
// the element: its record's base type and its position.
struct ElementReference {
    uint32_t start = 0;
    uint32_t end = 0;
    TypeId record;
    uint32_t element = 0;
    friend bool operator==(const ElementReference&, const ElementReference&) = default;
};

// A file's references, ordered by start. Each is kept as three variable-length numbers (the
// distance from the previous start, the length, the change of declaration from the previous
// one), mostly 4-6 bytes instead of 12, in blocks that are never copied as the list grows.
class NameReferences {
public:
    NameReferences() = default;
    NameReferences(std::initializer_list<NameReference> refs);
    NameReferences(NameReferences&&) noexcept = default;
    NameReferences& operator=(NameReferences&&) noexcept = default;
    NameReferences(const NameReferences& o);
    NameReferences& operator=(const NameReferences& o);

    // Appends a reference that starts no earlier than the last one (`fits_after` tells).
    void push_back(const NameReference& r);
    bool fits_after(uint32_t start) const { return size_ == 0 || start >= last_.start; }
    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const NameReference& back() const { return last_; }
    void clear() { *this = NameReferences(); }
    // The reference that holds `offset` (start <= offset < end): by bisection over the blocks,
    // then a scan of one block.
    std::optional<NameReference> find(uint32_t offset) const;
    size_t memory_bytes() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = NameReference;
        using difference_type = std::ptrdiff_t;
        using pointer = const NameReference*;
        using reference = const NameReference&;
        const NameReference& operator*() const { return ref_; }
        const NameReference* operator->() const { return &ref_; }
        const_iterator& operator++() {
            ++index_;
            if (index_ < list_->size_) read();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }

    private:
        friend class NameReferences;
        const_iterator(const NameReferences* list, uint32_t index);
        void read();

        const NameReferences* list_ = nullptr;
        uint32_t index_ = 0;
        uint32_t block_ = 0;
        uint32_t offset_ = 0;
        NameReference ref_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    friend bool operator==(const NameReferences& a, const NameReferences& b);

private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t used = 0;
        uint32_t capacity = 0;
        NameReference before;  // the reference before the block's first, which it is coded against
        uint32_t first_start = 0;
    };
    std::vector<Block> blocks_;
    uint32_t size_ = 0;
    NameReference last_;
};

// Gathers a file's references unit by unit into a list in start order, keeping of each start
// the reference recorded last. A unit's references normally all come after the list's end and
// are appended; others wait aside and are merged when the list is taken.
class NameReferenceCollector {
public:
    void add(std::span<const NameReference> refs);  // in the order recorded
    NameReferences take();

private:
    NameReferences list_;
    std::vector<NameReference> late_;
};

}  // namespace vexa::sema
