#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>

namespace vexa::wave {

// A growing array whose first N elements live in the object itself: a list that usually holds
// one or two elements costs no heap block. Neither copied nor moved.
template <class T, std::uint32_t N>
class InlineVec {
public:
    InlineVec() = default;
    InlineVec(std::initializer_list<T> init) {
        for (const T& v : init) push_back(v);
    }
    InlineVec(const InlineVec&) = delete;
    InlineVec& operator=(const InlineVec&) = delete;
    ~InlineVec() {
        clear();
        if (data_ != inline_data()) ::operator delete(data_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == cap_) {
            T value(std::forward<Args>(args)...);  // the arguments may point into this list
            move_to(cap_ * 2);
            return *new (data_ + size_++) T(std::move(value));
        }
        return *new (data_ + size_++) T(std::forward<Args>(args)...);
    }
    void pop_back() { data_[--size_].~T(); }
    void resize(std::size_t n) {
        while (size_ > n) pop_back();
        while (size_ < n) emplace_back();
    }
    void clear() {
        while (size_ != 0) pop_back();
    }
    // Gives spare heap capacity back; a list of at most N elements moves back in place.
    void shrink_to_fit() {
        if (data_ != inline_data() && size_ < cap_) move_to(size_);
    }

private:
    T* inline_data() { return reinterpret_cast<T*>(inline_); }

    void move_to(std::uint32_t cap) {
        T* to = cap <= N ? inline_data() : static_cast<T*>(::operator new(sizeof(T) * cap));
        if (cap <= N) cap = N;
        if (to == data_) return;
        for (std::uint32_t i = 0; i < size_; ++i) {
            new (to + i) T(std::move(data_[i]));
            data_[i].~T();
        }
        if (data_ != inline_data()) ::operator delete(data_);
        data_ = to;
        cap_ = cap;
    }

    T* data_ = inline_data();
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = N;
    alignas(T) unsigned char inline_[sizeof(T) * N];
};

}  // namespace vexa::wave
