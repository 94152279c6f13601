#pragma once
// The editor's saved state: its settings, its open files with every view's caret, and the
// focused view; captured from the editor, written and read in the saved-state text form.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/state_text.h"

namespace vexa::gui {

struct Editor;

struct OpenView {
    uint64_t id = 0, line = 0, col = 0;
    friend bool operator==(const OpenView&, const OpenView&) = default;
};
struct OpenFile {
    uint64_t id = 0;
    std::string path;
    uint64_t line = 0, col = 0;
    std::vector<OpenView> views;  // the active view first
    friend bool operator==(const OpenFile&, const OpenFile&) = default;
};
struct EditorState {
    float font_size = 13;
    bool minimap = true;
    uint64_t tab_width = 4, indent_width = 2;
    bool check_while_typing = true;
    bool match_case = false, whole_word = false;
    std::vector<OpenFile> open;
    std::optional<uint64_t> active, active_view;
};

// The record to save; built-in sources are left out of "open", not out of the focus.
EditorState capture_editor_state(const Editor& e);
// The list value of "open" (or a project's "editor_views"); files whose path is not UTF-8 are
// left out and their paths added to `left_out`.
StValue open_files_value(const std::vector<OpenFile>& files, std::vector<std::string>* left_out);
std::expected<std::vector<OpenFile>, std::string> read_open_files(const StValue& v, const StExtensions& ext);
std::string encode_editor_state(const EditorState& s, std::vector<std::string>* left_out);
// Nothing for a text that does not read whole.
std::optional<EditorState> decode_editor_state(std::string_view text);
// The settings into the editor, each kept in its range: a font size that is not finite is 13,
// others 8 to 32; tab and indent widths 1 to 16.
void apply_editor_settings(Editor& e, const EditorState& s);

}  // namespace vexa::gui
