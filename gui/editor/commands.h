#pragma once
// The edit commands that change the text at every cursor at once, the editing keys, copy, cut
// and paste, and the searches that select.

#include <optional>
#include <string>
#include <vector>

#include "gui/editor/buffer.h"
#include "gui/editor/edit.h"

namespace vexa::gui {

struct CopiedText {
    std::string text;
    bool whole_lines = false;
};

void insert_text(Document& d, std::string_view text, double time);
void replace_selections(Document& d, const std::vector<std::string>& texts, EditKind kind, double time);
void apply_range_edits(Document& d, const std::vector<RangeEdit>& batch, double time, EditKind kind);
std::vector<RangeEdit> sort_and_merge_edits(std::vector<RangeEdit> edits);
CopiedText selected_text(const Document& d);
CopiedText cut_selections(Document& d, double time);
std::vector<uint64_t> lines_of_cursors(const CursorSet& set);
void toggle_line_comment(Document& d, double time);
CursorSet remap_cursors(const EditMap& map, const CursorSet& set);
void replace_ranges(Document& d, const std::vector<std::pair<TextPos, TextPos>>& ranges, std::string_view text, double time);

// The editing keys.
bool opens_block(std::string_view text_before_caret);
void key_enter(Document& d, double time);
void key_tab(Document& d, double time);
void key_shift_tab(Document& d, double time);
void key_delete(Document& d, bool backward, bool by_word, double time);

// Clipboard requests; copy and cut give the text for the clipboard.
std::string copy_request(const Document& d, std::optional<std::string>& copied_lines);
std::string cut_request(Document& d, std::optional<std::string>& copied_lines, double time);
void paste(Document& d, const std::optional<std::string>& copied_lines, std::string_view text, double time);
// A typed text: "", "\n" and "\r" do nothing.
void typed_text(Document& d, std::string_view text, double time);

// "Add selection to next match"; returns whether a cursor changed or was added.
bool add_selection_to_next_match(Document& d);

}  // namespace vexa::gui
