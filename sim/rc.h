#pragma once
// Single-threaded shared ownership: an intrusive, non-atomic reference count and its handle.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace vexa::sim {

// The count every shared payload starts with; a new object has one holder.
// A copy of an object is a new object with one holder.
struct RcCounted {
    uint32_t refs = 1;

    RcCounted() = default;
    RcCounted(const RcCounted&) {}
    RcCounted& operator=(const RcCounted&) { return *this; }
};

// A handle that shares a T derived from RcCounted; an empty handle holds nothing.
template <class T>
class Rc {
public:
    Rc() = default;
    // Takes over one count of `p` (a new object's own count, or one counted by the caller).
    static Rc adopt(T* p) {
        Rc r;
        r.p_ = p;
        return r;
    }
    template <class... Args>
    static Rc make(Args&&... args) {
        return adopt(new T(std::forward<Args>(args)...));
    }

    Rc(const Rc& o) : p_(o.p_) {
        if (p_) ++p_->refs;
    }
    Rc(Rc&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    // A handle of a derived type converts to one of its base.
    template <class U>
    requires std::is_convertible_v<U*, T*> Rc(Rc<U> o) : p_(o.release()) {}
    Rc& operator=(const Rc& o) {
        Rc(o).swap(*this);
        return *this;
    }
    Rc& operator=(Rc&& o) noexcept {
        Rc(std::move(o)).swap(*this);
        return *this;
    }
    ~Rc() {
        if (p_ && --p_->refs == 0) delete p_;
    }

    void swap(Rc& o) noexcept { std::swap(p_, o.p_); }
    // Gives up the handle's count without releasing it.
    T* release() { return std::exchange(p_, nullptr); }

    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_; }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }
    // The only holder: the object may be changed in place.
    bool unique() const { return p_ && p_->refs == 1; }

private:
    T* p_ = nullptr;
};

}  // namespace vexa::sim
