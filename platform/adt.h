#pragma once
// Shared building blocks: strong 32-bit ids, a small inline vector, an append-only table whose
// elements never move, a map keyed by ids, copyable owning pointers and id vectors in two 4-byte
// words; with platform/hash_map.h (the one fixed hash, HashMap and HashSet).

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/check.h"
#include "platform/hash_map.h"

namespace vexa::platform {

// ---------------------------------------------------------------------------------------------
// Strong ids

// A 32-bit index into one table. All ones is reserved as "no id" inside packed records.
template <class Tag>
struct Id32 {
    uint32_t value = 0;

    constexpr Id32() = default;
    constexpr explicit Id32(uint32_t v) : value(v) {}

    static constexpr Id32 none() { return Id32(UINT32_MAX); }
    constexpr bool valid() const { return value != UINT32_MAX; }

    friend constexpr bool operator==(Id32, Id32) = default;
    friend constexpr auto operator<=>(Id32, Id32) = default;
};

// Packs an optional id into its raw word (all ones when absent) and back.
template <class Tag>
constexpr uint32_t pack_optional(std::optional<Id32<Tag>> id) {
    return id ? id->value : UINT32_MAX;
}
template <class IdT>
constexpr std::optional<IdT> unpack_optional(uint32_t raw) {
    if (raw == UINT32_MAX) return std::nullopt;
    return IdT(raw);
}

// An optional id in one word (all ones when absent), read like std::optional: records that
// hold many optional ids keep 4 bytes each instead of 8.
template <class IdT>
class OptionalId {
public:
    constexpr OptionalId() = default;
    constexpr OptionalId(std::nullopt_t) {}
    constexpr OptionalId(IdT id) : id_(id) {}
    constexpr OptionalId(const std::optional<IdT>& id) : id_(id ? *id : IdT::none()) {}

    constexpr bool has_value() const { return id_.valid(); }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr const IdT& operator*() const { return id_; }
    constexpr IdT& operator*() { return id_; }
    constexpr const IdT* operator->() const { return &id_; }
    constexpr IdT value() const {
        VEXA_CHECK(has_value(), "optional id is absent");
        return id_;
    }
    constexpr IdT value_or(IdT other) const { return has_value() ? id_ : other; }
    constexpr void reset() { id_ = IdT::none(); }
    constexpr IdT& emplace(IdT id) { return id_ = id; }
    constexpr operator std::optional<IdT>() const {
        return has_value() ? std::optional<IdT>(id_) : std::nullopt;
    }

    friend constexpr bool operator==(const OptionalId&, const OptionalId&) = default;
    friend constexpr bool operator==(const OptionalId& a, std::nullopt_t) { return !a; }
    friend constexpr bool operator==(const OptionalId& a, IdT b) { return a.has_value() && *a == b; }
    friend constexpr bool operator==(const OptionalId& a, const std::optional<IdT>& b) {
        return a == OptionalId(b);
    }

private:
    IdT id_ = IdT::none();
};

// The compiler's spelling of a type, for messages.
template <class T>
constexpr std::string_view type_name() {
    std::string_view p = __PRETTY_FUNCTION__;
    size_t b = p.find("T = ");
    if (b == std::string_view::npos) return "?";
    b += 4;
    size_t e = p.find_first_of(";]", b);
    return p.substr(b, e - b);
}

// ---------------------------------------------------------------------------------------------
// SmallVec: a vector of trivially copyable values with N of them inline.

template <class T, uint32_t N>
class SmallVec {
    static_assert(std::is_trivially_copyable_v<T>, "SmallVec holds trivially copyable values");
    static_assert(N >= 1);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallVec() = default;
    SmallVec(std::initializer_list<T> init) { assign(init.begin(), init.size()); }
    explicit SmallVec(std::span<const T> init) { assign(init.data(), init.size()); }
    SmallVec(const SmallVec& o) { assign(o.data(), o.size()); }
    SmallVec(SmallVec&& o) noexcept { take(o); }
    SmallVec& operator=(const SmallVec& o) {
        if (this != &o) {
            size_ = 0;
            assign(o.data(), o.size());
        }
        return *this;
    }
    SmallVec& operator=(SmallVec&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~SmallVec() { release(); }

    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint32_t capacity() const { return cap_; }
    T* data() { return cap_ > N ? heap_ : reinterpret_cast<T*>(inline_); }
    const T* data() const { return cap_ > N ? heap_ : reinterpret_cast<const T*>(inline_); }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](uint32_t i) { return data()[i]; }
    const T& operator[](uint32_t i) const { return data()[i]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }
    operator std::span<const T>() const { return {data(), size_}; }
    std::span<const T> span() const { return {data(), size_}; }

    void push_back(T v) {
        if (size_ == cap_) grow(cap_ * 2);
        data()[size_++] = v;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    void reserve(uint32_t n) {
        if (n > cap_) grow(n);
    }
    void resize(uint32_t n, T fill = T{}) {
        reserve(n);
        for (uint32_t i = size_; i < n; ++i) data()[i] = fill;
        size_ = n;
    }
    T* erase(T* pos) {
        std::memmove(pos, pos + 1, sizeof(T) * static_cast<size_t>(end() - pos - 1));
        --size_;
        return pos;
    }
    T* insert(T* pos, T v) {
        uint32_t at = static_cast<uint32_t>(pos - data());
        if (size_ == cap_) grow(cap_ * 2);
        T* p = data() + at;
        std::memmove(p + 1, p, sizeof(T) * (size_ - at));
        *p = v;
        ++size_;
        return p;
    }

    friend bool operator==(const SmallVec& a, const SmallVec& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void assign(const T* src, size_t n) {
        reserve(static_cast<uint32_t>(n));
        if (n) std::memcpy(data(), src, sizeof(T) * n);
        size_ = static_cast<uint32_t>(n);
    }
    void grow(uint32_t n) {
        T* fresh = static_cast<T*>(::operator new(sizeof(T) * n));
        if (size_) std::memcpy(fresh, data(), sizeof(T) * size_);
        release();
        heap_ = fresh;
        cap_ = n;
    }
    void release() {
        if (cap_ > N) ::operator delete(heap_);
        cap_ = N;
    }
    void take(SmallVec& o) {
        size_ = o.size_;
        cap_ = o.cap_;
        if (o.cap_ > N) {
            heap_ = o.heap_;
        } else if (o.size_) {
            std::memcpy(inline_, o.inline_, sizeof(T) * o.size_);  // raw bytes
        }
        o.size_ = 0;
        o.cap_ = N;
    }

    uint32_t size_ = 0;
    uint32_t cap_ = N;
    union {
        alignas(T) unsigned char inline_[sizeof(T) * N];
        T* heap_;
    };
};

// ---------------------------------------------------------------------------------------------
// ThinVec: a vector in one pointer (null when empty; size and capacity live in front of the
// elements), for records kept by the hundred thousand whose lists are mostly empty.

template <class T>
class ThinVec {
    struct Head {
        uint32_t size;
        uint32_t cap;
    };
    static constexpr size_t kOffset = (sizeof(Head) + alignof(T) - 1) / alignof(T) * alignof(T);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    ThinVec() = default;
    template <class It>
    ThinVec(It first, It last) {
        append(first, last);
    }
    ThinVec(const ThinVec& o) { append(o.begin(), o.end()); }
    ThinVec(ThinVec&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
    ThinVec& operator=(const ThinVec& o) {
        if (this != &o) {
            ThinVec tmp(o);
            std::swap(block_, tmp.block_);
        }
        return *this;
    }
    ThinVec& operator=(ThinVec&& o) noexcept {
        if (this != &o) {
            ThinVec tmp(std::move(o));
            std::swap(block_, tmp.block_);
        }
        return *this;
    }
    ~ThinVec() { release(); }

    uint32_t size() const { return block_ ? head()->size : 0; }
    bool empty() const { return size() == 0; }
    T* data() { return block_ ? elems() : nullptr; }
    const T* data() const { return block_ ? elems() : nullptr; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T& operator[](uint32_t i) { return data()[i]; }
    const T& operator[](uint32_t i) const { return data()[i]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }
    operator std::span<const T>() const { return {data(), size()}; }

    // Room for `cap` elements without growing.
    void reserve(uint32_t cap) {
        if (cap > (block_ ? head()->cap : 0)) grow(cap);
    }
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    template <class... A>
    T& emplace_back(A&&... args) {
        // The argument may be an element of this vector: build it before growing.
        T v(std::forward<A>(args)...);
        uint32_t n = size();
        if (!block_ || n == head()->cap) grow(n ? n * 2 : 1);
        T* p = ::new (static_cast<void*>(elems() + n)) T(std::move(v));
        ++head()->size;
        return *p;
    }
    // Appends [first, last), which must not point into this vector.
    template <class It>
    void append(It first, It last) {
        size_t count = static_cast<size_t>(std::distance(first, last));
        if (count == 0) return;
        size_t n = size();
        if (!block_ || n + count > head()->cap) grow(static_cast<uint32_t>(n + count));
        for (; first != last; ++first) {
            ::new (static_cast<void*>(elems() + head()->size)) T(*first);
            ++head()->size;
        }
    }
    void clear() { release(); }
    void pop_back() {
        back().~T();
        --head()->size;
    }
    // Removes [first, last), moving the elements after it down.
    T* erase(T* first, T* last) {
        T* e = end();
        T* out = std::move(last, e, first);
        for (T* p = out; p != e; ++p) p->~T();
        if (block_) head()->size = static_cast<uint32_t>(out - begin());
        return first;
    }

    friend bool operator==(const ThinVec& a, const ThinVec& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    Head* head() const { return static_cast<Head*>(block_); }
    T* elems() const { return reinterpret_cast<T*>(static_cast<std::byte*>(block_) + kOffset); }
    void grow(uint32_t cap) {
        void* fresh = ::operator new(kOffset + sizeof(T) * cap);
        uint32_t n = size();
        T* to = reinterpret_cast<T*>(static_cast<std::byte*>(fresh) + kOffset);
        for (uint32_t i = 0; i < n; ++i) {
            ::new (static_cast<void*>(to + i)) T(std::move(elems()[i]));
            elems()[i].~T();
        }
        if (block_) ::operator delete(block_);
        block_ = fresh;
        *head() = Head{n, cap};
    }
    void release() {
        if (!block_) return;
        for (uint32_t i = 0; i < head()->size; ++i) elems()[i].~T();
        ::operator delete(block_);
        block_ = nullptr;
    }

    void* block_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// StableVector: an append-only table indexed by a 32-bit id whose elements never move.
// Storage is a list of blocks of kChunk elements, so references stay valid while the table
// grows (analysis appends types and declarations while it holds references to others).
// `append_run` places a run of trivially copyable values contiguously.

template <class T, class IdT = uint32_t, uint32_t Shift = 10>
class StableVector {
public:
    static constexpr uint32_t kShift = Shift;
    static constexpr uint32_t kChunk = 1u << kShift;
    static constexpr uint32_t kMask = kChunk - 1;

    StableVector() = default;
    StableVector(const StableVector&) = delete;
    StableVector& operator=(const StableVector&) = delete;
    StableVector(StableVector&& o) noexcept { swap(o); }
    StableVector& operator=(StableVector&& o) noexcept {
        if (this != &o) {
            clear_all();
            swap(o);
        }
        return *this;
    }
    ~StableVector() { clear_all(); }

    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](IdT id) { return at_raw(raw(id)); }
    const T& operator[](IdT id) const { return at_raw(raw(id)); }
    T& back() { return at_raw(size_ - 1); }
    const T& back() const { return at_raw(size_ - 1); }

    // Appends one element and gives its id.
    template <class... Args>
    IdT emplace_back(Args&&... args) {
        if (size_ == slots_) add_blocks(1);
        T* p = slot(size_);
        ::new (static_cast<void*>(p)) T(std::forward<Args>(args)...);
        return make_id(size_++);
    }
    IdT push_back(const T& v) { return emplace_back(v); }
    IdT push_back(T&& v) { return emplace_back(std::move(v)); }

    // Appends a contiguous run; gives the index of its first element. Slots skipped to keep the
    // run contiguous hold value-initialised elements.
    uint32_t append_run(std::span<const T> run) {
        static_assert(std::is_trivially_copyable_v<T>, "runs hold trivially copyable values");
        uint32_t n = static_cast<uint32_t>(run.size());
        if (n == 0) return size_;
        // The free slots [size_, slots_) all lie in the last block group, so they are contiguous.
        // A run that does not fit starts a new group; the slots it skips are filled. The source
        // may lie in this table: nothing below size_ moves or changes.
        if (slots_ - size_ < n) {
            while (size_ < slots_) ::new (static_cast<void*>(slot(size_++))) T{};
            add_blocks((n + kMask) >> kShift);
        }
        uint32_t first = size_;
        std::memcpy(static_cast<void*>(slot(first)), run.data(), sizeof(T) * n);
        size_ += n;
        return first;
    }
    // The run of `count` elements starting at `first`, as placed by `append_run`.
    std::span<const T> run(uint32_t first, uint32_t count) const {
        if (count == 0) return {};
        if (uint64_t(first) + count > size_) [[unlikely]]
            out_of_range(uint64_t(first) + count - 1);
        return {slot(first), count};
    }

    // Drops the elements from `n` on (a discarded trial's). Block groups that start at or past
    // `n` are freed, so the free slots stay contiguous for `append_run`.
    void truncate(uint32_t n) {
        VEXA_CHECK(n <= size_, "truncate past the end of a table");
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (uint32_t i = n; i < size_; ++i) slot(i)->~T();
        size_ = n;
        while (!groups_.empty()) {
            T* base = groups_.back();
            uint32_t first = static_cast<uint32_t>(blocks_.size()) - 1;
            while (blocks_[first] != base) --first;
            if (first * kChunk < n) break;
            ::operator delete(base, std::align_val_t(alignof(T) < 16 ? 16 : alignof(T)));
            groups_.pop_back();
            blocks_.resize(first);
            slots_ = first * kChunk;
        }
    }

    template <class F>
    void for_each(F&& f) const {
        for (uint32_t i = 0; i < size_; ++i) f(make_id(i), at_raw(i));
    }

    class ConstIterator {
    public:
        ConstIterator(const StableVector* v, uint32_t i) : v_(v), i_(i) {}
        const T& operator*() const { return v_->at_raw(i_); }
        const T* operator->() const { return &v_->at_raw(i_); }
        ConstIterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const ConstIterator& o) const { return i_ == o.i_; }

    private:
        const StableVector* v_;
        uint32_t i_;
    };
    ConstIterator begin() const { return {this, 0}; }
    ConstIterator end() const { return {this, size_}; }

private:
    static uint32_t raw(IdT id) {
        if constexpr (std::is_integral_v<IdT>)
            return id;
        else
            return id.value;
    }
    static IdT make_id(uint32_t i) { return IdT(i); }

    T* slot(uint32_t i) const { return blocks_[i >> kShift] + (i & kMask); }
    T& at_raw(uint32_t i) const {
        if (i >= size_) [[unlikely]]
            out_of_range(i);
        return *slot(i);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void out_of_range(uint64_t i) const {
        std::string what = "table of ";
        what += type_name<T>();
        index_error(__FILE__, __LINE__, what, i, size_);
    }

    // Allocates one block group of `count` consecutive chunks.
    void add_blocks(uint32_t count) {
        VEXA_CHECK(uint64_t(slots_) + uint64_t(count) * kChunk < UINT32_MAX, "table is full");
        T* base =
            static_cast<T*>(::operator new(sizeof(T) * size_t(count) * kChunk,
                                           std::align_val_t(alignof(T) < 16 ? 16 : alignof(T))));
        groups_.push_back(base);
        for (uint32_t i = 0; i < count; ++i) blocks_.push_back(base + size_t(i) * kChunk);
        slots_ += count * kChunk;
    }

    void clear_all() {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (uint32_t i = 0; i < size_; ++i) slot(i)->~T();
        for (T* g : groups_)
            ::operator delete(g, std::align_val_t(alignof(T) < 16 ? 16 : alignof(T)));
        groups_.clear();
        blocks_.clear();
        size_ = slots_ = 0;
    }
    void swap(StableVector& o) noexcept {
        std::swap(blocks_, o.blocks_);
        std::swap(groups_, o.groups_);
        std::swap(size_, o.size_);
        std::swap(slots_, o.slots_);
    }

    std::vector<T*> blocks_;  // one pointer per chunk of kChunk slots
    std::vector<T*> groups_;  // allocations, each one or more chunks
    uint32_t size_ = 0;
    uint32_t slots_ = 0;
};

// ---------------------------------------------------------------------------------------------
// IdMap: an open-addressing map from a strong id to a value, linear probing, fixed hash. The
// empty map allocates nothing. Used for the name maps of regions.

template <class K, class V>
class IdMap {
    static_assert(IsId32<K>::value, "IdMap keys are strong ids");

public:
    IdMap() = default;
    IdMap(const IdMap& o) { copy_from(o); }
    IdMap(IdMap&& o) noexcept { swap(o); }
    IdMap& operator=(const IdMap& o) {
        if (this != &o) {
            IdMap tmp(o);
            swap(tmp);
        }
        return *this;
    }
    IdMap& operator=(IdMap&& o) noexcept {
        if (this != &o) {
            IdMap tmp(std::move(o));
            swap(tmp);
        }
        return *this;
    }
    ~IdMap() { destroy(); }

    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The table's storage: a value stays at its place until the map grows or loses an entry.
    uint32_t capacity() const { return cap_; }
    const V* value_base() const { return values(); }

    const V* find(K key) const {
        if (cap_ == 0) return nullptr;
        uint32_t mask = cap_ - 1;
        for (uint32_t i = home(key);; i = (i + 1) & mask) {
            if (keys_[i] == key) return &values()[i];
            if (!keys_[i].valid()) return nullptr;
        }
    }
    V* find(K key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    bool contains(K key) const { return find(key) != nullptr; }

    // The value of a key, default-constructed when the key is new.
    V& operator[](K key) {
        VEXA_CHECK(key.valid(), "the reserved id cannot be a map key");
        if ((size_ + 1) * 8 > cap_ * 7) rehash(cap_ ? cap_ * 2 : 4);
        uint32_t mask = cap_ - 1;
        uint32_t i = home(key);
        for (; keys_[i].valid(); i = (i + 1) & mask)
            if (keys_[i] == key) return values()[i];
        keys_[i] = key;
        ::new (static_cast<void*>(&values()[i])) V();
        ++size_;
        return values()[i];
    }

    bool erase(K key) {
        if (cap_ == 0) return false;
        uint32_t mask = cap_ - 1;
        uint32_t i = home(key);
        for (;; i = (i + 1) & mask) {
            if (!keys_[i].valid()) return false;
            if (keys_[i] == key) break;
        }
        values()[i].~V();
        // Backward-shift deletion keeps every probe chain unbroken.
        uint32_t hole = i;
        for (uint32_t j = (i + 1) & mask; keys_[j].valid(); j = (j + 1) & mask) {
            uint32_t h = home(keys_[j]);
            bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
            if (movable) {
                keys_[hole] = keys_[j];
                ::new (static_cast<void*>(&values()[hole])) V(std::move(values()[j]));
                values()[j].~V();
                hole = j;
            }
        }
        keys_[hole] = K::none();
        --size_;
        return true;
    }

    // Visits every entry (order is the table's).
    template <class F>
    void for_each(F&& f) const {
        for (uint32_t i = 0; i < cap_; ++i)
            if (keys_[i].valid()) f(keys_[i], values()[i]);
    }
    template <class F>
    void for_each(F&& f) {
        for (uint32_t i = 0; i < cap_; ++i)
            if (keys_[i].valid()) f(keys_[i], values()[i]);
    }

private:
    uint32_t home(K key) const {
        // Multiplicative (Fibonacci) hashing spreads runs of consecutive ids, such as the
        // Symbols of one region, evenly: fewer probes than a mixing hash at this load.
        return static_cast<uint32_t>(fixed_hash_u32(key.value) >> 32) & (cap_ - 1);
    }
    V* values() const { return reinterpret_cast<V*>(vals_); }

    void rehash(uint32_t ncap) {
        K* okeys = keys_;
        V* ovals = values();
        uint32_t ocap = cap_;
        keys_ = static_cast<K*>(::operator new(sizeof(K) * ncap));
        vals_ =
            static_cast<std::byte*>(::operator new(sizeof(V) * ncap, std::align_val_t(alignof(V))));
        for (uint32_t i = 0; i < ncap; ++i) keys_[i] = K::none();
        cap_ = ncap;
        uint32_t mask = cap_ - 1;
        for (uint32_t i = 0; i < ocap; ++i) {
            if (!okeys[i].valid()) continue;
            uint32_t j = home(okeys[i]);
            while (keys_[j].valid()) j = (j + 1) & mask;
            keys_[j] = okeys[i];
            ::new (static_cast<void*>(&values()[j])) V(std::move(ovals[i]));
            ovals[i].~V();
        }
        if (ocap) {
            ::operator delete(okeys);
            ::operator delete(reinterpret_cast<std::byte*>(ovals), std::align_val_t(alignof(V)));
        }
    }
    void destroy() {
        if (cap_ == 0) return;
        for (uint32_t i = 0; i < cap_; ++i)
            if (keys_[i].valid()) values()[i].~V();
        ::operator delete(keys_);
        ::operator delete(vals_, std::align_val_t(alignof(V)));
        keys_ = nullptr;
        vals_ = nullptr;
        cap_ = size_ = 0;
    }
    void copy_from(const IdMap& o) {
        if (o.cap_ == 0) return;
        keys_ = static_cast<K*>(::operator new(sizeof(K) * o.cap_));
        vals_ = static_cast<std::byte*>(
            ::operator new(sizeof(V) * o.cap_, std::align_val_t(alignof(V))));
        cap_ = o.cap_;
        for (uint32_t i = 0; i < cap_; ++i) {
            keys_[i] = o.keys_[i];
            if (keys_[i].valid()) ::new (static_cast<void*>(&values()[i])) V(o.values()[i]);
        }
        size_ = o.size_;
    }
    void swap(IdMap& o) noexcept {
        std::swap(keys_, o.keys_);
        std::swap(vals_, o.vals_);
        std::swap(cap_, o.cap_);
        std::swap(size_, o.size_);
    }

    K* keys_ = nullptr;
    std::byte* vals_ = nullptr;
    uint32_t cap_ = 0;
    uint32_t size_ = 0;
};

// ---------------------------------------------------------------------------------------------
// An address kept in two 4-byte words, for records that keep 4-byte alignment. User-space
// addresses lie below 2^47, so the high word's top bits never are set.

static_assert(sizeof(uintptr_t) == 8, "an address takes both words");
inline uintptr_t join_address(uint32_t lo, uint32_t hi) { return uintptr_t(hi) << 32 | lo; }
inline uint32_t address_low(uintptr_t a) { return static_cast<uint32_t>(a); }
inline uint32_t address_high(uintptr_t a) { return static_cast<uint32_t>(a >> 32); }

// ---------------------------------------------------------------------------------------------
// IdListMap: a map from a strong id to a list of strong ids in insertion order, in two 4-byte
// words. One entry lives in the words themselves; up to kSmall entries live in one flat block,
// scanned linearly and grouped by key so that a key's list is contiguous; past that the block
// becomes an IdMap of lists. The empty map allocates nothing. Used for the name maps of regions,
// most of which hold one to three names.

template <class K, class V>
class IdListMap {
    static_assert(IsId32<K>::value && IsId32<V>::value, "IdListMap holds strong ids");

public:
    static constexpr uint32_t kSmall = 8;

    IdListMap() = default;
    IdListMap(const IdListMap& o) { copy_from(o); }
    IdListMap(IdListMap&& o) noexcept : lo_(o.lo_), hi_(o.hi_) { o.set_bits(0); }
    IdListMap& operator=(const IdListMap& o) {
        if (this != &o) {
            IdListMap tmp(o);
            swap(tmp);
        }
        return *this;
    }
    IdListMap& operator=(IdListMap&& o) noexcept {
        if (this != &o) {
            IdListMap tmp(std::move(o));
            swap(tmp);
        }
        return *this;
    }
    ~IdListMap() { release(); }

    bool empty() const {
        if (is_one()) return false;
        if (Small* s = small()) return s->size == 0;
        return big()->empty();
    }
    // Whether the entries still live in the words or the flat block.
    bool is_small() const { return is_one() || (lo_.value & kBigBit) == 0; }

    // The values of `key` in insertion order (empty when none).
    std::span<const V> find(K key) const {
        if (is_one()) {
            if (one_key() == key) return {&lo_, 1};
            return {};
        }
        if (Small* s = small()) {
            const K* keys = s->keys();
            for (uint32_t i = 0; i < s->size; ++i) {
                if (keys[i] != key) continue;
                uint32_t e = i + 1;
                while (e < s->size && keys[e] == key) ++e;
                return {s->vals() + i, e - i};
            }
            return {};
        }
        if (const List* list = big()->find(key)) return list->span();
        return {};
    }
    bool contains(K key) const { return !find(key).empty(); }

    // Appends `value` to the list of `key`.
    void add(K key, V value) {
        VEXA_CHECK(key.valid(), "the reserved id cannot be a map key");
        if (lo_.value == 0 && hi_ == 0 && key.value < kOneBit) {
            lo_ = value;
            hi_ = kOneBit | key.value;
            return;
        }
        if (is_one()) {
            Small* s = make_small(2);
            s->size = 1;
            s->keys()[0] = one_key();
            s->vals()[0] = lo_;
            set_bits(reinterpret_cast<uintptr_t>(s));
        }
        if (Small* s = small()) {
            if (s->size < kSmall) {
                add_small(s, key, value);
                return;
            }
            to_big();
        }
        (*big())[key].push_back(value);
    }

    // Removes the first occurrence of `value` from the list of `key`; false when absent.
    bool remove(K key, V value) {
        std::span<const V> list = find(key);
        for (uint32_t i = 0; i < list.size(); ++i)
            if (list[i] == value) {
                erase_at(key, list, i);
                return true;
            }
        return false;
    }
    // Removes the last value of `key`; false when it has none.
    bool pop(K key) {
        std::span<const V> list = find(key);
        if (list.empty()) return false;
        erase_at(key, list, static_cast<uint32_t>(list.size() - 1));
        return true;
    }

    void clear() { release(); }

    // Visits every key with its values: the small form in the order keys were first added, the
    // large form in its table's order.
    template <class F>
    void for_each(F&& f) const {
        if (is_one()) {
            f(one_key(), std::span<const V>(&lo_, 1));
        } else if (Small* s = small()) {
            for (uint32_t i = 0; i < s->size;) {
                uint32_t e = i + 1;
                while (e < s->size && s->keys()[e] == s->keys()[i]) ++e;
                f(s->keys()[i], std::span<const V>(s->vals() + i, e - i));
                i = e;
            }
        } else {
            big()->for_each([&](K k, const List& list) { f(k, list.span()); });
        }
    }

private:
    // A key's values in eight bytes: one value inline (the low word 1), else a heap block of
    // size, capacity and values (the two words hold its address; both zero when empty).
    class List {
    public:
        List() = default;
        List(const List& o) {
            for (V v : o.span()) push_back(v);
        }
        List(List&& o) noexcept : lo_(std::exchange(o.lo_, 0)), one_(std::exchange(o.one_, V{})) {}
        List& operator=(const List&) = delete;
        List& operator=(List&&) = delete;
        ~List() {
            if (Block* b = block()) ::operator delete(b);
        }

        bool empty() const { return span().empty(); }
        std::span<const V> span() const {
            if (lo_ == kOne) return {&one_, 1};
            if (const Block* b = block()) return {b->vals(), b->size};
            return {};
        }
        void push_back(V v) {
            Block* b = block();
            if (!b && lo_ != kOne) {
                lo_ = kOne;
                one_ = v;
                return;
            }
            if (!b) {
                b = make(4);
                b->vals()[0] = one_;
                b->size = 1;
                set_block(b);
            } else if (b->size == b->cap) {
                Block* grown = make(b->cap * 2);
                std::memcpy(grown->vals(), b->vals(), sizeof(V) * b->size);
                grown->size = b->size;
                ::operator delete(b);
                b = grown;
                set_block(b);
            }
            b->vals()[b->size++] = v;
        }
        void erase_at(uint32_t i) {
            if (lo_ == kOne) {
                lo_ = 0;
                one_ = V{};
                return;
            }
            Block* b = block();
            std::memmove(b->vals() + i, b->vals() + i + 1, sizeof(V) * (b->size - i - 1));
            --b->size;
        }

    private:
        struct Block {
            uint32_t size;
            uint32_t cap;
            V* vals() { return reinterpret_cast<V*>(this + 1); }
            const V* vals() const { return reinterpret_cast<const V*>(this + 1); }
        };
        static constexpr uint32_t kOne = 1;  // never the low word of an aligned address

        static Block* make(uint32_t cap) {
            auto* b = static_cast<Block*>(::operator new(sizeof(Block) + sizeof(V) * size_t(cap)));
            b->size = 0;
            b->cap = cap;
            return b;
        }
        Block* block() const {
            if (lo_ == kOne) return nullptr;
            return reinterpret_cast<Block*>(join_address(lo_, one_.value));
        }
        void set_block(Block* b) {
            const auto a = reinterpret_cast<uintptr_t>(b);
            lo_ = address_low(a);
            one_ = V(address_high(a));
        }

        uint32_t lo_ = 0;
        V one_{};
    };
    static_assert(sizeof(List) == 8);
    using Big = IdMap<K, List>;
    // `size` entries, keys then values, each array `cap` long.
    struct Small {
        uint32_t size;
        uint32_t cap;
        K* keys() { return reinterpret_cast<K*>(this + 1); }
        V* vals() { return reinterpret_cast<V*>(keys() + cap); }
    };
    static_assert(sizeof(K) == 4 && sizeof(V) == 4);
    static constexpr uint32_t kBigBit = 1;
    // Set in the high word of the one-entry form; the high word of a user-space address (below
    // 2^47) never has it.
    static constexpr uint32_t kOneBit = 0x80000000u;

    bool is_one() const { return (hi_ & kOneBit) != 0; }
    K one_key() const { return K(hi_ & ~kOneBit); }
    // The block forms: null, a Small block, or a Big map with the low bit set.
    uintptr_t bits() const { return is_one() ? 0 : join_address(lo_.value, hi_); }
    void set_bits(uintptr_t b) {
        VEXA_CHECK((b >> 63) == 0, "block address outside the user half");
        lo_ = V(address_low(b));
        hi_ = address_high(b);
    }
    void swap(IdListMap& o) {
        std::swap(lo_, o.lo_);
        std::swap(hi_, o.hi_);
    }

    // The empty map reads as an empty block (never written: its capacity is zero).
    static inline Small empty_block_{0, 0};
    Small* small() const {
        uintptr_t b = bits();
        if (b == 0) return &empty_block_;
        return (b & kBigBit) == 0 ? reinterpret_cast<Small*>(b) : nullptr;
    }
    Big* big() const { return reinterpret_cast<Big*>(bits() & ~uintptr_t(kBigBit)); }

    static Small* make_small(uint32_t cap) {
        auto* s = static_cast<Small*>(::operator new(sizeof(Small) + 8 * size_t(cap)));
        s->size = 0;
        s->cap = cap;
        return s;
    }
    void add_small(Small* s, K key, V value) {
        // After the key's last entry, else at the end.
        uint32_t at = s->size;
        for (uint32_t i = s->size; i-- > 0;)
            if (s->keys()[i] == key) {
                at = i + 1;
                break;
            }
        if (s->size == s->cap) {
            // One more up to four (most regions hold a few names), then doubling.
            Small* grown = make_small(s->cap < 4 ? s->cap + 1 : s->cap * 2);
            grown->size = s->size;
            std::memcpy(grown->keys(), s->keys(), sizeof(K) * s->size);
            std::memcpy(grown->vals(), s->vals(), sizeof(V) * s->size);
            if (bits()) ::operator delete(s);
            s = grown;
            set_bits(reinterpret_cast<uintptr_t>(s));
        }
        uint32_t tail = s->size - at;
        std::memmove(s->keys() + at + 1, s->keys() + at, sizeof(K) * tail);
        std::memmove(s->vals() + at + 1, s->vals() + at, sizeof(V) * tail);
        s->keys()[at] = key;
        s->vals()[at] = value;
        ++s->size;
    }
    // Erases element `i` of `list`, the values of `key` as `find` gave them.
    void erase_at(K key, std::span<const V> list, uint32_t i) {
        if (is_one()) {
            set_bits(0);
            return;
        }
        if (Small* s = small()) {
            auto at = static_cast<uint32_t>(list.data() - s->vals()) + i;
            uint32_t tail = s->size - at - 1;
            std::memmove(s->keys() + at, s->keys() + at + 1, sizeof(K) * tail);
            std::memmove(s->vals() + at, s->vals() + at + 1, sizeof(V) * tail);
            --s->size;
            return;
        }
        Big* b = big();
        List* l = b->find(key);
        l->erase_at(i);
        if (l->empty()) b->erase(key);
    }
    void to_big() {
        Small* s = small();
        auto* b = new Big();
        for (uint32_t i = 0; i < s->size; ++i) (*b)[s->keys()[i]].push_back(s->vals()[i]);
        ::operator delete(s);
        set_bits(reinterpret_cast<uintptr_t>(b) | kBigBit);
    }
    void copy_from(const IdListMap& o) {
        if (o.is_one()) {
            lo_ = o.lo_;
            hi_ = o.hi_;
        } else if (o.bits() == 0) {
            return;
        } else if (Small* s = o.small()) {
            Small* c = make_small(s->size ? s->size : 1);
            c->size = s->size;
            std::memcpy(c->keys(), s->keys(), sizeof(K) * s->size);
            std::memcpy(c->vals(), s->vals(), sizeof(V) * s->size);
            set_bits(reinterpret_cast<uintptr_t>(c));
        } else {
            set_bits(reinterpret_cast<uintptr_t>(new Big(*o.big())) | kBigBit);
        }
    }
    void release() {
        uintptr_t b = bits();
        if (b != 0) {
            if ((b & kBigBit) == 0)
                ::operator delete(reinterpret_cast<Small*>(b));
            else
                delete big();
        }
        set_bits(0);
    }

    // The one-entry form: the value and kOneBit with the key. Else the low and high halves of
    // the block's address.
    V lo_{0};
    uint32_t hi_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Box: an owning pointer with value semantics (copying copies the pointee).

template <class T>
class Box {
public:
    Box() = default;
    explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;

    explicit operator bool() const { return p_ != nullptr; }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    T* get() const { return p_.get(); }

    friend bool operator==(const Box& a, const Box& b) {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return *a.p_ == *b.p_;
    }

private:
    std::unique_ptr<T> p_;
};

// ---------------------------------------------------------------------------------------------
// IdVec: a vector of strong ids in two 4-byte words: empty, one id held in the words themselves,
// or a block with the size and capacity in front. For records kept by the hundred thousand whose
// lists mostly hold none or one. Pointers into the one-id form point into the vector itself.

template <class V>
class IdVec {
    static_assert(IsId32<V>::value, "IdVec holds strong ids");
    struct Head {
        uint32_t size;
        uint32_t cap;
    };
    // The high word of the one-id form; that of a user-space address (below 2^47) is never it.
    static constexpr uint32_t kOne = UINT32_MAX;

public:
    using value_type = V;
    using iterator = V*;
    using const_iterator = const V*;

    IdVec() = default;
    template <class It>
    IdVec(It first, It last) {
        append(first, last);
    }
    IdVec(const IdVec& o) { append(o.begin(), o.end()); }
    IdVec(IdVec&& o) noexcept : lo_(o.lo_), hi_(o.hi_) { o.set_head(nullptr); }
    IdVec& operator=(const IdVec& o) {
        if (this != &o) {
            IdVec tmp(o);
            swap(tmp);
        }
        return *this;
    }
    IdVec& operator=(IdVec&& o) noexcept {
        if (this != &o) {
            IdVec tmp(std::move(o));
            swap(tmp);
        }
        return *this;
    }
    ~IdVec() { release(); }

    uint32_t size() const {
        if (is_one()) return 1;
        Head* h = head();
        return h ? h->size : 0;
    }
    bool empty() const { return size() == 0; }
    V* data() { return const_cast<V*>(std::as_const(*this).data()); }
    const V* data() const {
        if (is_one()) return &lo_;
        Head* h = head();
        return h ? elems(h) : nullptr;
    }
    V* begin() { return data(); }
    V* end() { return data() + size(); }
    const V* begin() const { return data(); }
    const V* end() const { return data() + size(); }
    V& operator[](uint32_t i) { return data()[i]; }
    const V& operator[](uint32_t i) const { return data()[i]; }
    V& back() { return data()[size() - 1]; }
    const V& back() const { return data()[size() - 1]; }
    operator std::span<const V>() const { return {data(), size()}; }

    void push_back(V v) {
        if (!is_one() && !head()) {
            lo_ = v;
            hi_ = kOne;
            return;
        }
        if (is_one()) {
            Head* h = allocate(2);
            h->size = 1;
            elems(h)[0] = lo_;
            set_head(h);
        }
        Head* h = head();
        if (h->size == h->cap) {
            Head* grown = allocate(h->cap * 2);
            grown->size = h->size;
            std::memcpy(elems(grown), elems(h), sizeof(V) * h->size);
            ::operator delete(h);
            set_head(grown);
            h = grown;
        }
        elems(h)[h->size++] = v;
    }
    // Appends [first, last), which must not point into this vector.
    template <class It>
    void append(It first, It last) {
        for (; first != last; ++first) push_back(*first);
    }
    void clear() { release(); }
    void pop_back() {
        if (is_one())
            set_head(nullptr);
        else
            --head()->size;
    }
    // Removes [first, last), moving the elements after it down.
    V* erase(V* first, V* last) {
        V* e = end();
        V* out = std::move(last, e, first);
        auto n = static_cast<uint32_t>(out - begin());
        if (is_one()) {
            if (n == 0) set_head(nullptr);
        } else if (Head* h = head()) {
            h->size = n;
        }
        return first;
    }

    friend bool operator==(const IdVec& a, const IdVec& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    bool is_one() const { return hi_ == kOne; }
    Head* head() const {
        if (is_one()) return nullptr;
        return reinterpret_cast<Head*>(join_address(lo_.value, hi_));
    }
    void set_head(Head* h) {
        auto b = reinterpret_cast<uintptr_t>(h);
        VEXA_CHECK(address_high(b) != kOne, "block address outside the user half");
        lo_ = V(address_low(b));
        hi_ = address_high(b);
    }
    static V* elems(Head* h) { return reinterpret_cast<V*>(h + 1); }
    static Head* allocate(uint32_t cap) {
        auto* h = static_cast<Head*>(::operator new(sizeof(Head) + sizeof(V) * size_t(cap)));
        h->size = 0;
        h->cap = cap;
        return h;
    }
    void swap(IdVec& o) {
        std::swap(lo_, o.lo_);
        std::swap(hi_, o.hi_);
    }
    void release() {
        if (Head* h = head()) ::operator delete(h);
        set_head(nullptr);
    }

    // The one-id form: the id and kOne. Else the low and high halves of the block's address.
    V lo_{0};
    uint32_t hi_ = 0;
};

// ---------------------------------------------------------------------------------------------
// PackedBox: Box in two 4-byte words, for records that keep 4-byte alignment.

template <class T>
class PackedBox {
public:
    PackedBox() = default;
    explicit PackedBox(T v) { set(new T(std::move(v))); }
    PackedBox(const PackedBox& o) {
        if (const T* p = o.get()) set(new T(*p));
    }
    PackedBox(PackedBox&& o) noexcept : words_{o.words_[0], o.words_[1]} { o.set(nullptr); }
    PackedBox& operator=(const PackedBox& o) {
        if (this != &o) {
            PackedBox copy(o);
            std::swap(words_, copy.words_);
        }
        return *this;
    }
    PackedBox& operator=(PackedBox&& o) noexcept {
        if (this != &o) {
            PackedBox moved(std::move(o));
            std::swap(words_, moved.words_);
        }
        return *this;
    }
    ~PackedBox() { delete get(); }

    explicit operator bool() const { return get() != nullptr; }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    T* get() const { return reinterpret_cast<T*>(join_address(words_[0], words_[1])); }

    friend bool operator==(const PackedBox& a, const PackedBox& b) {
        if (!a || !b) return !a && !b;
        return *a == *b;
    }

private:
    void set(T* p) {
        const auto a = reinterpret_cast<uintptr_t>(p);
        words_[0] = address_low(a);
        words_[1] = address_high(a);
    }

    uint32_t words_[2] = {0, 0};
};

}  // namespace vexa::platform

template <class Tag>
struct std::hash<vexa::platform::Id32<Tag>> {
    size_t operator()(vexa::platform::Id32<Tag> id) const { return vexa::platform::FixedHash{}(id); }
};
