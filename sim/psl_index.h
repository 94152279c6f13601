#pragma once
// A scratch hash index over the elements of one vector, for removing structural repeats: hashes
// by open addressing to element positions, with the equality given at each lookup.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa::sim {

class PslIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Empties the index for up to `n` elements.
    void reset(size_t n);
    // The position of an element with hash `h` for which `same(position)` holds, or kNone.
    template <class Same>
    uint32_t find(uint64_t h, Same same) const {
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.at == kNone) return kNone;
            if (s.hash == h && same(s.at)) return s.at;
        }
    }
    void add(uint64_t h, uint32_t at) {
        size_t i = h & mask_;
        while (slots_[i].at != kNone) i = (i + 1) & mask_;
        slots_[i] = Slot{h, at};
    }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t at = kNone;
    };
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// This thread's index; one user at a time (not reentrant).
PslIndex& psl_scratch_index();

}  // namespace vexa::sim
