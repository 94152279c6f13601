#pragma once
// The one fixed hash and the open-addressing HashMap and HashSet.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/check.h"

namespace vexa::platform {

template <class Tag>
struct Id32;

template <class T>
struct IsId32 : std::false_type {};
template <class Tag>
struct IsId32<Id32<Tag>> : std::true_type {};

// ---------------------------------------------------------------------------------------------
// Hashing: one fixed, unseeded hash for every key, so that table layouts and iteration orders
// are the same run after run. `hash_value` serves strong ids, integers, enumerations, strings,
// pairs and tuples, contiguous ranges of those, and types with a `uint64_t hash() const`.

namespace hash_detail {
inline constexpr uint64_t kMulA = 0x9E3779B97F4A7C15ull;
inline constexpr uint64_t kMulB = 0xA0761D6478BD642Full;
inline constexpr uint64_t kMulC = 0xE7037ED1A0B428DBull;

// A 64x64->128 multiply folded to 64 bits.
inline uint64_t fold_mul(uint64_t a, uint64_t b) {
    unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}
inline uint64_t read64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline uint64_t read32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

template <class T>
concept StringLike = std::is_convertible_v<const T&, std::string_view> && !std::is_pointer_v<T>;
template <class T>
concept OwnHash = requires(const T& v) {
    { v.hash() } -> std::convertible_to<uint64_t>;
};
template <class T>
concept TupleLike = requires { std::tuple_size<T>::value; };
template <class T>
concept ContiguousRange = requires(const T& v) {
    { std::data(v) };
    { std::size(v) } -> std::convertible_to<size_t>;
};
}  // namespace hash_detail

inline uint64_t hash_word(uint64_t x) {
    return hash_detail::fold_mul(x ^ hash_detail::kMulB, hash_detail::kMulA);
}

inline uint64_t hash_combine(uint64_t seed, uint64_t h) {
    return hash_detail::fold_mul(seed ^ h, hash_detail::kMulC);
}

inline uint64_t hash_bytes(const void* data, size_t n) {
    using namespace hash_detail;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t seed = kMulA;
    uint64_t a = 0, b = 0;
    if (n <= 16) {
        if (n >= 4) {
            size_t step = (n >> 3) << 2;
            a = (read32(p) << 32) | read32(p + step);
            b = (read32(p + n - 4) << 32) | read32(p + n - 4 - step);
        } else if (n > 0) {
            a = (uint64_t(p[0]) << 16) | (uint64_t(p[n >> 1]) << 8) | p[n - 1];
        }
    } else {
        size_t i = n;
        while (i > 16) {
            seed = fold_mul(read64(p) ^ kMulB, read64(p + 8) ^ seed);
            p += 16;
            i -= 16;
        }
        a = read64(p + i - 16);
        b = read64(p + i - 8);
    }
    return fold_mul(kMulB ^ n, fold_mul(a ^ kMulB, b ^ seed));
}

template <class T>
uint64_t hash_value(const T& v) {
    using namespace hash_detail;
    static_assert(!std::is_pointer_v<T>, "addresses change from run to run: hash what they point at");
    static_assert(!std::is_floating_point_v<T>, "floating-point keys are not hashed");
    if constexpr (IsId32<T>::value) {
        return hash_word(v.value);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return hash_word(static_cast<uint64_t>(v));
    } else if constexpr (StringLike<T>) {
        std::string_view s = v;
        return hash_bytes(s.data(), s.size());
    } else if constexpr (OwnHash<T>) {
        return static_cast<uint64_t>(v.hash());
    } else if constexpr (ContiguousRange<T>) {
        using E = std::remove_cvref_t<decltype(*std::data(v))>;
        size_t n = std::size(v);
        if constexpr ((std::is_integral_v<E> || IsId32<E>::value) &&
                      std::has_unique_object_representations_v<E>) {
            return hash_bytes(std::data(v), n * sizeof(E));
        } else {
            uint64_t h = hash_word(n);
            for (size_t i = 0; i < n; ++i) h = hash_combine(h, hash_value(std::data(v)[i]));
            return h;
        }
    } else if constexpr (TupleLike<T>) {
        return std::apply(
            [](const auto&... parts) {
                uint64_t h = kMulA;
                ((h = hash_combine(h, hash_value(parts))), ...);
                return h;
            },
            v);
    } else {
        static_assert(sizeof(T) == 0, "no hash for this key type: give it `uint64_t hash() const`");
    }
}

// The hash functor of the tables below (and of standard containers where one remains).
struct Hash {
    using is_transparent = void;
    template <class T>
    size_t operator()(const T& v) const {
        return static_cast<size_t>(hash_value(v));
    }
};

// Kept for callers that still hash by hand; new code uses hash_value.
constexpr uint64_t fixed_hash_u32(uint32_t x) {
    return uint64_t(x) * 0x9E3779B97F4A7C15ull;
}
inline uint64_t mix64(uint64_t a, uint64_t b) {
    return hash_detail::fold_mul(a, b);
}
using FixedHash = Hash;

// ---------------------------------------------------------------------------------------------
// HashMap / HashSet: open addressing, Robin Hood linear probing, a power-of-two capacity at
// most three quarters full. A `HashMap<K, V, kDenseLoad>` (large tables read less often) fills
// up to seven eighths and grows by steps of about 1.4 (8, 12, 16, 24, ...), a key's home slot
// being its hash scaled to the capacity: less memory for a little more work per probe. Each
// slot keeps 31 bits of its key's hash (0 marks an empty slot), so probing compares keys only on
// a hash match and erasing shifts entries back without tombstones. Entries live in one flat
// array: no allocation per entry; pointers to entries stay valid until the next insertion or
// erasure. Iteration follows the table, which depends only on the keys and the order of
// operations. String keys can be looked up by string_view.

// Dense tables' capacities, steps of 1.5 and 1.33 (8, 12, 16, 24, 32, ...): the one after `cap`
// (8 after none; a power of two keeps to the series).
inline uint64_t dense_capacity_after(uint64_t cap) {
    if (cap == 0) return 8;
    return (cap & (cap - 1)) == 0 ? cap + cap / 2 : cap + cap / 3;
}
// A 32-bit hash scaled to one of `cap` slots, for a capacity that is no power of two.
inline uint32_t scaled_slot(uint32_t h, uint64_t cap) {
    return static_cast<uint32_t>((uint64_t(h) * cap) >> 32);
}

namespace hash_detail {
// A string key looked up by another string type (string_view, literal).
template <class K, class Q>
concept Hetero = StringLike<K> && StringLike<Q> && !std::is_same_v<std::remove_cvref_t<Q>, K>;

template <class K, class Q>
bool key_eq(const K& k, const Q& q) {
    if constexpr (StringLike<K> && StringLike<Q>)
        return std::string_view(k) == std::string_view(q);
    else
        return k == q;
}

// The storage and probing shared by the map and the set. `Slot` holds one entry; `KeyOf`
// gives its key; the table holds at most `MaxLoad` eighths of its capacity.
template <class Slot, class Key, class KeyOf, uint32_t MaxLoad>
class RobinTable {
    static_assert(MaxLoad == 6 || MaxLoad == 7, "the usual load or the dense one");

public:
    RobinTable() = default;
    RobinTable(const RobinTable& o) { copy_from(o); }
    RobinTable(RobinTable&& o) noexcept { swap(o); }
    RobinTable& operator=(const RobinTable& o) {
        if (this != &o) {
            RobinTable tmp(o);
            swap(tmp);
        }
        return *this;
    }
    RobinTable& operator=(RobinTable&& o) noexcept {
        if (this != &o) {
            RobinTable tmp(std::move(o));
            swap(tmp);
        }
        return *this;
    }
    ~RobinTable() { destroy(); }

    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint32_t capacity() const { return cap_; }

    void clear() {
        for (uint32_t i = 0; i < cap_; ++i)
            if (tags_[i]) {
                slots_[i].~Slot();
                tags_[i] = 0;
            }
        size_ = 0;
    }

    // Room for n entries without growing.
    void reserve(uint32_t n) {
        uint64_t want = 8;
        while (want * MaxLoad < uint64_t(n) * 8) want = grown(want);
        if (want > cap_) rehash(want);
    }

    static constexpr uint32_t kNone = UINT32_MAX;

    template <class Q>
    uint32_t find_index(const Q& key) const {
        if (size_ == 0) return kNone;
        uint32_t tag = make_tag(hash_value(key));
        const Geometry g{cap_};
        uint32_t i = g.home(tag);
        for (uint32_t dist = 0;; ++dist, i = g.next(i)) {
            uint32_t t = tags_[i];
            if (t == 0 || g.distance(i, t) < dist) return kNone;
            if (t == tag && key_eq(KeyOf{}(slots_[i]), key)) return i;
        }
    }

    // The slot of `key`, found or made; `make(void* where)` constructs a new entry.
    template <class Q, class Make>
    std::pair<uint32_t, bool> find_or_insert(const Q& key, Make&& make) {
        if (uint64_t(size_ + 1) * 8 > uint64_t(cap_) * MaxLoad) rehash(grown(cap_));
        uint32_t tag = make_tag(hash_value(key));
        const Geometry g{cap_};
        uint32_t i = g.home(tag);
        for (uint32_t dist = 0;; ++dist, i = g.next(i)) {
            uint32_t t = tags_[i];
            if (t == 0 || g.distance(i, t) < dist) break;
            if (t == tag && key_eq(KeyOf{}(slots_[i]), key)) return {i, false};
        }
        if (tags_[i] != 0) shift_up(i);
        make(static_cast<void*>(&slots_[i]));
        tags_[i] = tag;
        ++size_;
        return {i, true};
    }

    void erase_at(uint32_t i) {
        const Geometry g{cap_};
        slots_[i].~Slot();
        for (uint32_t j = g.next(i); tags_[j] != 0 && g.distance(j, tags_[j]) != 0; j = g.next(j)) {
            ::new (static_cast<void*>(&slots_[i])) Slot(std::move(slots_[j]));
            slots_[j].~Slot();
            tags_[i] = tags_[j];
            i = j;
        }
        tags_[i] = 0;
        --size_;
    }

    uint32_t next_used(uint32_t i) const {
        while (i < cap_ && tags_[i] == 0) ++i;
        return i;
    }
    Slot& slot(uint32_t i) const { return slots_[i]; }

private:
    static constexpr bool kDense = MaxLoad == 7;
    static uint32_t make_tag(uint64_t h) { return static_cast<uint32_t>(h) | 0x80000000u; }

    // The capacity after cap: doubled, or for a dense table 8, 12, 16, 24, 32, ...
    static uint64_t grown(uint64_t cap) {
        if constexpr (kDense) return dense_capacity_after(cap);
        return cap == 0 ? 8 : cap * 2;
    }
    // Slot arithmetic for one capacity: a tag's home slot (its low bits, or for a dense table
    // its 31 hash bits scaled to the capacity), the slots either side, and how far slot i lies
    // past the home of the tag it holds.
    struct Geometry {
        uint32_t cap;
        uint32_t home(uint32_t tag) const {
            if constexpr (kDense) return scaled_slot(tag << 1, cap);
            return tag & (cap - 1);
        }
        uint32_t next(uint32_t i) const {
            if constexpr (kDense) return i + 1 == cap ? 0 : i + 1;
            return (i + 1) & (cap - 1);
        }
        uint32_t prev(uint32_t i) const {
            if constexpr (kDense) return i == 0 ? cap - 1 : i - 1;
            return (i - 1) & (cap - 1);
        }
        uint32_t distance(uint32_t i, uint32_t tag) const {
            if constexpr (kDense) {
                uint32_t h = home(tag);
                return i >= h ? i - h : i + cap - h;
            }
            return (i - tag) & (cap - 1);
        }
    };

    // Moves the run starting at i one slot on, up to the first empty slot.
    void shift_up(uint32_t i) {
        const Geometry g{cap_};
        uint32_t e = i;
        while (tags_[e] != 0) e = g.next(e);
        while (e != i) {
            uint32_t p = g.prev(e);
            ::new (static_cast<void*>(&slots_[e])) Slot(std::move(slots_[p]));
            slots_[p].~Slot();
            tags_[e] = tags_[p];
            e = p;
        }
        tags_[i] = 0;
    }

    void allocate(uint64_t ncap) {
        VEXA_CHECK(ncap <= (uint64_t(1) << 31), "hash table is full");
        tags_ = static_cast<uint32_t*>(::operator new(sizeof(uint32_t) * ncap));
        std::memset(tags_, 0, sizeof(uint32_t) * ncap);
        slots_ = static_cast<Slot*>(::operator new(sizeof(Slot) * ncap, std::align_val_t(alignof(Slot))));
        cap_ = static_cast<uint32_t>(ncap);
    }
    void release(uint32_t* tags, Slot* slots) {
        ::operator delete(tags);
        ::operator delete(static_cast<void*>(slots), std::align_val_t(alignof(Slot)));
    }

    void rehash(uint64_t ncap) {
        uint32_t* otags = tags_;
        Slot* oslots = slots_;
        uint32_t ocap = cap_;
        allocate(ncap);
        const Geometry g{cap_};
        for (uint32_t k = 0; k < ocap; ++k) {
            uint32_t tag = otags[k];
            if (tag == 0) continue;
            uint32_t i = g.home(tag);
            for (uint32_t dist = 0;; ++dist, i = g.next(i)) {
                uint32_t t = tags_[i];
                if (t == 0 || g.distance(i, t) < dist) break;
            }
            if (tags_[i] != 0) shift_up(i);
            ::new (static_cast<void*>(&slots_[i])) Slot(std::move(oslots[k]));
            oslots[k].~Slot();
            tags_[i] = tag;
        }
        if (ocap) release(otags, oslots);
    }

    void destroy() {
        if (cap_ == 0) return;
        if constexpr (!std::is_trivially_destructible_v<Slot>)
            for (uint32_t i = 0; i < cap_; ++i)
                if (tags_[i]) slots_[i].~Slot();
        release(tags_, slots_);
        tags_ = nullptr;
        slots_ = nullptr;
        cap_ = size_ = 0;
    }
    void copy_from(const RobinTable& o) {
        if (o.cap_ == 0) return;
        allocate(o.cap_);
        for (uint32_t i = 0; i < cap_; ++i) {
            if (o.tags_[i] == 0) continue;
            ::new (static_cast<void*>(&slots_[i])) Slot(o.slots_[i]);
            tags_[i] = o.tags_[i];
            ++size_;
        }
    }
    void swap(RobinTable& o) noexcept {
        std::swap(tags_, o.tags_);
        std::swap(slots_, o.slots_);
        std::swap(cap_, o.cap_);
        std::swap(size_, o.size_);
    }

    uint32_t* tags_ = nullptr;
    Slot* slots_ = nullptr;
    uint32_t cap_ = 0;
    uint32_t size_ = 0;
};

// A map entry: the key and value, seen by users as std::pair<const K, V>; moved as a pair of
// mutable members when the table reorganises.
template <class K, class V>
union MapSlot {
    std::pair<const K, V> value;
    std::pair<K, V> mutable_value;

    template <class A, class B>
    MapSlot(std::piecewise_construct_t pc, A&& a, B&& b)
        : value(pc, std::forward<A>(a), std::forward<B>(b)) {}
    MapSlot(const MapSlot& o) : value(o.value) {}
    MapSlot(MapSlot&& o) noexcept : mutable_value(std::move(o.mutable_value)) {}
    MapSlot& operator=(const MapSlot&) = delete;
    ~MapSlot() { value.~pair(); }
};
template <class K, class V>
struct MapKeyOf {
    const K& operator()(const MapSlot<K, V>& s) const { return s.value.first; }
};
template <class K>
struct SetKeyOf {
    const K& operator()(const K& k) const { return k; }
};

template <class Table, class Value, bool Const, bool IsMap>
class TableIterator {
public:
    using value_type = std::remove_const_t<Value>;
    using reference = std::conditional_t<Const, const Value&, Value&>;
    using pointer = std::conditional_t<Const, const Value*, Value*>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    TableIterator() = default;
    TableIterator(const Table* t, uint32_t i) : t_(t), i_(i) {}
    operator TableIterator<Table, Value, true, IsMap>() const { return {t_, i_}; }

    reference operator*() const {
        if constexpr (IsMap)
            return t_->slot(i_).value;
        else
            return t_->slot(i_);
    }
    pointer operator->() const { return &**this; }
    TableIterator& operator++() {
        i_ = t_->next_used(i_ + 1);
        return *this;
    }
    TableIterator operator++(int) {
        TableIterator r = *this;
        ++*this;
        return r;
    }
    friend bool operator==(const TableIterator& a, const TableIterator& b) { return a.i_ == b.i_; }

    uint32_t index() const { return i_; }

private:
    const Table* t_ = nullptr;
    uint32_t i_ = 0;
};
}  // namespace hash_detail

// The most a table holds, in eighths of its capacity: the usual load and the dense one.
inline constexpr uint32_t kUsualLoad = 6;
inline constexpr uint32_t kDenseLoad = 7;

template <class K, class V, uint32_t MaxLoad = kUsualLoad>
class HashMap {
    using Slot = hash_detail::MapSlot<K, V>;
    using Table = hash_detail::RobinTable<Slot, K, hash_detail::MapKeyOf<K, V>, MaxLoad>;
    template <class Q>
    static constexpr bool kHetero = hash_detail::Hetero<K, Q>;

public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using iterator = hash_detail::TableIterator<Table, value_type, false, true>;
    using const_iterator = hash_detail::TableIterator<Table, value_type, true, true>;

    HashMap() = default;
    HashMap(std::initializer_list<std::pair<K, V>> init) {
        reserve(static_cast<uint32_t>(init.size()));
        for (const auto& kv : init) try_emplace(kv.first, kv.second);
    }

    uint32_t size() const { return t_.size(); }
    bool empty() const { return t_.empty(); }
    uint32_t capacity() const { return t_.capacity(); }
    void clear() { t_.clear(); }
    void reserve(uint32_t n) { t_.reserve(n); }

    iterator begin() { return {&t_, t_.next_used(0)}; }
    iterator end() { return {&t_, t_.capacity()}; }
    const_iterator begin() const { return {&t_, t_.next_used(0)}; }
    const_iterator end() const { return {&t_, t_.capacity()}; }

    iterator find(const K& key) { return iter(t_.find_index(key)); }
    const_iterator find(const K& key) const { return iter(t_.find_index(key)); }
    V* get(const K& key) { return value_at(t_.find_index(key)); }
    const V* get(const K& key) const { return value_at(t_.find_index(key)); }
    bool contains(const K& key) const { return t_.find_index(key) != Table::kNone; }
    uint32_t count(const K& key) const { return contains(key) ? 1 : 0; }
    V& at(const K& key) { return checked(get(key)); }
    const V& at(const K& key) const { return checked(get(key)); }

    template <class Q>
        requires kHetero<Q>
    iterator find(const Q& key) {
        return iter(t_.find_index(std::string_view(key)));
    }
    template <class Q>
        requires kHetero<Q>
    const_iterator find(const Q& key) const {
        return iter(t_.find_index(std::string_view(key)));
    }
    template <class Q>
        requires kHetero<Q>
    V* get(const Q& key) {
        return value_at(t_.find_index(std::string_view(key)));
    }
    template <class Q>
        requires kHetero<Q>
    const V* get(const Q& key) const {
        return value_at(t_.find_index(std::string_view(key)));
    }
    template <class Q>
        requires kHetero<Q>
    bool contains(const Q& key) const {
        return t_.find_index(std::string_view(key)) != Table::kNone;
    }
    template <class Q>
        requires kHetero<Q>
    uint32_t count(const Q& key) const {
        return contains(key) ? 1 : 0;
    }
    template <class Q>
        requires kHetero<Q>
    V& at(const Q& key) {
        return checked(get(key));
    }
    template <class Q>
        requires kHetero<Q>
    const V& at(const Q& key) const {
        return checked(get(key));
    }

    // Inserts (key, V(args...)) when the key is new; the arguments are not used otherwise.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
        return place(key, key, std::forward<Args>(args)...);
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        return place(key, std::move(key), std::forward<Args>(args)...);
    }
    // A string key is made only when it is new.
    template <class Q, class... Args>
        requires kHetero<Q>
    std::pair<iterator, bool> try_emplace(const Q& key, Args&&... args) {
        std::string_view s(key);
        return place(s, s, std::forward<Args>(args)...);
    }
    std::pair<iterator, bool> insert(const value_type& kv) { return try_emplace(kv.first, kv.second); }
    std::pair<iterator, bool> insert(std::pair<K, V>&& kv) {
        return try_emplace(std::move(kv.first), std::move(kv.second));
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
        auto r = try_emplace(key, std::forward<M>(value));
        if (!r.second) r.first->second = std::forward<M>(value);
        return r;
    }
    V& operator[](const K& key) { return try_emplace(key).first->second; }
    V& operator[](K&& key) { return try_emplace(std::move(key)).first->second; }
    template <class Q>
        requires kHetero<Q>
    V& operator[](const Q& key) {
        return try_emplace(key).first->second;
    }

    uint32_t erase(const K& key) { return erase_index(t_.find_index(key)); }
    template <class Q>
        requires kHetero<Q>
    uint32_t erase(const Q& key) {
        return erase_index(t_.find_index(std::string_view(key)));
    }
    // Erasing moves later entries back: iterators are not valid afterwards.
    void erase(const_iterator it) { t_.erase_at(it.index()); }
    // Erases every entry for which pred(key, value) holds; gives how many.
    template <class P>
    uint32_t erase_if(P&& pred) {
        uint32_t n = 0;
        for (uint32_t i = t_.next_used(0); i < t_.capacity();) {
            auto& kv = t_.slot(i).value;
            if (pred(kv.first, kv.second)) {
                t_.erase_at(i);  // a later entry may move into slot i: look at it again
                ++n;
                i = t_.next_used(i);
            } else {
                i = t_.next_used(i + 1);
            }
        }
        return n;
    }

private:
    iterator iter(uint32_t i) { return {&t_, i == Table::kNone ? t_.capacity() : i}; }
    const_iterator iter(uint32_t i) const { return {&t_, i == Table::kNone ? t_.capacity() : i}; }
    V* value_at(uint32_t i) const { return i == Table::kNone ? nullptr : &t_.slot(i).value.second; }
    static V& checked(V* v) {
        VEXA_CHECK(v != nullptr, "key not in map");
        return *v;
    }
    static const V& checked(const V* v) {
        VEXA_CHECK(v != nullptr, "key not in map");
        return *v;
    }
    uint32_t erase_index(uint32_t i) {
        if (i == Table::kNone) return 0;
        t_.erase_at(i);
        return 1;
    }
    template <class Q, class KeyArg, class... Args>
    std::pair<iterator, bool> place(const Q& probe, KeyArg&& key, Args&&... args) {
        auto [i, fresh] = t_.find_or_insert(probe, [&](void* where) {
            ::new (where) Slot(std::piecewise_construct, std::forward_as_tuple(std::forward<KeyArg>(key)),
                               std::forward_as_tuple(std::forward<Args>(args)...));
        });
        return {iterator(&t_, i), fresh};
    }

    Table t_;
};

template <class K>
class HashSet {
    using Table = hash_detail::RobinTable<K, K, hash_detail::SetKeyOf<K>, kUsualLoad>;
    template <class Q>
    static constexpr bool kHetero = hash_detail::Hetero<K, Q>;

public:
    using key_type = K;
    using value_type = K;
    using iterator = hash_detail::TableIterator<Table, K, true, false>;
    using const_iterator = iterator;

    HashSet() = default;
    HashSet(std::initializer_list<K> init) {
        reserve(static_cast<uint32_t>(init.size()));
        for (const K& k : init) insert(k);
    }

    uint32_t size() const { return t_.size(); }
    bool empty() const { return t_.empty(); }
    uint32_t capacity() const { return t_.capacity(); }
    void clear() { t_.clear(); }
    void reserve(uint32_t n) { t_.reserve(n); }

    iterator begin() const { return {&t_, t_.next_used(0)}; }
    iterator end() const { return {&t_, t_.capacity()}; }

    iterator find(const K& key) const { return iter(t_.find_index(key)); }
    bool contains(const K& key) const { return t_.find_index(key) != Table::kNone; }
    uint32_t count(const K& key) const { return contains(key) ? 1 : 0; }
    template <class Q>
        requires kHetero<Q>
    iterator find(const Q& key) const {
        return iter(t_.find_index(std::string_view(key)));
    }
    template <class Q>
        requires kHetero<Q>
    bool contains(const Q& key) const {
        return t_.find_index(std::string_view(key)) != Table::kNone;
    }
    template <class Q>
        requires kHetero<Q>
    uint32_t count(const Q& key) const {
        return contains(key) ? 1 : 0;
    }

    std::pair<iterator, bool> insert(const K& key) {
        auto [i, fresh] = t_.find_or_insert(key, [&](void* where) { ::new (where) K(key); });
        return {iterator(&t_, i), fresh};
    }
    std::pair<iterator, bool> insert(K&& key) {
        auto [i, fresh] =
            t_.find_or_insert(key, [&](void* where) { ::new (where) K(std::move(key)); });
        return {iterator(&t_, i), fresh};
    }
    template <class Q>
        requires kHetero<Q>
    std::pair<iterator, bool> insert(const Q& key) {
        std::string_view s(key);
        auto [i, fresh] = t_.find_or_insert(s, [&](void* where) { ::new (where) K(s); });
        return {iterator(&t_, i), fresh};
    }

    uint32_t erase(const K& key) { return erase_index(t_.find_index(key)); }
    template <class Q>
        requires kHetero<Q>
    uint32_t erase(const Q& key) {
        return erase_index(t_.find_index(std::string_view(key)));
    }
    void erase(iterator it) { t_.erase_at(it.index()); }
    template <class P>
    uint32_t erase_if(P&& pred) {
        uint32_t n = 0;
        for (uint32_t i = t_.next_used(0); i < t_.capacity();) {
            if (pred(std::as_const(t_.slot(i)))) {
                t_.erase_at(i);
                ++n;
                i = t_.next_used(i);
            } else {
                i = t_.next_used(i + 1);
            }
        }
        return n;
    }

private:
    iterator iter(uint32_t i) const { return {&t_, i == Table::kNone ? t_.capacity() : i}; }
    uint32_t erase_index(uint32_t i) {
        if (i == Table::kNone) return 0;
        t_.erase_at(i);
        return 1;
    }

    Table t_;
};

}  // namespace vexa::platform
