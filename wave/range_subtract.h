// Index ranges of a list minus one window, without allocating per step.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vexa::wave {

// Half-open range of byte positions; empty when start is not below end.
struct IndexRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool empty() const { return start >= end; }
    friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// Yields, for each source range in order, its part below the window's start and then its part
// from the window's end on, each only when non-empty. Nothing is sorted or merged.
class RangesOutsideWindow {
public:
    // Takes the source list over; [w0, w1) is the window.
    RangesOutsideWindow(std::vector<IndexRange> source, std::uint32_t w0, std::uint32_t w1);

    std::optional<IndexRange> next();

private:
    std::vector<IndexRange> source_;
    std::size_t cursor_ = 0;
    IndexRange pending_[2] = {};
    std::uint8_t pending_pos_ = 2;  // 2: nothing pending
    std::uint32_t w0_;
    std::uint32_t w1_;
};

// The iterator's step: the next non-empty range outside the window, or none at the end.
inline std::optional<IndexRange> next_range_outside_window(RangesOutsideWindow& it) {
    return it.next();
}

// All ranges the iterator yields, in order, appended to `out`.
void subtract_window(RangesOutsideWindow it, std::vector<IndexRange>& out);

}  // namespace vexa::wave
