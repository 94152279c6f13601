#pragma once
// Find in a document: the one matching routine (also find in files'), the view's cache of a
// document's matches, moving the selection to the next or previous match, and the go-to text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/editor/buffer.h"

namespace vexa::gui {

inline constexpr size_t kMatchCacheCap = 100000;

// Every match of a query in one text as byte ranges, in order, not overlapping. Without match
// case only ASCII letters fold; whole words test the characters around a match in the text.
std::vector<std::pair<uint64_t, uint64_t>> find_matches(std::string_view text, std::string_view query, bool match_case,
                                                        bool whole_word);
// The first `limit` of them.
std::vector<std::pair<uint64_t, uint64_t>> find_matches(std::string_view text, std::string_view query, bool match_case,
                                                        bool whole_word, size_t limit);

// The matches of the active view's find bar query (none while the bar is closed), from the
// view's cache; valid until the next edit or a call with another query or options.
const std::vector<MatchRange>& document_matches(Document& d, bool match_case, bool whole_word);
// Selects the next (or previous) match, wrapping; opens a closed find bar from the selection
// first. False when there is no match.
bool find_next_in_document(Document& d, bool match_case, bool whole_word, bool forward);
// The index of the match that the primary selection is exactly, if any.
std::optional<size_t> selection_match_index(const std::vector<MatchRange>& matches, const Cursor& primary);

// The go-to text: "line", "line:column" or "line,column" (1-based, column in display columns).
struct GotoTarget {
    uint64_t line = 0;
    std::optional<uint64_t> column;
};
std::optional<GotoTarget> parse_goto(std::string_view text);
// Where a go-to target lands in the document, or nothing when the text names no line.
std::optional<TextPos> goto_position(const Document& d, std::string_view text);

}  // namespace vexa::gui
