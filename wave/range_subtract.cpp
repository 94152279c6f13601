#include "wave/range_subtract.h"

#include <algorithm>
#include <utility>

namespace vexa::wave {

RangesOutsideWindow::RangesOutsideWindow(std::vector<IndexRange> source, std::uint32_t w0,
                                         std::uint32_t w1)
    : source_(std::move(source)), w0_(w0), w1_(w1) {}

std::optional<IndexRange> RangesOutsideWindow::next() {
    while (pending_pos_ < 2) {
        const IndexRange piece = pending_[pending_pos_++];
        if (!piece.empty()) return piece;
    }
    while (cursor_ < source_.size()) {
        const IndexRange pair = source_[cursor_++];
        pending_[0] = IndexRange{pair.start, std::min(w0_, pair.end)};
        pending_[1] = IndexRange{std::max(pair.start, w1_), pair.end};
        if (!pending_[0].empty()) {
            pending_pos_ = 1;
            return pending_[0];
        }
        if (!pending_[1].empty()) {
            pending_pos_ = 2;
            return pending_[1];
        }
        pending_pos_ = 2;
    }
    return std::nullopt;
}

void subtract_window(RangesOutsideWindow it, std::vector<IndexRange>& out) {
    while (std::optional<IndexRange> r = it.next()) out.push_back(*r);
}

}  // namespace vexa::wave
