#include "gui/editor/fold.h"

#include <algorithm>

namespace vexa::gui {

void rebuild_hidden_ranges(FoldModel& m) {
    m.hidden.clear();
    for (uint64_t d : m.collapsed) {
        auto it = std::lower_bound(m.ranges.begin(), m.ranges.end(), d,
                                   [](const std::pair<uint64_t, uint64_t>& r, uint64_t v) { return r.first < v; });
        if (it == m.ranges.end() || it->first != d) continue;
        uint64_t e = it->second;
        if (!m.hidden.empty() && m.hidden.back().second >= d)
            m.hidden.back().second = std::max(m.hidden.back().second, e);
        else
            m.hidden.emplace_back(d + 1, e);
    }
    m.hidden_before.assign(1, 0);
    for (auto [a, b] : m.hidden) m.hidden_before.push_back(m.hidden_before.back() + (b - a + 1));
}

uint64_t hidden_line_count(const FoldModel& m) { return m.hidden_before.empty() ? 0 : m.hidden_before.back(); }

uint64_t display_row_of_line(const FoldModel& m, uint64_t line) {
    uint64_t k = std::upper_bound(m.hidden.begin(), m.hidden.end(), line,
                                  [](uint64_t v, const std::pair<uint64_t, uint64_t>& r) { return v < r.first; }) -
                 m.hidden.begin();
    if (k > 0 && line <= m.hidden[k - 1].second) return m.hidden[k - 1].first - 1 - m.hidden_before[k - 1];
    return line - (m.hidden_before.empty() ? 0 : m.hidden_before[k]);
}

uint64_t line_at_display_row(const FoldModel& m, uint64_t row) {
    uint64_t lo = 0, hi = m.hidden.size();
    while (lo < hi) {
        uint64_t mid = (lo + hi) / 2;
        if (m.hidden[mid].first - m.hidden_before[mid] <= row)
            lo = mid + 1;
        else
            hi = mid;
    }
    return row + (m.hidden_before.empty() ? 0 : m.hidden_before[lo]);
}

void unfold_line(FoldModel& m, uint64_t line) {
    uint64_t k = std::upper_bound(m.hidden.begin(), m.hidden.end(), line,
                                  [](uint64_t v, const std::pair<uint64_t, uint64_t>& r) { return v < r.first; }) -
                 m.hidden.begin();
    if (k == 0 || line > m.hidden[k - 1].second) return;
    std::erase_if(m.collapsed, [&](uint64_t d) {
        auto it = std::lower_bound(m.ranges.begin(), m.ranges.end(), d,
                                   [](const std::pair<uint64_t, uint64_t>& r, uint64_t v) { return r.first < v; });
        return it != m.ranges.end() && it->first == d && d < line && line <= it->second;
    });
    rebuild_hidden_ranges(m);
}

uint64_t display_row_count(const Document& d) {
    uint64_t n = d.lines.size();
    return n - std::min<uint64_t>(n - 1, hidden_line_count(d.folds));
}

void relex_document(Document& d) {
    std::erase_if(d.folds.collapsed, [&](uint64_t s) {
        return !std::binary_search(d.folds.ranges.begin(), d.folds.ranges.end(), std::pair<uint64_t, uint64_t>(s, 0),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
    });
    rebuild_hidden_ranges(d.folds);
    d.lexed_revision = d.revision;
}

}  // namespace vexa::gui
